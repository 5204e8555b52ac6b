#pragma once

#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "library/TagEditsViewController.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/Predicate.h"
#include "ui/DialogHook.h"

#include <QSignalSpy>

// The application launched on a fresh installation, its music folder recorded by the real scan,
// and the shared tag editor.
class TagEditorFixture : public LaunchFixture {
protected:
    void SetUp() override
    {
        freshInstallation();
        launch();
        editor = delegate->tagEdit();
        ui::DialogHook::instance().clear();
    }

    store::ManagedObjectContext &context() { return *delegate->managedObjectContext(); }

    QString inMusicFolder(const QString &name, const testsupport::Mp3Spec &spec)
    {
        const QString path = musicFolder() + "/" + name;
        EXPECT_TRUE(testsupport::Mp3Fixture::write(path, spec)) << path.toStdString();
        return path;
    }

    template <typename T>
    std::vector<T *> fetchAll(const QString &entity, const store::Predicate &where = {})
    {
        context().mergePendingChanges();
        std::vector<T *> found;
        for (store::ManagedObject *object :
             context().executeFetchRequest(store::FetchRequest(entity, where)).value_or(std::vector<store::ManagedObject *>{}))
            found.push_back(dynamic_cast<T *>(object));
        return found;
    }

    Song *songAt(const QString &path)
    {
        const auto songs = fetchAll<Song>("Song", store::Predicate::equal("songPath", path));
        return songs.size() == 1 ? songs.front() : nullptr;
    }

    bool hasNamed(const QString &entity, const QString &name)
    {
        return !fetchAll<store::ManagedObject>(entity, store::Predicate::equal("name", name)).empty();
    }

    // Runs the real rescan and waits until every path has its song.
    void scan(const QStringList &paths)
    {
        delegate->libraryScanner();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                for (const QString &path : paths) {
                    if (!songAt(path))
                        return false;
                }
                return true;
            },
            15000));
    }

    // Saves and waits for the editor to say how it went; true when the file was written.
    bool save()
    {
        QSignalSpy saved(editor, &TagEditsViewController::tagsSaved);
        QSignalSpy failed(editor, &TagEditsViewController::saveFailed);
        editor->saveTags();
        EXPECT_TRUE(testsupport::waitUntil([&] { return saved.count() + failed.count() > 0; }, 10000));
        return saved.count() == 1;
    }

    // Waits until the file's song is recorded again with this title.
    bool rerecordedAs(const QString &path, const QString &title)
    {
        return testsupport::waitUntil(
            [&] {
                Song *song = songAt(path);
                return song && song->name() == title;
            },
            15000);
    }

    // Sets the editor up for the song and waits until it has read the file's own values.
    void edit(Song *song)
    {
        ASSERT_NE(song, nullptr);
        editor->initWithSong(song);
        ASSERT_TRUE(testsupport::waitUntil([&] { return editor->hasReadFile(); }));
    }

    TagEditsViewController *editor = nullptr;
};
