#pragma once

#include "library/CopiesUnderWay.h"
#include "library/TagEditValues.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <mutex>
#include <optional>

// What a save changes in a file: the rows whose value differs from the file's, as typed (year and
// track are read by tagNumber), and the cover when one was chosen. Everything else in the file,
// other frames and pictures included, stays as it is.
struct TagEdits {
    std::array<std::optional<QString>, tagFieldCount> texts;
    std::optional<QByteArray> cover;

    void set(TagField field, const QString &value) { texts[static_cast<std::size_t>(field)] = value; }
    const std::optional<QString> &operator[](TagField field) const { return texts[static_cast<std::size_t>(field)]; }
    bool isEmpty() const;
};

// Writes tag edits into an audio file so that no failure, crash or power loss can leave it
// damaged: the edits go into a hidden copy next to the file (named with stagingPrefix, which the
// library scan never lists), the copy is flushed to disk and read back, and only then is
// it renamed over the original in one step, so that the path always names a whole file: the old
// one or the new one. On any failure the original is untouched and the copy
// is removed. A symbolic link is followed: the file it names is replaced, the link stays.
//
// Runs on any thread; blocks for the whole write. The writes of one writer take turns, and its
// clean-ups spare the copies of its writes under way: the application has one writer, which the tag
// editors write through and the library scan cleans up with. A write in the background holds the
// writer for as long as it runs.
class TagFileWriter {
public:
    enum class Failure {
        None,
        Missing,     // no file at the path
        ReadOnly,    // the file or its folder may not be written
        NotAudio,    // not a file whose tags can be written
        NoSpace,     // the disk is full
        WriteFailed, // the copy or its tags could not be written
        Mismatch,    // the copy did not read back as written
    };

    struct Result {
        Failure failure = Failure::None;
        QString detail; // what the system said, when it said something
        bool ok() const { return failure == Failure::None; }
        // A sentence for the user.
        QString message() const;
    };

    // Points in a write where a test may look (or stop the process).
    enum class Stage { Copied, Tagged, Verified };
    using StageHook = std::function<void(Stage stage, const QString &copyPath)>;

    // How the names of the copies begin.
    inline static const QString stagingPrefix = QStringLiteral(".melodrift-tagwrite-");
    static bool isStagedCopy(const QString &fileName);

    TagFileWriter() = default;
    TagFileWriter(const TagFileWriter &) = delete;
    TagFileWriter &operator=(const TagFileWriter &) = delete;

    Result write(const QString &path, const TagEdits &edits, const StageHook &hook = {});

    // Removes the copies in the folder that a write stopped half-way (by a crash or a kill) left
    // behind; never one that a write under way owns: one of this writer's, or one of another
    // process. Safe on any thread.
    void removeLeftovers(const QString &folder) const;
    // The same for one copy met in a listing (a path whose name is not a copy's is left alone).
    void removeLeftover(const QString &copyPath) const;

private:
    void removeIfLeftOver(const QString &copy) const;

    // Two editors may save one file at once (the shared one and the player's): one after the
    // other, each writes only its own changes over what the other wrote, so neither is lost.
    std::mutex turn_;
    CopiesUnderWay copies_;
};
