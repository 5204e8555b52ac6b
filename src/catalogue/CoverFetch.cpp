/*
 * Bounds an image load with a timer. A CoverWait, parented to the context, takes the first of
 * image, error or time-out, calls done once and deletes itself. pngBytes builds on image: it
 * encodes the cover to PNG on a background thread and hands the bytes back on the main thread.
 */
#include "catalogue/CoverFetch.h"

#include "foundation/Dispatch.h"
#include "graphics/ImageData.h"
#include "net/ImageLoader.h"

#include <QPointer>
#include <QTimer>

namespace {

// One wait: ends at the first of image, failure and time-out, then goes away, and the image loader
// drops anything still on its way to it.
class CoverWait : public QObject {
public:
    // Parenting to the context destroys the wait along with the context. Its timers and loader
    // callbacks, which use it as their context, then never fire.
    CoverWait(QObject *context, std::function<void(const QImage &)> done)
        : QObject(context)
        , done_(std::move(done))
    {
    }

    void finish(const QImage &image)
    {
        // The losers of the race between image, error and time-out arrive here and are ignored.
        if (finished_)
            return;
        finished_ = true;
        // done is moved out before it is called. deleteLater only schedules the deletion, so the
        // call still runs on a live object.
        auto done = std::move(done_);
        deleteLater();
        done(image);
    }

private:
    std::function<void(const QImage &)> done_;
    bool finished_ = false;
};

} // namespace

void CoverFetch::image(net::ImageLoader &images, const QUrl &url, int timeoutMs, QObject *context,
                       std::function<void(const QImage &)> done)
{
    auto *wait = new CoverWait(context, std::move(done));
    if (!url.isValid() || url.isEmpty()) {
        // A zero-length timer keeps the callback asynchronous even for an empty or invalid URL.
        QTimer::singleShot(0, wait, [wait] { wait->finish({}); });
        return;
    }
    // The time-out and the load race, and whichever reaches finish first decides the result.
    QTimer::singleShot(timeoutMs, wait, [wait] { wait->finish({}); });
    images.load(
        url, wait, [wait](const QImage &image) { wait->finish(image); },
        [wait](const net::Error &) { wait->finish({}); });
}

void CoverFetch::pngBytes(net::ImageLoader &images, const QUrl &url, int timeoutMs, QObject *context,
                          std::function<void(const QByteArray &)> done)
{
    // The encoding outlives the wait object, so this guard checks that the context still exists
    // before done runs.
    QPointer<QObject> guard(context);
    image(images, url, timeoutMs, context, [guard, done = std::move(done)](const QImage &cover) {
        // A null cover gives empty bytes straight away, with no background work.
        if (cover.isNull()) {
            done({});
            return;
        }
        foundation::Dispatch::toBackground([guard, done, cover] {
            const QByteArray png = graphics::ImageData::png(cover, graphics::ImageData::PngEffort::Fast);
            foundation::Dispatch::toMain([guard, done, png] {
                if (guard)
                    done(png);
            });
        });
    });
}
