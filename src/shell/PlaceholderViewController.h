#pragma once

#include "ui/ViewController.h"

namespace services {
class SkinManager;
}

// Stands in the slot of a shared screen that the application does not offer yet: a titled, skinned
// screen with the menu button that says so plainly.
class PlaceholderViewController : public ui::ViewController {
    Q_OBJECT
public:
    // The skin manager outlives the screen.
    PlaceholderViewController(const QString &title, bool topLevel, const services::SkinManager &skins,
                              QObject *parent = nullptr);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    bool topLevel_;
    const services::SkinManager &skins_;
};
