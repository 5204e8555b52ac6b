#pragma once

#include "shell/AppDelegate.h"

#include "library/MusicPlayerControls.h"

#include "common/AppServices.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "services/BackendService.h"
#include "services/SkinManager.h"
#include "support/FakeHttpServer.h"
#include "ui/Application.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A player that records what it was asked to do.
class RecordingPlayer : public MusicPlayerControls {
public:
    void play() override { record("play", true); }
    void pause() override { record("pause", false); }
    void playPause() override { record("playPause", !playing); }
    void forward() override { calls << "forward"; }
    void backward() override { calls << "backward"; }
    void stop() override { record("stop", false); }
    bool isPlaying() const override { return playing; }
    void initWithArray(const QStringList &paths, const std::vector<Song *> &songs, int index) override
    {
        calls << "initWithArray";
        queuedPaths = paths;
        queuedSongs = songs;
        queuedIndex = index;
    }

    QStringList calls;
    bool playing = false;
    QStringList queuedPaths;
    std::vector<Song *> queuedSongs;
    int queuedIndex = -1;

private:
    void record(const char *call, bool nowPlaying)
    {
        calls << call;
        playing = nowPlaying;
    }
};

// Launches the application as the process entry does, against this test program's private home.
class LaunchFixture : public ::testing::Test {
protected:
    void TearDown() override { quit(); }

    // The settings as the launched application holds them; between launches, as its file holds them.
    foundation::Settings &settings() { return delegate ? delegate->services().settings() : betweenLaunches_; }
    static QString musicFolder() { return foundation::Paths::documentsDirectory() + "/Music"; }

    // Forgets every setting and the Documents folder, as on a new installation.
    void freshInstallation()
    {
        settings().flush();
        QFile::remove(settings().filePath());
        settings().reload();
        QDir(foundation::Paths::documentsDirectory()).removeRecursively();
    }

    // The skin the next launch starts with, recorded as a switch on an earlier launch leaves it.
    void recordSkin(const QString &name)
    {
        settings().setString(services::SkinManager::currentSkinSettingsKey, name);
    }

    void launch(ui::UserInterfaceIdiom idiom = ui::UserInterfaceIdiom::Phone)
    {
        quit();
        // The home screen asks the backend when it loads: unless a test set one, that backend is a
        // loopback address where nothing listens, never the built-in remote one.
        if (settings().stringForKey(services::BackendService::baseURLSettingsKey).isEmpty())
            settings().setString(services::BackendService::baseURLSettingsKey,
                                 testsupport::FakeHttpServer::refusedUrl("/parse/").toString());
        betweenLaunches_.flush();
        application = std::make_unique<ui::Application>(idiom);
        delegate = std::make_unique<AppDelegate>();
        delegate->setPlayerControls(&player);
        application->setDelegate(delegate.get());
        ASSERT_TRUE(application->launch());
    }

    void quit()
    {
        if (application)
            application->terminate();
        delegate.reset();
        application.reset();
        // What the application wrote is read as the next launch reads it.
        betweenLaunches_.reload();
    }

    QStringList captureLog(const std::function<void()> &work)
    {
        QStringList lines;
        auto previous = foundation::Log::setSink([&](const QString &line) { lines << line; });
        work();
        foundation::Log::setSink(previous);
        return lines;
    }

    RecordingPlayer player;
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<AppDelegate> delegate;

private:
    // Every change is on disk before a launch, so the launch reads what the test wrote here; nothing
    // is written through it while an application runs.
    foundation::Settings betweenLaunches_{foundation::Paths::settingsFile()};
};
