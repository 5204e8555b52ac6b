/*
 * Checks how LaunchArguments reads a command line: the `--idiom` option in both its spaced and `=`
 * forms, the remaining arguments as files, and how `filesToHandOver` turns those files into
 * absolute paths while writing a notice for each one it drops. It also checks `otherWindowNotice`,
 * which compares the idiom this launch asked for with the one an already-running instance reports.
 * The notice wording is checked word for word.
 */
#include "shell/LaunchArguments.h"

#include "support/Mp3Fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs in the given folder for its lifetime, as a launch typed there does.
class InFolder {
public:
    // The previous directory is saved before switching so the destructor can restore it. Relative
    // file arguments given while this object lives resolve against `folder`.
    explicit InFolder(const QString &folder) : previous_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~InFolder() { QDir::setCurrent(previous_); }
    // Copying is deleted so that only one object restores the directory.
    InFolder(const InFolder &) = delete;
    InFolder &operator=(const InFolder &) = delete;

private:
    QString previous_;
};

} // namespace

TEST(LaunchArgumentsTest, TheIdiomAndTheFilesAreReadFromTheArguments)
{
    using ui::UserInterfaceIdiom;
    // Each case gives the arguments, the expected idiom, whether `--idiom` appeared, and the
    // arguments left over as files. With no option the idiom is Phone. An unknown name such as
    // "tablet" still counts as given but leaves the idiom at Phone.
    const struct {
        QStringList arguments;
        UserInterfaceIdiom idiom;
        bool given;
        QStringList files;
    } cases[] = {
        {{"melodrift"}, UserInterfaceIdiom::Phone, false, {}},
        {{"melodrift", "--idiom", "pad", "a.mp3"}, UserInterfaceIdiom::Pad, true, {"a.mp3"}},
        {{"melodrift", "b.mp3", "--idiom=pad"}, UserInterfaceIdiom::Pad, true, {"b.mp3"}},
        {{"melodrift", "--idiom", "phone"}, UserInterfaceIdiom::Phone, true, {}},
        {{"melodrift", "--idiom=tablet"}, UserInterfaceIdiom::Phone, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The option may come before or after a file, and its value is never taken as a file.
        const LaunchArguments parsed = LaunchArguments::parse(c.arguments);
        EXPECT_EQ(parsed.idiom(), c.idiom);
        EXPECT_EQ(parsed.idiomGiven(), c.given);
        EXPECT_EQ(parsed.files(), c.files);
    }
}

TEST(LaunchArgumentsTest, FilesAreHandedOverAsAbsolutePathsAndTheOthersAreToldWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir(folder.path()).mkdir("Albums");
    ASSERT_TRUE(testsupport::Mp3Fixture::write(folder.filePath("Albums/Here.mp3"), {.seconds = 2}));
    ASSERT_TRUE(testsupport::Mp3Fixture::write(folder.filePath("Elsewhere.mp3"), {.seconds = 2}));
    // The current directory is now Albums, so "Here.mp3" means Albums/Here.mp3 and
    // "../Elsewhere.mp3" means the top-level Elsewhere.mp3.
    const InFolder typedIn(folder.filePath("Albums"));

    // The arguments are a relative existing file, a missing file, a relative path up one level, a
    // directory, a file URL and a remote URL.
    const LaunchArguments arguments = LaunchArguments::parse(
        {"melodrift", "Here.mp3", "Missing.mp3", "../Elsewhere.mp3", "../Albums",
         QUrl::fromLocalFile(folder.filePath("Elsewhere.mp3")).toString(), "https://example.org/song.mp3"});
    QStringList notices;
    const QStringList files = arguments.filesToHandOver(notices);
    // The files keep argument order, and duplicates are not merged: Elsewhere.mp3 appears twice,
    // once from its relative path and once from its file URL.
    EXPECT_EQ(files, (QStringList{folder.filePath("Albums/Here.mp3"), folder.filePath("Elsewhere.mp3"),
                                  folder.filePath("Elsewhere.mp3")}));
    // One notice per dropped argument, in argument order. The missing file and the directory are
    // named by absolute path, and the remote URL is named as typed.
    ASSERT_EQ(notices.size(), 3) << notices.join('\n').toStdString();
    EXPECT_EQ(notices[0], QString("Melodrift: %1 does not exist; it was not added to the library.")
                              .arg(folder.filePath("Albums/Missing.mp3")));
    EXPECT_EQ(notices[1], QString("Melodrift: %1 is not a file; it was not added to the library.")
                              .arg(folder.filePath("Albums")));
    EXPECT_EQ(notices[2], QString("Melodrift: https://example.org/song.mp3 is not a file on this computer; it was "
                                  "not added to the library."));
}

TEST(LaunchArgumentsTest, OnlyALaunchThatAskedForTheOtherWindowIsToldWhyItDidNotOpen)
{
    const LaunchArguments pad = LaunchArguments::parse({"melodrift", "--idiom", "pad"});
    // This launch asked for pad, but the running instance reports phone, so the notice names both
    // idioms and the option to use.
    const std::optional<QString> notice = pad.otherWindowNotice("phone");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->contains("already running with its phone window, which was brought to the front"))
        << notice->toStdString();
    EXPECT_TRUE(notice->contains("no pad window opened")) << notice->toStdString();
    EXPECT_TRUE(notice->contains("--idiom pad")) << notice->toStdString();

    // No notice is given when the idioms match, when the running instance gives an empty idiom, or
    // when this launch never gave `--idiom`.
    EXPECT_FALSE(pad.otherWindowNotice("pad")) << "the window asked for is the one running";
    EXPECT_FALSE(pad.otherWindowNotice("")) << "the running instance did not say";
    EXPECT_FALSE(LaunchArguments::parse({"melodrift", "song.mp3"}).otherWindowNotice("pad"))
        << "a launch that asked for no window only hands its files over";
    // Phone counts as asked for once it is written out, even though it is also the default.
    EXPECT_TRUE(LaunchArguments::parse({"melodrift", "--idiom=phone"}).otherWindowNotice("pad"));
}
