#pragma once

#include "ui/DelegatePointer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QWidget;

namespace ui {

class ActionSheetDelegate;
class DialogOverlay;

// A list of choices that slides up from the bottom of the window of the view it is shown in.
// Button indexes: the destructive button first, then the other buttons, then the cancel button.
// Non-blocking: showInView returns at once and the delegate hears of the button pressed. A shown
// sheet owns itself and goes away once a button is pressed. Every sheet shown is recorded by the
// DialogHook.
class ActionSheet : public QObject {
    Q_OBJECT

public:
    ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                const QString &destructiveButtonTitle, const QStringList &otherButtonTitles);
    ~ActionSheet() override;

    static ActionSheet *showInView(std::unique_ptr<ActionSheet> sheet, QWidget *view);

    const QString &title() const { return title_; }
    ActionSheetDelegate *delegate() const { return delegate_.get(); }
    qint64 tag() const { return tag_; }
    void setTag(qint64 tag) { tag_ = tag; }

    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    QString buttonTitleAtIndex(int index) const { return buttonTitles_.value(index); }
    QStringList buttonTitles() const { return buttonTitles_; }
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    int firstOtherButtonIndex() const;
    bool isVisible() const { return visible_; }

    // What a click on the button does: the delegate hears of the click, then that the sheet closes.
    bool clickButtonAtIndex(int index);
    // Closes the sheet, telling the delegate only that it closes.
    void dismissWithClickedButtonIndex(int index, bool animated);

signals:
    void dismissed(int buttonIndex);

private:
    void present(QWidget *view);
    void close(int index, bool animated);

    QString title_;
    DelegatePointer<ActionSheetDelegate> delegate_;
    QStringList buttonTitles_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    qint64 tag_ = 0;
    bool visible_ = false;
    QPointer<DialogOverlay> overlay_;
};

} // namespace ui
