/*
 * Tests the tag editor screen against a scanned music folder. They cover tags handed over through
 * settings while the isSettingTags flag is on, the album lookup pushed from the editor, a picked
 * cover that is cropped and saved, the media preview, and dismissing with Escape. They also cover
 * the editor the music player opens for its playing song. Most tests follow one order: put a
 * tagged mp3 in the music folder, scan it, open the Song with edit(), then act on the fixture's
 * shared editor. The TagEditorScreen fixture adds handOff, which fills the settings a lookup page
 * would leave, and oneSong, which supplies a ready song.
 */
#include "TagEditorFixture.h"

#include "common/SettingsKeys.h"
#include "support/FakeAppServices.h"
#include "library/MusicPlayerViewController.h"
#include "library/TagReader.h"
#include "media/MediaPreviewController.h"
#include "ui/Button.h"
#include "ui/ImagePickerController.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

using testsupport::Mp3Fixture;

namespace {

class TagEditorScreen : public TagEditorFixture {
protected:
    // Writes the six text tags, and the cover when one is given, into settings. It leaves
    // isSettingTags alone, so each test decides whether resetwithInfo may take them.
    void handOff(const QByteArray &cover)
    {
        settings().setValue(settingsKeys::tagTitle, "Handed Title");
        settings().setValue(settingsKeys::tagArtist, "Handed Artist");
        settings().setValue(settingsKeys::tagAlbum, "Handed Album");
        settings().setValue(settingsKeys::tagGenre, "Handed Genre");
        settings().setValue(settingsKeys::tagTrack, "7");
        settings().setValue(settingsKeys::tagYear, "1977");
        // An empty cover removes the stored album-art key, so no earlier cover is left to be taken
        // as part of this hand-off.
        if (cover.isEmpty())
            settings().remove(settingsKeys::tagAlbumArt.name);
        else
            settings().setValue(settingsKeys::tagAlbumArt, cover);
    }

    // Its "Own" values are the song's own tags, which a taken hand-off must replace and an ignored
    // one must leave.
    Song *oneSong()
    {
        const QString path = inMusicFolder("song.mp3", {.title = "Own", .artist = "Own Artist", .album = "Own Album"});
        scan({path});
        return songAt(path);
    }
};

TEST_F(TagEditorScreen, resetwithInfoTakesTheHandOffOnlyWhileTheFlagIsOn)
{
    edit(oneSong());
    const QByteArray cover = Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::solidImage(8, Qt::cyan), .coverFormat = "PNG"});
    handOff(cover);

    // With the flag off, resetwithInfo keeps the song's title and chooses no cover, even though
    // every hand-off key is filled.
    settings().setValue(settingsKeys::isSettingTags, false);
    editor->resetwithInfo();
    EXPECT_EQ(editor->currentValue(TagField::Title), "Own") << "the flag is off: nothing is taken";
    EXPECT_FALSE(editor->chosenCover().has_value());

    settings().setValue(settingsKeys::isSettingTags, true);
    editor->resetwithInfo();
    // Each handed field with the text it must show once the flag is on; Track and Year come
    // through as the strings "7" and "1977".
    const std::pair<TagField, const char *> expected[] = {
        {TagField::Title, "Handed Title"}, {TagField::Artist, "Handed Artist"}, {TagField::Album, "Handed Album"},
        {TagField::Genre, "Handed Genre"}, {TagField::Track, "7"}, {TagField::Year, "1977"}};
    for (const auto &[field, value] : expected)
        EXPECT_EQ(editor->currentValue(field), value);
    EXPECT_EQ(editor->chosenCover(), cover);
    // Reading the flag back shows that resetwithInfo clears it after taking the tags.
    EXPECT_FALSE(settings().value(settingsKeys::isSettingTags)) << "the hand-off is taken once";
}

TEST_F(TagEditorScreen, aHandOffWithoutACoverKeepsTheFilesPictures)
{
    // Built from the same artworkImage(16, 3) that is embedded in the file, so these are the bytes
    // albumArt must still read after the save.
    const QByteArray own = Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::artworkImage(16, 3)});
    const QString path = inMusicFolder("covered.mp3", {.title = "Own", .artist = "A", .album = "B",
                                                       .coverImage = Mp3Fixture::artworkImage(16, 3)});
    scan({path});
    edit(songAt(path));
    handOff({});
    settings().setValue(settingsKeys::isSettingTags, true);
    editor->resetwithInfo();
    EXPECT_FALSE(editor->chosenCover().has_value());
    // TagReader opens the file anew, so the checks below see what save() actually wrote to disk.
    ASSERT_TRUE(save());
    EXPECT_EQ(TagReader(path).title(), "Handed Title");
    EXPECT_EQ(TagReader(path).albumArt(), own);
}

