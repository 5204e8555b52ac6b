/*
 * Checks saving in the shared tag editor. A parameterised suite runs one save per SaveCase: it
 * writes the files, scans them, edits the first, types the case's edits, saves, waits for the song
 * to be recorded again and then runs the case's own check. A second fixture covers flows around a
 * save, such as rows never shown, covers, files that cannot be written or are gone, files outside
 * the music folder, an editor filled by its caller, and a save that outlives a switch to another
 * song. All of them rely on the fixture's waits, because the write and the rescan finish
 * asynchronously.
 */
#include "TagEditorFixture.h"

#include "library/AlbumArtwork.h"
#include "library/TestFiles.h"
#include "library/TagReader.h"
#include "ui/NavigationController.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <functional>

using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

namespace {

// One typed value, applied through setCurrentValue in the order in which the case lists it.
struct Edit {
    TagField field;
    QString value;
};

// One save through the editor: the files in the music folder, the song edited (the first file),
// what is typed, and what the library and the file hold once the song is recorded again.
struct SaveCase {
    // Used as the gtest parameter name, so each one must be unique and made only of letters,
    // digits and underscores.
    const char *name;
    // The first entry is the file that gets edited; the other files only share its album or
    // artist.
    std::vector<std::pair<QString, Mp3Spec>> files;
    std::vector<Edit> edits;
    // The title the library must show once the file is recorded again; the test waits for it
    // before the check runs.
    QString titleAfter;
    // Runs once the song is recorded again; the forward-declared TagEditorSave gives it the
    // fixture's helpers.
    std::function<void(class TagEditorSave &, const QString &path)> check;
};

// The using-declarations make hasNamed and songAt public, because the check lambdas live outside
// the class and could not reach protected members.
class TagEditorSave : public TagEditorFixture, public ::testing::WithParamInterface<SaveCase> {
public:
    using TagEditorFixture::hasNamed;
    using TagEditorFixture::songAt;
};

TEST_P(TagEditorSave, writesTheFileAndRecordsTheSongAgain)
{
    const SaveCase &c = GetParam();
    QStringList paths;
    for (const auto &[name, spec] : c.files)
        paths << inMusicFolder(name, spec);
    // Every file is scanned before editing, so each has a song and any shared album or artist
    // already exists.
    scan(paths);
    const QString path = paths.front();
    edit(songAt(path));

    for (const Edit &e : c.edits)
        editor->setCurrentValue(e.field, e.value);
    ASSERT_TRUE(save());
    ASSERT_TRUE(rerecordedAs(path, c.titleAfter));
    c.check(*this, path);
}

// Every tag is set, so the first case can show that the fields it does not type, genre and track,
// stay in the file.
const Mp3Spec solo{.title = "Solo", .artist = "Lonely", .album = "Single", .year = 2001, .track = 5, .genre = "Jazz"};

INSTANTIATE_TEST_SUITE_P(
    Cases, TagEditorSave,
    ::testing::Values(
        SaveCase{"onlySongOfItsAlbumAndArtist",
                 {{"solo.mp3", solo}},
                 {{TagField::Title, "Solo (Live)"}, {TagField::Artist, "Crowd"}, {TagField::Album, "Stage"}},
                 "Solo (Live)",
                 [](TagEditorSave &self, const QString &path) {
                     // Moving its only song to a new album and artist leaves Single and Lonely
                     // with no songs, and the library must drop both.
                     EXPECT_FALSE(self.hasNamed("Album", "Single")) << "the emptied album goes";
                     EXPECT_FALSE(self.hasNamed("Artist", "Lonely")) << "the emptied artist goes";
                     Song *song = self.songAt(path);
                     EXPECT_EQ(song->album()->name(), "Stage");
                     EXPECT_EQ(song->artist()->name(), "Crowd");
                     EXPECT_EQ(TagReader(path).genre(), "Jazz") << "the untouched genre stays in the file";
                     EXPECT_EQ(TagReader(path).track(), 5u);
                 }},
        SaveCase{"oneSongOfATwoSongAlbumMoves",
                 {{"a.mp3", {.title = "A", .artist = "Duo", .album = "Pair"}},
                  {"b.mp3", {.title = "B", .artist = "Duo", .album = "Pair"}}},
                 {{TagField::Album, "Elsewhere"}},
                 "A",
                 [](TagEditorSave &self, const QString &path) {
                     // Waited for separately because the title stays "A", so rerecordedAs alone
                     // cannot tell the new record from the old one.
                     ASSERT_TRUE(testsupport::waitUntil([&] { return self.songAt(path)->album()->name() == "Elsewhere"; }));
                     EXPECT_TRUE(self.hasNamed("Album", "Pair")) << "the old album keeps the other song";
                     Song *other = self.songAt(QFileInfo(path).absolutePath() + "/b.mp3");
                     ASSERT_NE(other, nullptr);
                     EXPECT_EQ(other->album()->name(), "Pair");
                     // Both songs must point at one artist object after the move, not at a second
                     // Duo.
                     EXPECT_EQ(self.songAt(path)->artist(), other->artist()) << "the artist stays one";
                 }},
        SaveCase{"trackWithASlashIsCleared",
                 {{"track.mp3", {.title = "Tracked", .artist = "X", .album = "Y", .track = 5}}},
                 {{TagField::Track, "3/12"}},
                 "Tracked",
                 [](TagEditorSave &self, const QString &path) {
                     // A track typed as 3/12 is not taken as 3: both the file and the record end
                     // up with 0.
                     EXPECT_EQ(TagReader(path).track(), 0u);
                     ASSERT_TRUE(testsupport::waitUntil([&] { return self.songAt(path)->track() == 0; }));
                 }},
        SaveCase{"emptiedGenreIsCleared",
                 {{"genre.mp3", {.title = "Genred", .artist = "X", .album = "Y", .genre = "Rock"}}},
                 {{TagField::Genre, ""}, {TagField::Title, "Ungenred"}},
                 "Ungenred",
                 [](TagEditorSave &, const QString &path) { EXPECT_TRUE(TagReader(path).genre().isEmpty()); }},
        SaveCase{"yearAndTrackAsTyped",
                 {{"numbers.mp3", {.title = "Numbers", .artist = "X", .album = "Y", .year = 1990, .track = 1}}},
                 {{TagField::Year, "2,013"}, {TagField::Track, "3.5"}},
                 "Numbers",
                 [](TagEditorSave &self, const QString &path) {
                     // Going by what lands in the file, 2,013 is read as 2013 and 3.5 as 3; the
                     // record keeps the year as text.
                     EXPECT_EQ(TagReader(path).year(), 2013u);
                     EXPECT_EQ(TagReader(path).track(), 3u);
                     ASSERT_TRUE(testsupport::waitUntil([&] { return self.songAt(path)->year() == "2013"; }));
                 }}),
    [](const ::testing::TestParamInfo<SaveCase> &caseInfo) { return std::string(caseInfo.param.name); });

// A plain fixture for flows that need more than the steps of one save case.
class TagEditorSaveFlow : public TagEditorFixture {};

TEST_F(TagEditorSaveFlow, aRowNeverShownIsSavedWithItsValue)
{
    const QString path = inMusicFolder("hidden.mp3", {.title = "Hidden", .artist = "X", .album = "Y", .genre = "Pop"});
    scan({path});
    edit(songAt(path));
    // textField is null for a row whose cell was never built, yet setCurrentValue must still reach
    // the save.
    ASSERT_EQ(editor->textField(TagField::Genre), nullptr) << "the screen was never shown";
    editor->setCurrentValue(TagField::Genre, "Folk");
    editor->setCurrentValue(TagField::Year, "1984");
    ASSERT_TRUE(save());
    EXPECT_EQ(TagReader(path).genre(), "Folk");
    EXPECT_EQ(TagReader(path).year(), 1984u);
}

TEST_F(TagEditorSaveFlow, thePlaceholderCoverIsNeverWrittenAndAFileCoverIsKept)
{
    // The expected bytes come from the same artwork call used for covered.mp3, so they are exactly
    // what that file's picture must still hold.
    const QByteArray cover = Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::artworkImage(24, 7)});
    const QString bare = inMusicFolder("bare.mp3", {.title = "Bare", .artist = "X", .album = "No Cover"});
    const QString covered = inMusicFolder("covered.mp3", {.title = "Covered", .artist = "X", .album = "Cover",
                                                          .coverImage = Mp3Fixture::artworkImage(24, 7)});
    scan({bare, covered});
    // The bare file's album shows the placeholder, which is the very value that must not be
    // written into the file.
    ASSERT_EQ(songAt(bare)->album()->albumArt(), AlbumArtwork::placeholderCover()) << "the album shows the placeholder";

    for (const QString &path : {bare, covered}) {
        edit(songAt(path));
        editor->setCurrentValue(TagField::Title, "Renamed");
        ASSERT_TRUE(save());
        ASSERT_TRUE(rerecordedAs(path, "Renamed"));
    }
    EXPECT_EQ(TagReader(bare).albumArt(), std::nullopt) << "no picture went into the file";
    EXPECT_EQ(TagReader(covered).albumArt(), cover) << "the file's own picture is untouched";
    TagLib::MPEG::File file(covered.toUtf8().constData());
    // TagLib reads the first APIC frame directly, so the picture's MIME type can be checked as
    // well as its bytes.
    const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(file.ID3v2Tag()->frameList("APIC").front());
    EXPECT_EQ(picture->mimeType().to8Bit(), "image/jpeg");
}

