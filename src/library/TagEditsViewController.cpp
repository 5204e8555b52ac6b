/*
 * Carries the editor through set-up, the file read and the save. A set-up, either initWithSong or
 * the setSong calls with setFilePath, fills loaded_ and current_. readFileValues then reads the
 * file on a background thread, and takeFileValues folds its values in on the main thread. saveTags
 * hands only the changed rows and any chosen cover to the tag writer off the main thread.
 * finishSave then removes the song's records by their ids and records the file again by rescan or
 * import. generation_ ties every background result to the set-up that started it, and
 * savesUnderWay_ counts the saves of each set-up.
 */
#include "library/TagEditsViewController.h"

#include "common/AppServices.h"
#include "common/SettingsKeys.h"
#include "foundation/Dispatch.h"
#include "foundation/Settings.h"
#include "library/SongRemoval.h"
#include "library/TagFileWriter.h"
#include "library/TagReader.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"
#include "store/ManagedObjectContext.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// The genre row stays empty, the year is taken as the record stores it, and a track of 0 shows as
// "0".
TagEditValues valuesOfRecord(const Song &song)
{
    TagEditValues values;
    values[TagField::Title] = song.name();
    values[TagField::Artist] = song.artist() ? song.artist()->name() : QString();
    values[TagField::Album] = song.album() ? song.album()->name() : QString();
    values[TagField::Year] = song.year();
    values[TagField::Track] = QString::number(song.track());
    return values;
}

// The numbers as the rows show them: a field the tag lacks shows empty rather than "0".
QString numberText(unsigned value)
{
    return value ? QString::number(value) : QString();
}

TagEditValues valuesOfFile(const QString &path)
{
    TagReader reader(path);
    TagEditValues values;
    values[TagField::Title] = reader.title();
    values[TagField::Artist] = reader.artist();
    values[TagField::Album] = reader.album();
    // Without a tag, the year row is left empty whatever year() answers. A year or track of 0 also
    // shows empty.
    values[TagField::Year] = reader.hasTag() ? numberText(reader.year()) : QString();
    values[TagField::Track] = numberText(reader.track());
    values[TagField::Genre] = reader.genre();
    return values;
}

// True only when the file sits directly in the folder, not in a subfolder: /m/a.mp3 is inside /m,
// but /m/x/a.mp3 is not. The paths are compared once cleaned and once with links resolved.
bool isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString parent = QFileInfo(path).absolutePath();
    return QDir::cleanPath(parent) == QDir::cleanPath(folder)
        || QFileInfo(parent).canonicalFilePath() == QFileInfo(folder).canonicalFilePath();
}

} // namespace

TagEditsViewController::TagEditsViewController(AppServices &services, QObject *parent)
    : ui::ViewController(parent)
    , services_(services)
{
}

TagEditsViewController::~TagEditsViewController() = default;

// Forgets the song, the values and the cover. It moves to a new set-up number, so that file reads
// and covers of the previous set-up no longer reach the screen. savesUnderWay_ is kept, so saves
// from the previous set-up still finish.
void TagEditsViewController::clear()
{
    selectedSong_ = nullptr;
    selectedArtist_ = nullptr;
    selectedAlbum_ = nullptr;
    imageData_.clear();
    filePath_.clear();
    chosenCover_.reset();
    loaded_ = {};
    current_ = {};
    readFile_ = false;
    ++generation_;
    showSavingState(); // a save of the song shown before goes on without holding this one up
}

TagEditsViewController *TagEditsViewController::initWithSong(Song *song)
{
    clear();
    if (song) {
        selectedSong_ = song;
        selectedArtist_ = song->artist();
        selectedAlbum_ = song->album();
        loaded_ = valuesOfRecord(*song);
        // Until the file is read, the rows show the record's values and count as unchanged.
        current_ = loaded_;
        imageData_ = selectedAlbum_ ? selectedAlbum_->albumArt() : QByteArray();
        filePath_ = song->songPath();
        readFileValues();
    }
    view();
    showCover(imageData_);
    refreshTitle();
    refreshFields();
    return this;
}

