#pragma once

#include "foundation/Settings.h"

#include <QTemporaryDir>

namespace testsupport {

// Settings of a test's own, in a file of a temporary folder: nothing is stored until the test
// stores it, and nothing it stores reaches another test.
class OwnSettings {
public:
    QTemporaryDir folder;
    foundation::Settings settings{folder.filePath(QStringLiteral("settings.json"))};
};

} // namespace testsupport
