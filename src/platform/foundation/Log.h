#pragma once

#include <QString>

#include <functional>

namespace foundation {

// The application log: free text lines without levels, written to standard error. Tests can
// install a sink to read the lines back.
class Log {
public:
    using Sink = std::function<void(const QString &line)>;

    static void write(const QString &line);
    // Replaces the sink; an empty sink restores standard error. Returns the previous sink.
    static Sink setSink(Sink sink);
};

} // namespace foundation
