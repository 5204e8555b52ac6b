#pragma once

#include <QString>

namespace foundation {

// Where the application keeps its files. Everything lives under $MELODRIFT_HOME when it is set
// (tests always set it), else under the user's data and cache folders; the user's own ~/Documents
// and ~/Music are never used.
class Paths {
public:
    static QString dataDirectory();
    static QString documentsDirectory();
    static QString cachesDirectory();
    static QString settingsFile();
};

} // namespace foundation
