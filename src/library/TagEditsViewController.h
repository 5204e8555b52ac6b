#pragma once

#include "common/TagHandOffReceiver.h"
#include "library/TagEditValues.h"
#include "library/TagFileWriter.h"
#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/ViewController.h"

#include "store/ObjectId.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <set>

class Album;
class AppServices;
class Artist;
class QLineEdit;
class Song;

namespace store {
class ManagedObjectContext;
}
namespace ui {
class Button;
class ImagePickerController;
class NavigationBar;
class TableView;
} // namespace ui

// Edits the tags of one song's file: title, artist, album, year, track, genre and the cover, typed
// by hand, picked from a picture file, or taken from a catalogue album. Saving writes the file off
// the main thread (safely: the original is replaced only by a copy that reads back), then takes the
// song out of the library (with its album and artist when nothing else is left in them) and records
// the file again under its new tags. A write that fails says so and changes nothing.
//
// The application keeps one shared editor (AppServices::tagEditor) that is set up again for each song;
// the player makes a new one for each "Edit Tags". Everything here runs on the main thread.
class TagEditsViewController : public ui::ViewController,
                               public ui::TableDataSource,
                               public ui::TableDelegate,
                               public TagHandOffReceiver {
    Q_OBJECT
public:
    // An editor that reaches the application through its services: the main context, where the
    // library records of the edited song live, the rescan and the import that record the file
    // again, and the album search that "Set tags by Search" pushes.
    explicit TagEditsViewController(AppServices &services, QObject *parent = nullptr);
    ~TagEditsViewController() override;

    // Sets the editor up for the song, replacing whatever it held, and answers it. The rows show the
    // record's values at once and the file's own six values (genre too) as soon as they are read.
    TagEditsViewController *initWithSong(Song *song);
    // Takes the tags that an album page left under the hand-off keys, when isSettingTags is on.
    void resetwithInfo() override;

    // Writes the six values and the chosen cover into the file, then re-records it (see above).
    // Does nothing while a save of the song shown runs. A save finishes for the song it began
    // with, even when the editor has been set up for another song meanwhile: that song's record
    // leaves the library and its file is recorded again, and the editor, showing another song, stays.
    void saveTags();
    void closeViewController();
    // How many other songs the artist or album has, as decimal text ("0": the edited song is alone).
    QString getSongCount(Artist *artist) const;
    QString getAlbumCount(Album *album) const;
    // Offers a picture file for the cover.
    void selectedAlbumArtButton();
    // Plays the file in a small modal preview.
    void previewMedia();
    // Opens the album search whose page hands a track's tags back.
    void setTagsBySearch();
    // Called when the album search opened by setTagsBySearch is left without a pick.
    void albumLookupLeft();

    // The screen's state.
    Song *selectedSong() const;
    Artist *selectedArtist() const;
    Album *selectedAlbum() const;
    QString filePath() const;
    QByteArray imageData() const;
    // The cover the next save writes: one the user chose (a picture file or a hand-off), else none,
    // which leaves the file's own pictures alone.
    std::optional<QByteArray> chosenCover() const;
    // The current value of a row, whether or not its cell has been built.
    QString currentValue(TagField field) const;
    void setCurrentValue(TagField field, const QString &value);
    // The field of a row whose cell is on screen; null otherwise.
    QLineEdit *textField(TagField field) const;
    bool isSaving() const;
    // Whether the rows have taken the file's own values since the last set-up.
    bool hasReadFile() const;
    ui::TableView *tagTableView() const;
    ui::NavigationBar *navBar() const;
    ui::Button *albumArt() const;

    // The values a caller fills in itself before showing the editor (the music folder screen, which
    // reads them from the file): set the six loaded values, the path and the shown cover.
    void setSongTitle(const QString &value);
    void setSongArtist(const QString &value);
    void setSongAlbum(const QString &value);
    void setSongYear(const QString &value);
    void setSongTrack(const QString &value);
    void setSongGenre(const QString &value);
    void setFilePath(const QString &path);
    void setImageData(const QByteArray &bytes);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A save wrote the file and asked for it to be recorded again.
    void tagsSaved(const QString &path);
    // A save could not write the file; the file and the library are as they were, but for a file
    // that has gone, whose song leaves the library.
    void saveFailed(const QString &path, const QString &reason);

private:
    void clear();
    void setLoadedValue(TagField field, const QString &value);
    void readFileValues();
    void takeFileValues(quint64 generation, const TagEditValues &file);
    void showCover(const QByteArray &bytes);
    void setCover(const QByteArray &bytes);
    void coverPicked(const QImage &edited);
    void refreshTitle();
    void refreshFields();
    // One save under way: what it began with.
    struct SaveJob {
        QString path;
        quint64 generation = 0; // the set-up it was started from
        store::ObjectId song, album, artist;
    };
    void finishSave(const SaveJob &job, const TagFileWriter::Result &result);
    void removeFromLibrary(const SaveJob &job);
    void recordAgain(const QString &path);
    // Shows whether the song on screen is being saved (the bar's buttons wait for it).
    void showSavingState();
    QString barTitle() const;
    QWidget *makeHeader();

    AppServices &services_;
    Song *selectedSong_ = nullptr;
    Artist *selectedArtist_ = nullptr;
    Album *selectedAlbum_ = nullptr;
    QString filePath_;
    QByteArray imageData_;
    std::optional<QByteArray> chosenCover_;
    TagEditValues loaded_;  // what the file holds, as far as known
    TagEditValues current_; // what the rows show
    quint64 generation_ = 0; // set-ups so far, to drop file reads of an earlier song
    std::multiset<quint64> savesUnderWay_; // by the set-up each was started from
    bool readFile_ = false;
    bool lookupOpen_ = false;

    QPointer<ui::NavigationBar> navBar_;
    QPointer<ui::TableView> tagTableView_;
    QPointer<ui::Button> albumArt_;
    std::array<QPointer<QLineEdit>, tagFieldCount> fields_;
    QPointer<ui::ImagePickerController> picker_;
};
