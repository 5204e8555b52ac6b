#pragma once

#include "catalogue/TrackMetadata.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// The last steps of a download, off the main thread, between the transfer and the library: the
// body is checked to be an MP3, tagged from its catalogue track when there is one, and moved to
// the first free name in the music folder. Until then it lies outside the music folder, so no scan
// can record it half done or untagged.
class DownloadFinisher {
public:
    struct Job {
        QString stagedPath;  // the whole body, outside the music folder
        QString mediaType;   // as the server declared it; empty when it gave none
        QString folder;      // the music folder
        QString name;        // the safe file name, without ".mp3"
        int firstCandidate = 0;
        std::optional<TrackMetadata> metadata;
        std::shared_ptr<std::atomic_bool> cancelled;
    };
    struct Outcome {
        QString path;  // the file in the music folder; empty on failure
        QString error; // why it failed
        bool tagged = false;
    };

    // Everything runs on the calling thread; the staged file is gone afterwards either way.
    static Outcome run(const Job &job);

    // Why the body is not an MP3: a declared type that is text, markup, JSON or a picture, or
    // first bytes that are neither an ID3 tag nor an MPEG frame. Nothing when it looks right.
    static std::optional<QString> contentProblem(const QByteArray &firstBytes, const QString &mediaType);
    // Writes the track's title, artist, album, year, track, genre and cover; false when the file
    // cannot be tagged.
    static bool writeTags(const QString &path, const TrackMetadata &metadata);
};