TEST_F(TagEditorScreen, leavingTheAlbumLookupWithoutAPickTurnsTheFlagOff)
{
    // Filled by the fake albumLookup service with the screen it makes, so the test can check which
    // controller ended up on top of the navigation stack.
    ui::ViewController *lookup = nullptr;
    testsupport::FakeAppServices services{settings()};
    services.albumLookup = [&lookup] {
        auto screen = std::make_unique<ui::ViewController>();
        lookup = screen.get();
        return screen;
    };
    TagEditsViewController ownEditor(services);
    ui::ViewController root;
    ui::NavigationController navigation(&root);
    navigation.pushViewController(&ownEditor, false);

    // Opening the lookup sets isSettingTags before the lookup page is shown, as the next two
    // checks require.
    ownEditor.setTagsBySearch();
    ASSERT_EQ(navigation.topViewController(), lookup);
    EXPECT_TRUE(settings().value(settingsKeys::isSettingTags));
    navigation.popViewController(false);
    // waitUntil, because the flag may be cleared only after the pop has finished, not during the
    // call.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !settings().value(settingsKeys::isSettingTags); }))
        << "a later album page must not reach the editor";

    // With a pick the page hands the tags back before it returns to the editor.
    ownEditor.setTagsBySearch();
    // Stands in for a pick: the second setTagsBySearch has set the flag again, so resetwithInfo
    // takes the handed title before the lookup page is popped.
    handOff({});
    ownEditor.resetwithInfo();
    navigation.popViewController(false);
    EXPECT_EQ(ownEditor.currentValue(TagField::Title), "Handed Title");
    EXPECT_FALSE(settings().value(settingsKeys::isSettingTags));
    // Pops the editor too, leaving only root on the stack before the locals go out of scope.
    navigation.popViewController(false);
}

TEST_F(TagEditorScreen, anEditorWithoutANavigationControllerOpensNoLookup)
{
    bool asked = false;
    testsupport::FakeAppServices services{settings()};
    services.albumLookup = [&asked] {
        asked = true;
        return std::make_unique<ui::ViewController>();
    };
    TagEditsViewController ownEditor(services);
    // With no navigation controller above it, the editor neither asks the service for a lookup
    // screen nor sets the flag.
    ownEditor.setTagsBySearch();
    EXPECT_FALSE(settings().value(settingsKeys::isSettingTags));
    EXPECT_FALSE(asked);
}

TEST_F(TagEditorScreen, thePickedPictureIsCroppedSquareAndWrittenAsPng)
{
    QTemporaryDir pictures;
    const QString picture = pictures.filePath("wide.png");
    // A 90-pixel image stretched to 180×90. It is twice as wide as it is high, so the largest
    // centred square is 90×90.
    ASSERT_TRUE(Mp3Fixture::artworkImage(90, 4).scaled(180, 90).save(picture));
    const QString path = inMusicFolder("song.mp3", {.title = "Own", .artist = "A", .album = "B"});
    scan({path});
    edit(songAt(path));

    editor->selectedAlbumArtButton();
    auto *picker = editor->view()->findChild<ui::ImagePickerController *>();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->fileDialog(), nullptr);
    // The picker's first name filter must offer PNG files.
    EXPECT_TRUE(picker->fileDialog()->nameFilters().constFirst().contains("*.png"));
    picker->fileDialog()->selectFile(picture);
    static_cast<QDialog *>(picker->fileDialog())->accept();
    // The crop dialog appears only after the file dialog is accepted, and not necessarily within
    // the same call, hence the wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker->cropDialog() != nullptr; }));
    picker->cropDialog()->accept();
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor->chosenCover().has_value(); }));

    ASSERT_TRUE(save());
    // value_or gives an empty array when there is no art, so fromData yields a null image and the
    // size check fails instead of the test dereferencing nothing.
    const QImage written = QImage::fromData(TagReader(path).albumArt().value_or(QByteArray()));
    EXPECT_EQ(written.size(), QSize(90, 90)) << "the largest centred square";
    TagLib::MPEG::File file(path.toUtf8().constData());
    // Reads the first APIC frame straight through TagLib to check the picture's MIME type.
    const auto *frame = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(file.ID3v2Tag()->frameList("APIC").front());
    EXPECT_EQ(frame->mimeType().to8Bit(), "image/png");
}

