#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>

namespace net {
class ImageLoader;
}

// Fetches a cover through the image loader (its caches first) within a time bound, so that a slow
// or dead cover server never holds up what waits for it. Every callback runs once, on the main
// thread, and never after the context has gone.
class CoverFetch {
public:
    // The image, or a null image when it could not be had in time.
    static void image(net::ImageLoader &images, const QUrl &url, int timeoutMs, QObject *context,
                      std::function<void(const QImage &)> done);
    // The image as PNG bytes, encoded off the main thread; empty bytes when it could not be had.
    static void pngBytes(net::ImageLoader &images, const QUrl &url, int timeoutMs, QObject *context,
                         std::function<void(const QByteArray &)> done);
};
