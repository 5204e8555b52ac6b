#pragma once

#include "ui/DelegatePointer.h"
#include "ui/Dialog.h"

#include <QStringList>

#include <memory>

class QWidget;

namespace ui {

class ActionSheetDelegate;

// A list of choices that slides up from the bottom of the window of the view it is shown in.
// Button indexes: the destructive button first, then the other buttons, then the cancel button.
// Non-blocking: showInView returns at once and the delegate hears of the button pressed. A shown
// sheet owns itself and goes away once a button is pressed. Every sheet shown is recorded by the
// DialogHook.
class ActionSheet : public Dialog {
    Q_OBJECT

public:
    ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                const QString &destructiveButtonTitle, const QStringList &otherButtonTitles);
    ~ActionSheet() override;

    static ActionSheet *showInView(std::unique_ptr<ActionSheet> sheet, QWidget *view);

    ActionSheetDelegate *delegate() const { return delegate_.get(); }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    int firstOtherButtonIndex() const;

    // clickButtonAtIndex tells the delegate of the click, then that the sheet closes;
    // dismissWithClickedButtonIndex tells it only that the sheet closes.

protected:
    DialogOverlay *makeOverlay(QWidget *host, std::vector<DialogOverlay::Button> buttons) override;
    DialogHook::Kind kind() const override { return DialogHook::Kind::ActionSheet; }
    void tellClicked(int index) override;
    void tellWillDismiss(int index) override;

private:
    DelegatePointer<ActionSheetDelegate> delegate_;
    int destructiveIndex_;
};

} // namespace ui
