#pragma once

#include "catalogue/CatalogueSettings.h"
#include "catalogue/DownloadQueue.h"
#include "common/SettingsKeys.h"

#include "foundation/Settings.h"
#include "support/FakeAppServices.h"
#include "support/FakeCatalogueServer.h"
#include "support/Wait.h"
#include "ui/Application.h"
#include "ui/DialogHook.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace screentest {

// A cover of one colour with a small square of another, as PNG bytes.
inline QByteArray coverPng(const QColor &ground, const QColor &spot = Qt::gray)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(ground);
    QPainter(&image).fillRect(QRect(40, 40, 12, 12), spot);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline testsupport::FakeResponse catalogueAnswer(const QJsonArray &results)
{
    return testsupport::FakeResponse::text(
        QJsonDocument(QJsonObject{{"response", results}}).toJson(QJsonDocument::Compact));
}

// The screens under test sit in a navigation controller shown in a window, over a fake catalogue
// whose cover host knows a dark cover, a light one, a missing one and one that never answers. They
// are made with services of their own, whose download queue hands its files to no library.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.downloads = &downloads;
        foundation::Settings &settings = services.settings();
        settings.remove(CatalogueSettings::genreKey);
        settings.setValue(settingsKeys::isSettingTags, false);
        settings.setValue(settingsKeys::searchAssume, true);
        server.useAsCatalogue(settings);
        server.http().route("/covers/dark.png", testsupport::FakeResponse::text(coverPng(QColor(20, 24, 60)), "image/png"));
        server.http().route("/covers/light.png",
                            testsupport::FakeResponse::text(coverPng(QColor(250, 236, 140)), "image/png"));
        testsupport::FakeResponse silent;
        silent.hang = true;
        server.http().route("/covers/silent.png", silent);
        ui::DialogHook::instance().clear();
    }

    void TearDown() override
    {
        while (ui::DialogHook::instance().openCount() > 0)
            ui::DialogHook::instance().pressButton(0);
        window.reset();
        navigation.reset();
        services.settings().remove(CatalogueSettings::catalogueBaseURLKey);
        services.settings().remove(CatalogueSettings::albumSearchBaseURLKey);
    }

    // Shows the screen as the root of a navigation controller in a window of the given size.
    void show(ui::ViewController &screen, QSize size = {320, 568})
    {
        navigation = std::make_unique<ui::NavigationController>(&screen);
        window = std::make_unique<ui::Window>();
        window->setRootViewController(navigation.get());
        window->resize(size);
        window->show();
    }

    QString cover(const char *name) const { return server.baseAddress() + QStringLiteral("covers/") + name; }

    ui::ViewController *top() const { return navigation ? navigation->topViewController() : nullptr; }

    template <typename Screen>
    Screen *waitForTop(int timeoutMs = 8000)
    {
        Screen *screen = nullptr;
        testsupport::waitUntil([&] { return (screen = qobject_cast<Screen *>(top())) != nullptr; }, timeoutMs);
        return screen;
    }

    testsupport::FakeCatalogueServer server;
    testsupport::FakeAppServices services;
    DownloadQueue downloads{services.settings()};
    std::unique_ptr<ui::NavigationController> navigation;
    std::unique_ptr<ui::Window> window;
};

} // namespace screentest
