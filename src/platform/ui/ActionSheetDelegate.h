#pragma once

namespace ui {

class ActionSheet;

// Told which button of an action sheet was pressed, then that the sheet is about to close.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButton(ActionSheet &actionSheet, int buttonIndex) = 0;
    virtual void actionSheetWillDismiss(ActionSheet &actionSheet, int buttonIndex);
};

inline void ActionSheetDelegate::actionSheetWillDismiss(ActionSheet &, int) {}

} // namespace ui
