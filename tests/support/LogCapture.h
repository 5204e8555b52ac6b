#pragma once

#include "foundation/Log.h"

#include <QStringList>

#include <functional>
#include <mutex>

namespace testsupport {

// Collects the log lines written while it lives, from any thread, and puts the previous sink back
// when it goes.
class LogCapture {
public:
    // `onLine` runs on the logging thread, before the line is kept.
    explicit LogCapture(std::function<void(const QString &)> onLine = {})
        : onLine_(std::move(onLine))
    {
        previous_ = foundation::Log::setSink([this](const QString &line) {
            if (onLine_)
                onLine_(line);
            const std::lock_guard lock(mutex_);
            lines_ << line;
        });
    }
    ~LogCapture() { foundation::Log::setSink(previous_); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::function<void(const QString &)> onLine_;
    mutable std::mutex mutex_;
    QStringList lines_;
    foundation::Log::Sink previous_;
};

} // namespace testsupport
