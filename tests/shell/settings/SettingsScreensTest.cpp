/*
 * Drives the launched application through its settings screens in each of two skins at three
 * window sizes. It checks that no visible button or label extends past the window and that every
 * dialog button lies inside it. Each pass launches afresh, opens Settings from the side menu and
 * clears the dialogs the launch raises. It then visits the developer sheet, the feedback form with
 * its no-mail alert, and the skin picker, and quits. Screenshots are saved only when the
 * screenshots environment variable names a folder.
 */
#include "support/LaunchFixture.h"
#include "support/Wait.h"

#include "shell/FrostedMenuViewController.h"
#include "shell/SettingsViewController.h"
#include "shell/ThemeController.h"

#include "services/FeedbackForm.h"
#include "services/SkinManager.h"
#include "services/UrlOpener.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/DialogHook.h"
#include "ui/DialogOverlay.h"
#include "ui/IndexPath.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/SideMenuContainer.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <QDir>
#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>

namespace {

// The settings screens as a person walks through them, in both skins at the phone size, the pad
// size and a wide window: nothing drawn outside the window, no title cut.
class SettingsScreensTest : public LaunchFixture {
protected:
    void TearDown() override
    {
        // Any dialog left open by a failed assertion is dismissed with its first button, so none
        // outlives the test.
        while (ui::DialogHook::instance().openCount() > 0)
            ui::DialogHook::instance().pressButton(0);
        LaunchFixture::TearDown();
        // Records the Dark skin again after teardown, so the skin chosen by the last pass does not
        // carry into the next test.
        recordSkin("Dark");
    }

    void openSettings()
    {
        auto *container = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
        ASSERT_NE(container, nullptr);
        auto *menu = qobject_cast<FrostedMenuViewController *>(container->menuViewController());
        ASSERT_NE(menu, nullptr);
        // The menu is presented first, and then its row 0 of section 2 is selected as a tap would
        // select it. The settings screen's navigation controller can only be fetched after that.
        container->presentMenuViewController();
        menu->didSelectRow(*menu->tableView(), ui::IndexPath::forRow(0, 2));
        navigation = delegate->settingsView()->navigationController();
        ASSERT_NE(navigation, nullptr);
    }

    // Every visible child of the window lies inside it.
    void expectNothingOutside(const QString &where) const
    {
        const QWidget *window = delegate->window();
        for (const QWidget *child : window->findChildren<QWidget *>()) {
            // Hidden widgets, zero-size widgets and dialog overlays are skipped, and of the rest
            // only buttons and labels, which carry text, are checked.
            if (!child->isVisibleTo(window) || child->size().isEmpty() || qobject_cast<const ui::DialogOverlay *>(child))
                continue;
            if (!qobject_cast<const QAbstractButton *>(child) && !qobject_cast<const QLabel *>(child))
                continue;
            // Rows scrolled out of a table are clipped by it, not by the window.
            const QRect visible = child->visibleRegion().boundingRect();
            if (visible.isEmpty())
                continue;
            // The visible part is mapped into window coordinates. For example, a 60-wide label at
            // x 290 in a 320-wide window spans 290 to 349 and fails.
            const QRect inWindow(child->mapTo(window, visible.topLeft()), visible.size());
            EXPECT_TRUE(window->rect().contains(inWindow))
                << where.toStdString() << ": " << child->metaObject()->className() << " "
                << child->objectName().toStdString();
        }
    }

    void shoot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("MELODRIFT_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // The condition never holds, so this always waits the full 400 ms.
        testsupport::waitUntil([] { return false; }, 400); // let the dialogs finish appearing
        delegate->window()->grab().save(folder + "/" + name + ".png");
    }

    ui::NavigationController *navigation = nullptr;
};

TEST_F(SettingsScreensTest, EveryScreenFitsAtEverySizeInBothSkins)
{
    // Phone, pad and wide window sizes, each tried in both skins: six launches in all.
    const QList<QSize> sizes{{320, 568}, {768, 1024}, {1000, 700}};
    for (const QString &skin : {QStringLiteral("Dark"), QStringLiteral("iTunes")}) {
        for (const QSize &size : sizes) {
            // For example Dark-320x568; it labels the failures and screenshot names of this pass.
            const QString where = QStringLiteral("%1-%2x%3").arg(skin).arg(size.width()).arg(size.height());
            SCOPED_TRACE(where.toStdString());
            // The skin is recorded before launch so the launched application starts in it, and the
            // window is resized before Settings opens.
            recordSkin(skin);
            launch();
            delegate->window()->resize(size);
            openSettings();
            // What the launch itself shows a moment later is not part of these screens.
            testsupport::waitUntil([] { return ui::DialogHook::instance().openCount() > 0; }, 300);
            // Every dialog found is dismissed with its first button, so the checks below see only
            // the settings screen.
            while (ui::DialogHook::instance().openCount() > 0)
                ui::DialogHook::instance().pressButton(0);
            expectNothingOutside(where + " settings");
            shoot("settings-" + where);

            delegate->settingsView()->navigationItem()->rightBarButtonItem()->trigger();
            const auto sheet = ui::DialogHook::instance().last();
            ASSERT_TRUE(sheet.has_value());
            for (const auto *overlay : delegate->window()->findChildren<ui::DialogOverlay *>())
                for (const auto &button : overlay->buttons())
                    EXPECT_TRUE(QRectF(delegate->window()->rect()).contains(button.rect)) << button.title.toStdString();
            shoot("developer-sheet-" + where);
            ui::DialogHook::instance().pressButton(sheet->cancelButtonIndex);

            auto *settings = qobject_cast<SettingsViewController *>(delegate->settingsView());
            // Section 3 is the contact row, which pushes a feedback form onto the navigation
            // stack.
            settings->didSelectRow(*settings->tableView(), {3, 0});
            auto *form = qobject_cast<services::FeedbackForm *>(navigation->topViewController());
            ASSERT_NE(form, nullptr);
            const QWidget *send = navigation->navigationBar()->rightItemWidget();
            ASSERT_NE(send, nullptr);
            // The Send item must be at least as wide as the word drawn in 17-point bold, so that
            // its title is not cut.
            EXPECT_GE(send->width(), QFontMetricsF(ui::Font::boldSystemFont(17)).horizontalAdvance("Send"));
            expectNothingOutside(where + " feedback");
            shoot("feedback-" + where);
            // No mail program on this desktop: Send says so.
            const auto previous = services::UrlOpener::setHandler([](const QUrl &) { return false; });
            form->navigationItem()->rightBarButtonItem()->trigger();
            services::UrlOpener::setHandler(previous);
            const auto alert = ui::DialogHook::instance().last();
            ASSERT_TRUE(alert.has_value());
            EXPECT_EQ(alert->title, "Cannot Send Mail");
            for (const auto *overlay : delegate->window()->findChildren<ui::DialogOverlay *>())
                for (const auto &button : overlay->buttons())
                    EXPECT_TRUE(QRectF(delegate->window()->rect()).contains(button.rect)) << button.title.toStdString();
            shoot("feedback-no-mail-" + where);
            ui::DialogHook::instance().pressButton(0);
            // Popped without animation so that the skin picker is pushed onto the settings screen
            // at once.
            navigation->popViewController(false);

            settings->didSelectRow(*settings->tableView(), {0, 0});
            ASSERT_NE(qobject_cast<ThemeController *>(navigation->topViewController()), nullptr);
            expectNothingOutside(where + " skins");
            shoot("skins-" + where);
            navigation->popViewController(false);
            // Quitting ends this pass, so the next skin and size start from a fresh launch.
            quit();
        }
    }
}

} // namespace
