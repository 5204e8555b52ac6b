#include "common/MenuButton.h"

#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/SideMenuContainer.h"
#include "ui/ViewController.h"

#include <QCoreApplication>
#include <QPointer>

void showMenu(const ui::ViewController &screen)
{
    if (auto *container = ui::SideMenuContainer::of(&screen))
        container->presentMenuViewController();
}

void installMenuButton(ui::ViewController &screen)
{
    // The bar button item owns the button as its custom view; the screen owns the item.
    auto *button = new ui::Button(ui::Button::Type::Custom);
    button->setFixedSize(20, 20);
    button->setBackgroundImage(ui::Image::named(QStringLiteral("iconSlide")));
    button->setAccessibleName(QStringLiteral("Menu"));
    // Reached with Tab and pressed with Enter or Space, like any other button of the desktop.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolTip(QCoreApplication::translate("MenuButton", "Menu (%1)")
                           .arg(ui::SideMenuContainer::menuShortcut().toString(QKeySequence::NativeText)));
    QObject::connect(button, &ui::Button::touchUpInside, &screen,
                     [target = QPointer<ui::ViewController>(&screen)] {
                         if (target)
                             showMenu(*target);
                     });
    screen.navigationItem()->setLeftBarButtonItem(new ui::BarButtonItem(button, &screen));
}