TEST_F(TagEditorSaveFlow, aFailedWriteSaysSoAndKeepsTheRecordsAndTheEditor)
{
    const QString path = inMusicFolder("locked.mp3", {.title = "Locked", .artist = "Keeper", .album = "Vault"});
    scan({path});
    const QByteArray before = testfiles::readBytes(path);
    // Made read-only for everyone so that the write fails; the bytes read before are compared at
    // the end to show that nothing was written.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ui::ViewController root;
    ui::NavigationController navigation(&root);
    // Pushed before the edit, so the test can check afterwards that the editor is still the top
    // controller.
    navigation.pushViewController(editor, false);
    edit(songAt(path));
    editor->setCurrentValue(TagField::Title, "Unlocked");

    EXPECT_FALSE(save());
    const auto alert = ui::DialogHook::instance().last();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, "Could not save the tags");
    EXPECT_TRUE(alert->message.contains("read-only")) << alert->message.toStdString();
    EXPECT_EQ(navigation.topViewController(), editor) << "the editor stays open with what was typed";
    EXPECT_EQ(editor->currentValue(TagField::Title), "Unlocked");
    Song *song = songAt(path);
    ASSERT_NE(song, nullptr) << "the song keeps its record";
    EXPECT_EQ(song->name(), "Locked");
    EXPECT_TRUE(hasNamed("Album", "Vault"));
    EXPECT_TRUE(hasNamed("Artist", "Keeper"));
    EXPECT_EQ(testfiles::readBytes(path), before);
    // Popped before navigation goes out of scope, because the editor is shared and outlives this
    // test's local controllers.
    navigation.popViewController(false);
}