// The record does not know the genre, and its other values may have been read differently (the
// import fills in "Unknown ..." for missing fields): the rows take the file's own values, but a row
// the user has already changed keeps what was typed.
void TagEditsViewController::readFileValues()
{
    const quint64 generation = generation_;
    const QString path = filePath_;
    QPointer<TagEditsViewController> self(this);
    foundation::Dispatch::toBackground([self, generation, path] {
        TagEditValues file = valuesOfFile(path);
        foundation::Dispatch::toMain([self, generation, file] {
            if (self)
                self->takeFileValues(generation, file);
        });
    });
}

void TagEditsViewController::takeFileValues(quint64 generation, const TagEditValues &file)
{
    if (generation != generation_)
        return;
    for (std::size_t i = 0; i < tagFieldCount; ++i) {
        // A row the user left alone takes the file's value, while a changed row keeps its text.
        // loaded_ always takes the file's value, so a save compares against the file. For example,
        // with the record's "Unknown Artist" and an empty artist in the file, an untouched row
        // turns empty and is not written.
        if (current_.texts[i] == loaded_.texts[i])
            current_.texts[i] = file.texts[i];
        loaded_.texts[i] = file.texts[i];
    }
    readFile_ = true;
    refreshFields();
}

void TagEditsViewController::resetwithInfo()
{
    foundation::Settings &store = services_.settings();
    // Runs only when an album page has left a hand-off. The flag is turned off afterwards, so the
    // same values are taken only once.
    if (!store.value(settingsKeys::isSettingTags))
        return;
    setCurrentValue(TagField::Title, store.value(settingsKeys::tagTitle));
    setCurrentValue(TagField::Artist, store.value(settingsKeys::tagArtist));
    setCurrentValue(TagField::Album, store.value(settingsKeys::tagAlbum));
    setCurrentValue(TagField::Track, store.value(settingsKeys::tagTrack));
    setCurrentValue(TagField::Genre, store.value(settingsKeys::tagGenre));
    setCurrentValue(TagField::Year, store.value(settingsKeys::tagYear));
    // A hand-off without a cover (it could not be fetched) leaves the cover as it was: an empty
    // cover would remove the file's own pictures.
    const QByteArray cover = store.value(settingsKeys::tagAlbumArt);
    if (!cover.isEmpty())
        setCover(cover);
    store.setValue(settingsKeys::isSettingTags, false);
    lookupOpen_ = false;
}

void TagEditsViewController::setCurrentValue(TagField field, const QString &value)
{
    current_[field] = value;
    // setText is called only on a real change, which keeps the cursor where it is in a field that
    // already shows the value.
    if (QLineEdit *edit = textField(field); edit && edit->text() != value)
        edit->setText(value);
}

QString TagEditsViewController::currentValue(TagField field) const
{
    return current_[field];
}

void TagEditsViewController::setLoadedValue(TagField field, const QString &value)
{
    loaded_[field] = value;
    // Loaded and current are set alike, so a value filled in by the caller is not written back by
    // a save unless the user edits it.
    setCurrentValue(field, value);
}

void TagEditsViewController::setSongTitle(const QString &value) { setLoadedValue(TagField::Title, value); }
void TagEditsViewController::setSongArtist(const QString &value) { setLoadedValue(TagField::Artist, value); }
void TagEditsViewController::setSongAlbum(const QString &value) { setLoadedValue(TagField::Album, value); }
void TagEditsViewController::setSongYear(const QString &value) { setLoadedValue(TagField::Year, value); }
void TagEditsViewController::setSongTrack(const QString &value) { setLoadedValue(TagField::Track, value); }
void TagEditsViewController::setSongGenre(const QString &value) { setLoadedValue(TagField::Genre, value); }

