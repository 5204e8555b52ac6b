#pragma once

#include "ui/DelegatePointer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QWidget;

namespace ui {

class AlertViewDelegate;
class DialogOverlay;

// A modal-looking but non-blocking message with buttons, drawn over the active window. show()
// returns at once; the delegate hears of the button pressed. A shown alert owns itself and goes
// away once a button is pressed. Every alert shown is recorded by the DialogHook.
class AlertView : public QObject {
    Q_OBJECT

public:
    AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
              const QString &cancelButtonTitle, const QStringList &otherButtonTitles);
    ~AlertView() override;

    // Shows the alert; answers it for further use while it is on screen.
    static AlertView *show(std::unique_ptr<AlertView> alert);
    static AlertView *show(const QString &title, const QString &message, AlertViewDelegate *delegate,
                           const QString &cancelButtonTitle, const QStringList &otherButtonTitles = {});

    const QString &title() const { return title_; }
    const QString &message() const { return message_; }
    AlertViewDelegate *delegate() const { return delegate_.get(); }
    qint64 tag() const { return tag_; }
    void setTag(qint64 tag) { tag_ = tag; }

    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    QString buttonTitleAtIndex(int index) const { return buttonTitles_.value(index); }
    QStringList buttonTitles() const { return buttonTitles_; }
    // -1 when the alert has no cancel button.
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
    int firstOtherButtonIndex() const;
    bool isVisible() const { return visible_; }

    // What a click on the button does: the alert closes and the delegate is told. Answers false for
    // an index that names no button or an alert that is not on screen.
    bool clickButtonAtIndex(int index);
    // Closes the alert without telling the delegate.
    void dismissWithClickedButtonIndex(int index, bool animated);

signals:
    void dismissed(int buttonIndex);

private:
    void present();
    void close(int index, bool animated);

    QString title_;
    QString message_;
    DelegatePointer<AlertViewDelegate> delegate_;
    QStringList buttonTitles_;
    bool hasCancel_;
    qint64 tag_ = 0;
    bool visible_ = false;
    QPointer<DialogOverlay> overlay_;
};

} // namespace ui