TEST_F(TagEditorSaveFlow, aSaveFinishesForItsOwnSongWhenTheEditorWasSetUpForAnotherMeanwhile)
{
    const QString first = inMusicFolder("first.mp3", {.title = "First", .artist = "One", .album = "Alpha"});
    const QString second = inMusicFolder("second.mp3", {.title = "Second", .artist = "Two", .album = "Beta"});
    scan({first, second});
    ui::ViewController root;
    ui::NavigationController navigation(&root);
    navigation.pushViewController(editor, false);
    edit(songAt(first));
    editor->setCurrentValue(TagField::Title, "First Renamed");

    // Save, Back while the write runs, then the other song's "Edit Tags": the write ends only once
    // the event loop turns again, after all of this.
    QSignalSpy saved(editor, &TagEditsViewController::tagsSaved);
    editor->saveTags();
    // Saving must still be pending right after saveTags, so that Back and the switch of song
    // happen during the write.
    ASSERT_TRUE(editor->isSaving());
    navigation.popViewController(false);
    Song *shown = songAt(second);
    editor->initWithSong(shown);
    navigation.pushViewController(editor, false);
    // Setting the editor up for another song clears its saving state while the first write goes
    // on.
    EXPECT_FALSE(editor->isSaving()) << "the other song can be saved at once";

    ASSERT_TRUE(testsupport::waitUntil([&] { return saved.count() == 1; }, 10000));
    // The first argument of tagsSaved is the saved path, and it must be the first file's path, not
    // that of the song now shown.
    EXPECT_EQ(saved.first().first().toString(), first);
    EXPECT_EQ(TagReader(first).title(), "First Renamed");
    ASSERT_TRUE(rerecordedAs(first, "First Renamed")) << "the old record leaves, the file is recorded again";
    // The old First record is gone, while Alpha exists once and keeps one song, so recording the
    // file again made no duplicate album.
    EXPECT_TRUE(fetchAll<Song>("Song", store::Predicate::equal("name", QString("First"))).empty());
    EXPECT_EQ(fetchAll<Song>("Song", store::Predicate::equal("album.name", QString("Alpha"))).size(), 1u);
    EXPECT_EQ(fetchAll<Album>("Album", store::Predicate::equal("name", QString("Alpha"))).size(), 1u);

    EXPECT_EQ(navigation.topViewController(), editor) << "the editor showing the other song stays";
    EXPECT_EQ(editor->selectedSong(), shown);
    EXPECT_EQ(editor->filePath(), second);
    EXPECT_EQ(editor->currentValue(TagField::Title), "Second");
    ASSERT_NE(songAt(second), nullptr);
    EXPECT_EQ(songAt(second)->name(), "Second");
    navigation.popViewController(false);
}