void TagEditsViewController::setFilePath(const QString &path)
{
    if (path == filePath_)
        return;
    // A caller that fills the editor itself starts a new set-up with the path.
    const TagEditValues kept = loaded_;
    clear();
    // Values filled in before the path was set survive the clear.
    loaded_ = kept;
    current_ = kept;
    filePath_ = path;
    refreshTitle();
    refreshFields();
}

void TagEditsViewController::setImageData(const QByteArray &bytes)
{
    imageData_ = bytes;
    showCover(bytes);
}

void TagEditsViewController::setCover(const QByteArray &bytes)
{
    chosenCover_ = bytes;
    showCover(bytes);
}

Song *TagEditsViewController::selectedSong() const { return selectedSong_; }
Artist *TagEditsViewController::selectedArtist() const { return selectedArtist_; }
Album *TagEditsViewController::selectedAlbum() const { return selectedAlbum_; }
QString TagEditsViewController::filePath() const { return filePath_; }
QByteArray TagEditsViewController::imageData() const { return imageData_; }
std::optional<QByteArray> TagEditsViewController::chosenCover() const { return chosenCover_; }
// Only saves started from the current set-up count, so a save of an earlier song does not block
// this one.
bool TagEditsViewController::isSaving() const { return savesUnderWay_.contains(generation_); }
bool TagEditsViewController::hasReadFile() const { return readFile_; }

QString TagEditsViewController::getSongCount(Artist *artist) const
{
    store::ManagedObjectContext *context = services_.managedObjectContext();
    // Without a context the answer is an empty string, never "0".
    return context ? SongRemoval::getSongCount(*context, artist) : QString();
}

QString TagEditsViewController::getAlbumCount(Album *album) const
{
    store::ManagedObjectContext *context = services_.managedObjectContext();
    return context ? SongRemoval::getAlbumCount(*context, album) : QString();
}

void TagEditsViewController::saveTags()
{
    // A second save of the same set-up, or an editor with no file, does nothing.
    if (isSaving() || filePath_.isEmpty())
        return;
    TagEdits edits;
    for (std::size_t i = 0; i < tagFieldCount; ++i) {
        // Only rows whose text differs from the loaded value go into the edits; the other rows
        // stay as the file has them.
        if (current_.texts[i] != loaded_.texts[i])
            edits.texts[i] = current_.texts[i];
    }
    edits.cover = chosenCover_;
    if (edits.isEmpty()) {
        closeViewController();
        return;
    }

    // The records are held by id, so the save can find them again after the editor has moved on.
    const auto idOf = [](const store::ManagedObject *object) { return object ? object->objectId() : store::ObjectId(); };
    const SaveJob job{filePath_, generation_, idOf(selectedSong_), idOf(selectedAlbum_), idOf(selectedArtist_)};
    savesUnderWay_.insert(job.generation);
    showSavingState();
    QPointer<TagEditsViewController> self(this);
    // The writer is taken now and runs off the main thread, with the job and edits captured by
    // value.
    foundation::Dispatch::toBackground([self, job, edits, writer = services_.tagFileWriter()] {
        const TagFileWriter::Result result = writer->write(job.path, edits);
        foundation::Dispatch::toMain([self, job, result] {
            if (self)
                self->finishSave(job, result);
        });
    });
}

void TagEditsViewController::finishSave(const SaveJob &job, const TagFileWriter::Result &result)
{
    // One entry for this set-up is removed, which ends its saving state when it was the last.
    savesUnderWay_.erase(savesUnderWay_.find(job.generation));
    showSavingState();
    // The editor may have been set up again meanwhile: it then shows another song, which stays.
    const bool shown = job.generation == generation_;
    if (result.failure == TagFileWriter::Failure::Missing) {
        // Nothing is left to keep: the song of a file that has gone leaves the library.
        ui::AlertView::show(tr("Could not save the tags"),
                            tr("The file is no longer there; its song was taken out of the library."), nullptr,
                            tr("OK"));
        removeFromLibrary(job);
        emit saveFailed(job.path, result.message());
        if (shown)
            closeViewController();
        return;
    }
    if (!result.ok()) {
        ui::AlertView::show(tr("Could not save the tags"), result.message(), nullptr, tr("OK"));
        emit saveFailed(job.path, result.message());
        return;
    }
    // After a successful write, the old records go before the file is recorded again under its new
    // tags.
    removeFromLibrary(job);
    if (shown) {
        // The written values become the loaded ones, so the rows count as unchanged afterwards.
        loaded_ = current_;
        chosenCover_.reset();
    }
    recordAgain(job.path);
    emit tagsSaved(job.path);
    if (shown)
        closeViewController();
}

