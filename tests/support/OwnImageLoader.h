#pragma once

#include "net/HttpClient.h"
#include "net/ImageLoader.h"
#include "support/OwnSettings.h"

namespace testsupport {

// An image loader of a test's own, fetching through a client of its own into the application's
// image cache folder; its memory starts empty.
class OwnImageLoader {
public:
    OwnSettings own;
    net::HttpClient client{own.settings};
    net::ImageLoader loader{client, net::ImageLoader::defaultDiskDirectory(), net::ImageLoader::defaultMemoryLimitBytes};
};

} // namespace testsupport
