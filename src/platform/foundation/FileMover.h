#pragma once

#include <QString>

#include <functional>

namespace foundation {

// Moves a finished file to the first free name among candidates without ever replacing a file:
// each name is taken atomically (a hard link, or a rename that refuses an existing target), so
// two movers racing for one name each end with a name of their own. Across file systems the
// bytes are copied into an unnamed file in the target folder first, which gets its name only when
// complete, so no half-written file ever carries a name there. Any thread.
class FileMover {
public:
    struct Result {
        QString path;  // where the file now is; empty on failure
        QString error; // why it could not be moved, fit to show
        bool succeeded() const { return !path.isEmpty(); }
    };

    // The candidate for attempt 0, 1, 2 ...; all in one folder.
    using Candidate = std::function<QString(int attempt)>;

    // Tries the candidates in order, at most `attempts` of them. On success the source is gone;
    // on failure it is left where it was.
    static Result moveToFreeName(const QString &source, const Candidate &candidate, int attempts);
};

} // namespace foundation