// Takes the song the save began with out of the library, found again by its ids: the editor's own
// pointers may name another song by now, and the record may have gone meanwhile.
void TagEditsViewController::removeFromLibrary(const SaveJob &job)
{
    store::ManagedObjectContext *context = services_.managedObjectContext();
    if (!context || job.song.isNull())
        return;
    const auto existing = [context](const store::ObjectId &id) {
        return id.isNull() ? nullptr : context->existingObjectWithId(id);
    };
    auto *song = dynamic_cast<Song *>(existing(job.song));
    if (!song)
        return;
    SongRemoval::removeSong(*context, song, dynamic_cast<Album *>(existing(job.album)),
                            dynamic_cast<Artist *>(existing(job.artist)));
    // The removal is saved at once, because removeSong does not save.
    context->save();
    // The editor's pointers are cleared only when they still name the removed song, so a later
    // set-up's song is left alone.
    if (selectedSong_ == song) {
        selectedSong_ = nullptr;
        selectedAlbum_ = nullptr;
        selectedArtist_ = nullptr;
    }
}

// The rescan lists only the music folder: a file that lies elsewhere (handed over by another
// application) is recorded again directly.
void TagEditsViewController::recordAgain(const QString &path)
{
    // The music folder is the installDirectory setting. An empty setting makes every file count as
    // outside it.
    const QString musicFolder = services_.settings().value(settingsKeys::installDirectory);
    if (isInside(path, musicFolder)) {
        services_.rescanLibrary();
    } else {
        services_.importFile(path);
    }
}

void TagEditsViewController::closeViewController()
{
    // Pops the editor only when it is on top, then dismisses it if it was presented, so it closes
    // however it was shown.
    if (ui::NavigationController *navigation = navigationController()) {
        if (navigation->topViewController() == this)
            navigation->popViewController(true);
    }
    if (presentingViewController())
        dismissViewController(true, [] {});
}

void TagEditsViewController::setTagsBySearch()
{
    ui::NavigationController *navigation = navigationController();
    // Without a navigation controller the lookup cannot be pushed, and when the services give no
    // lookup, nothing opens.
    if (!navigation)
        return;
    std::unique_ptr<ui::ViewController> lookup = services_.makeAlbumLookup();
    if (!lookup)
        return;
    // The flag tells resetwithInfo that an album page may hand tags back. lookupOpen_ records that
    // this editor set it.
    services_.settings().setValue(settingsKeys::isSettingTags, true);
    lookupOpen_ = true;
    // Leaving the lookup without a pick must not leave the hand-off waiting for a later, unrelated
    // album page.
    QPointer<TagEditsViewController> self(this);
    // destroyed fires when the pushed lookup goes away, whether or not a track was picked.
    // albumLookupLeft then clears the flag, unless resetwithInfo has already done so.
    connect(lookup.get(), &QObject::destroyed, this, [self] {
        if (self)
            self->albumLookupLeft();
    });
    navigation->pushViewController(std::move(lookup), true);
}

void TagEditsViewController::albumLookupLeft()
{
    // Runs at most once per open lookup, because a hand-off taken by resetwithInfo has already
    // cleared lookupOpen_.
    if (!lookupOpen_)
        return;
    lookupOpen_ = false;
    services_.settings().setValue(settingsKeys::isSettingTags, false);
}
