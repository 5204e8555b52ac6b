#pragma once

#include "foundation/Log.h"

#include <QStringList>

#include <functional>
#include <mutex>

namespace testfiles {

// Collects log lines from any thread.
class LogRecorder {
public:
    // `onLine` runs on the logging thread, before the line is kept.
    explicit LogRecorder(std::function<void(const QString &)> onLine = {})
        : onLine_(std::move(onLine))
    {
        previous_ = foundation::Log::setSink([this](const QString &line) {
            if (onLine_)
                onLine_(line);
            const std::lock_guard lock(mutex_);
            lines_ << line;
        });
    }
    ~LogRecorder() { foundation::Log::setSink(previous_); }
    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;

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

} // namespace testfiles
