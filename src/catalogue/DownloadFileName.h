#pragma once

#include <QString>

#include <optional>

// Where a download goes in the music folder. The name comes from outside (a song's title and
// artist), so it is made safe as one file name before it touches a path: "/" and control
// characters become "_", "." and ".." are refused, and an over-long name is shortened. The first
// download of a name goes to "<name>.mp3", the next ones to "<name>-1.mp3", "<name>-2.mp3" ...
// Which names running downloads have taken is kept by DownloadNameReservations. Any thread.
class DownloadFileName {
public:
    // The longest name kept, in UTF-8 bytes; with "-<n>.mp3" it stays under the 255-byte limit of
    // a file name.
    static constexpr int maximumNameBytes = 200;

    // The name made safe; nothing for a name that cannot be a file name ("", ".", "..").
    static std::optional<QString> safeName(const QString &name);
    // "<folder>/<name>.mp3" for n = 0, "<folder>/<name>-<n>.mp3" after.
    static QString candidate(const QString &folder, const QString &name, int n);
    // What the row of download n shows: the file's name without ".mp3" ("<name>", "<name>-<n>"),
    // whatever dots the name itself holds.
    static QString title(const QString &name, int n);
    // Whether the path names an entry directly inside the folder.
    static bool isDirectlyInside(const QString &folder, const QString &path);
};
