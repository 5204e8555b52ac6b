#pragma once

#include "net/HttpClient.h"
#include "net/ImageLoader.h"

namespace testsupport {

// An image loader of a test's own, fetching through a client of its own into the application's
// image cache folder; its memory starts empty.
class OwnImageLoader {
public:
    net::HttpClient client;
    net::ImageLoader loader{client, net::ImageLoader::defaultDiskDirectory(), net::ImageLoader::defaultMemoryLimitBytes};
};

} // namespace testsupport