TEST_F(TagEditorSaveFlow, theSongOfAFileThatHasGoneLeavesTheLibrary)
{
    const QString path = inMusicFolder("gone.mp3", {.title = "Gone", .artist = "Leaver", .album = "Away"});
    scan({path});
    edit(songAt(path));
    // The file is removed after the editor has read it, so only the save can notice that it is
    // gone.
    ASSERT_TRUE(QFile::remove(path));
    editor->setCurrentValue(TagField::Title, "Still Gone");
    EXPECT_FALSE(save());
    const auto alert = ui::DialogHook::instance().last();
    ASSERT_TRUE(alert.has_value());
    EXPECT_TRUE(alert->message.contains("no longer there")) << alert->message.toStdString();
    // The song and its now empty album and artist leave the library.
    EXPECT_EQ(songAt(path), nullptr);
    EXPECT_FALSE(hasNamed("Album", "Away"));
    EXPECT_FALSE(hasNamed("Artist", "Leaver"));
}

TEST_F(TagEditorSaveFlow, aFileOutsideTheMusicFolderIsRecordedAgainWhereItLies)
{
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("handed.mp3");
    ASSERT_TRUE(Mp3Fixture::write(path, {.title = "Handed", .artist = "Other App", .album = "Given"}));
    // Handing the URL to the application records the file where it lies, outside the music folder.
    ASSERT_TRUE(application->handOverURL(QUrl::fromLocalFile(path)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return songAt(path) != nullptr; }, 10000));

    edit(songAt(path));
    editor->setCurrentValue(TagField::Title, "Handed and Tagged");
    ASSERT_TRUE(save());
    EXPECT_TRUE(rerecordedAs(path, "Handed and Tagged"));
}

// The music folder screen may fill the shared editor from the file itself, without a record.
TEST_F(TagEditorSaveFlow, anEditorFilledByItsCallerWritesTheFileAndRecordsIt)
{
    const QString first = inMusicFolder("recorded.mp3", {.title = "Recorded", .artist = "X", .album = "Y"});
    scan({first});
    // The editor first holds a recorded song, so the test can show that filling the editor by hand
    // drops that song.
    edit(songAt(first));
    const QString path = inMusicFolder("unrecorded.mp3", {.title = "Loose", .artist = "Nobody", .album = "Nowhere", .genre = "Dub"});
    TagReader reader(path);
    editor->setSongTitle(reader.title());
    editor->setSongArtist(reader.artist());
    editor->setSongAlbum(reader.album());
    editor->setSongYear(QString::number(reader.year()));
    editor->setSongTrack(QString::number(reader.track()));
    editor->setSongGenre(reader.genre());
    editor->setFilePath(path);
    EXPECT_EQ(editor->selectedSong(), nullptr) << "the earlier song is forgotten";
    EXPECT_EQ(editor->title(), "Loose - Nowhere");

    editor->setCurrentValue(TagField::Title, "Found");
    ASSERT_TRUE(save());
    EXPECT_TRUE(rerecordedAs(path, "Found"));
    // The genre was only copied in through setSongGenre, and the save writes it back unchanged.
    EXPECT_EQ(TagReader(path).genre(), "Dub");
    EXPECT_NE(songAt(first), nullptr) << "the song the editor held before keeps its record";
}

TEST_F(TagEditorSaveFlow, theBarTitleFollowsEachSongOfTheSharedEditor)
{
    const QString first = inMusicFolder("first.mp3", {.title = "First", .artist = "X", .album = "One"});
    const QString second = inMusicFolder("second.mp3", {.title = "Second", .artist = "X", .album = "Two"});
    scan({first, second});
    edit(songAt(first));
    // view() loads the screen, so the title is checked on a loaded editor; the second edit must
    // then update the title without another load.
    editor->view();
    EXPECT_EQ(editor->title(), "First - One");
    edit(songAt(second));
    EXPECT_EQ(editor->title(), "Second - Two");
    EXPECT_EQ(editor->currentValue(TagField::Title), "Second");
}

TEST_F(TagEditorSaveFlow, typingBeforeTheFileIsReadIsKept)
{
    const QString path = inMusicFolder("typed.mp3", {.title = "File Title", .artist = "X", .album = "Y", .genre = "Blues"});
    scan({path});
    // Unlike edit(), there is no wait after initWithSong, so the typed value goes in while the
    // file is still being read.
    editor->initWithSong(songAt(path));
    editor->setCurrentValue(TagField::Title, "Typed Title");
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor->hasReadFile(); }));
    EXPECT_EQ(editor->currentValue(TagField::Title), "Typed Title");
    EXPECT_EQ(editor->currentValue(TagField::Genre), "Blues") << "rows not typed in take the file's values";
}

} // namespace
