#pragma once

#include "ui/ViewController.h"

// Stands in the slot of a shared screen that the application does not offer yet: a titled, skinned
// screen with the menu button that says so plainly.
class PlaceholderViewController : public ui::ViewController {
    Q_OBJECT
public:
    PlaceholderViewController(const QString &title, bool topLevel, QObject *parent = nullptr);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    bool topLevel_;
};
