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
    // Settles, once, the race between a cancel on the main thread and the move into the music
    // folder: whichever comes first wins, so a cancelled download never lands, and one that is
    // landing can no longer be cancelled (it ends as finished, and is recorded).
    class Gate {
    public:
        // False when the file is already on its way into the music folder.
        bool cancel() { return settle(State::Cancelled); }
        // False when the download was cancelled first.
        bool commit() { return settle(State::Committed); }
        bool isCancelled() const { return state_.load() == State::Cancelled; }

    private:
        enum class State { Open, Cancelled, Committed };
        bool settle(State wanted)
        {
            State expected = State::Open;
            return state_.compare_exchange_strong(expected, wanted) || expected == wanted;
        }
        std::atomic<State> state_{State::Open};
    };

    struct Job {
        QString stagedPath;  // the whole body, outside the music folder
        QString mediaType;   // as the server declared it; empty when it gave none
        QString folder;      // the music folder
        QString name;        // the safe file name, without ".mp3"
        int firstCandidate = 0;
        std::optional<TrackMetadata> metadata;
        std::shared_ptr<Gate> gate; // none: nothing can cancel the job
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
    // Writes the track's title, artist, album, year, track, genre and cover; false (and logged) when
    // the file cannot be tagged, which leaves it as it was, whole, even when the disk is full.
    static bool writeTags(const QString &path, const TrackMetadata &metadata);
};
