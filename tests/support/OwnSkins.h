#pragma once

#include "support/OwnSettings.h"

#include "services/SkinManager.h"

namespace testsupport {

// The shipped skins and their images, recorded in settings of a test's own: the skin starts as a
// new installation's and a switch reaches no other test.
class OwnSkins {
public:
    OwnSettings own;
    services::SkinManager skins{own.settings, QStringLiteral(":/skins"), QStringLiteral(":/images")};
};

} // namespace testsupport
