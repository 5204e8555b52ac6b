/*
 * Wraps Qt's event loop and its global thread pool as the application's two queues.
 */
#include "foundation/Dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace foundation {

void Dispatch::toMain(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    // With no application object, the work is dropped without running.
    if (!app)
        return;
    // Queued, so the work runs after the caller returns, even on the main thread.
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void Dispatch::toBackground(std::function<void()> work)
{
    QThreadPool::globalInstance()->start(std::move(work));
}

bool Dispatch::isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // False while no application exists.
    return app && QThread::currentThread() == app->thread();
}

} // namespace foundation
