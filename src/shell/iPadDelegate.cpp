#include "shell/iPadDelegate.h"

#include "common/AppServices.h"
#include "shell/FrostedNavigationController.h"
#include "shell/iPadTabController.h"

iPadDelegate *sharedIPadDelegate = nullptr;

iPadDelegate::iPadDelegate() = default;

iPadDelegate::~iPadDelegate()
{
    if (sharedIPadDelegate == this)
        sharedIPadDelegate = nullptr;
}

void iPadDelegate::registerSharedInstance()
{
    sharedIPadDelegate = this;
}

bool iPadDelegate::createsHomeAndLibrary() const
{
    return false;
}

std::unique_ptr<FrostedNavigationController> iPadDelegate::makeFirstMenuContent()
{
    return std::make_unique<FrostedNavigationController>(std::make_unique<iPadTabController>(services()),
                                                         services().skins());
}

bool iPadDelegate::showsSideMenuAsRoot(const ui::Application &) const
{
    return true;
}

MusicPlayerControls *iPadDelegate::playerForMenuTint() const
{
    // The player is read through the phone delegate's pointer, which this delegate never sets: with
    // no phone delegate about, the menu is never tinted.
    return sharedAppDelegate ? sharedAppDelegate->playerControls() : nullptr;
}
