#pragma once

#include "shell/AppDelegate.h"

// A second application delegate for the pad: the same launch, store, remote controls and
// handed-over files as AppDelegate, with a tab shell inside the side menu as its first content and
// the side menu as the window's root on every idiom. Nothing installs it.
class iPadDelegate : public AppDelegate {
    Q_OBJECT
public:
    iPadDelegate();
    ~iPadDelegate() override;

protected:
    void registerSharedInstance() override;
    bool createsHomeAndLibrary() const override;
    std::unique_ptr<FrostedNavigationController> makeFirstMenuContent() override;
    bool showsSideMenuAsRoot(const ui::Application &application) const override;
    MusicPlayerControls *playerForMenuTint() const override;
};

// The pad delegate's own process-wide pointer, which nothing reads.
extern iPadDelegate *sharedIPadDelegate;