TEST_F(TagEditorScreen, previewPlaysTheFileInAModalOfItsOwn)
{
    edit(oneSong());
    ui::ViewController root;
    ui::NavigationController navigation(&root);
    // The editor is pushed first so that it sits in a navigation stack when it presents the
    // preview.
    navigation.pushViewController(editor, false);
    editor->previewMedia();
    auto *preview = qobject_cast<media::MediaPreviewController *>(editor->presentedViewController());
    ASSERT_NE(preview, nullptr);
    // The preview must point at the editor's own file, start playing by itself and have a player.
    EXPECT_EQ(preview->contentUrl().toLocalFile(), editor->filePath());
    EXPECT_TRUE(preview->shouldAutoplay());
    EXPECT_NE(preview->player(), nullptr);
    // Dismissing the preview must clear the editor's presented controller.
    preview->dismissViewController(false);
    EXPECT_EQ(editor->presentedViewController(), nullptr);
    navigation.popViewController(false);
}

TEST_F(TagEditorScreen, escapeClosesAModalEditorWithoutSaving)
{
    const QString path = inMusicFolder("kept.mp3", {.title = "Kept", .artist = "A", .album = "B"});
    scan({path});
    ui::ViewController root;
    // Root is placed in a window before the editor is presented on it.
    ui::Window window;
    window.setRootViewController(&root);
    auto modal = std::make_unique<TagEditsViewController>(delegate->services());
    // presentViewController takes ownership of the editor. The QPointer still reaches it after the
    // unique_ptr is moved, and it turns null if the editor is deleted.
    QPointer<TagEditsViewController> watched = modal.get();
    modal->initWithSong(songAt(path));
    modal->setCurrentValue(TagField::Title, "Not Saved");
    root.presentViewController(std::move(modal), false);
    // Escape on the editor's view must dismiss it. Both the file's title and the library's song
    // name stay "Kept", so the edited title was never written.
    QTest::keyClick(watched->view(), Qt::Key_Escape);
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(TagReader(path).title(), "Kept");
    EXPECT_EQ(songAt(path)->name(), "Kept");
}

TEST_F(TagEditorScreen, thePlayersEditorSavesThePlayingSongAndGoes)
{
    const QString path = inMusicFolder("playing.mp3", {.seconds = 3, .title = "Playing", .artist = "A", .album = "B"});
    scan({path});
    MusicPlayerViewController *musicPlayer = delegate->musicPlayerViewController();
    // Touches the player's view so it exists before the player is given its song list.
    musicPlayer->view();
    // Gives the player one path, its Song, and index 0 as the song to play.
    musicPlayer->initWithArray({path}, {songAt(path)}, 0);
    musicPlayer->actionSheet();
    // Presses the action sheet's first button, which the message names as Edit Tags.
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0)) << "Edit Tags";
    auto *modal = qobject_cast<TagEditsViewController *>(musicPlayer->presentedViewController());
    ASSERT_NE(modal, nullptr);
    EXPECT_NE(modal, editor) << "a fresh editor, not the shared one";
    EXPECT_FALSE(modal->navBar()->isHidden()) << "its own bar carries Done";
    // The editor is edited only after it reports that it has read the file.
    ASSERT_TRUE(testsupport::waitUntil([&] { return modal->hasReadFile(); }));

    modal->setCurrentValue(TagField::Title, "Edited While Playing");
    modal->saveTags();
    // Saving closes the modal, allowing up to ten seconds for the write.
    ASSERT_TRUE(testsupport::waitUntil([&] { return musicPlayer->presentedViewController() == nullptr; }, 10000));
    // rerecordedAs confirms that the library now holds the song under its new title.
    ASSERT_TRUE(rerecordedAs(path, "Edited While Playing"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return musicPlayer->playingSong().title == "Edited While Playing"; }))
        << "the player follows the new record instead of reading the deleted one";
}

} // namespace
