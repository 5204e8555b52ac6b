/*
 * Shows only a title and a note that the part is not available yet, coloured for the skin current
 * when the view loads. Top-level screens also get the menu button. Every appearance reapplies the
 * skin's bar style, status bar, tint and title colour.
 */
#include "shell/PlaceholderViewController.h"

#include "common/MenuButton.h"
#include "common/SkinSteps.h"

#include "services/SkinManager.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

PlaceholderViewController::PlaceholderViewController(const QString &title, bool topLevel,
                                                     const services::SkinManager &skins, QObject *parent)
    : ui::ViewController(parent)
    , topLevel_(topLevel)
    , skins_(skins)
{
    setTitle(title);
}

void PlaceholderViewController::viewDidLoad()
{
    // The skin is read once, so the background and text colours stay as they were at load, while
    // the bar steps in viewDidAppear run on each appearance.
    const bool dark = skin::isCurrent(skins_, skin::dark);
    QWidget *root = view();
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, dark ? QColor(24, 24, 27) : QColor(242, 242, 247));
    root->setPalette(palette);

    auto *layout = new QVBoxLayout(root);
    // With stretch 1 above and 2 below, the text sits a third of the way down the spare height.
    layout->addStretch(1);
    auto *heading = new QLabel(title(), root);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font: 600 20px 'DejaVu Sans'; color: %1;")
                               .arg(dark ? QStringLiteral("#f2f2f7") : QStringLiteral("#3e444b")));
    auto *note = new QLabel(tr("This part of Melodrift is not available yet."), root);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font: 13px 'DejaVu Sans'; color: #8e8e93;"));
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch(2);

    if (topLevel_)
        installMenuButton(*this);
}

void PlaceholderViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    applySkinSteps(skins_, *this, SkinStep::BarStyle | SkinStep::StatusBar | SkinStep::BarTint | SkinStep::TitleColor);
}
