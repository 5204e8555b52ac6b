#pragma once

#include "ui/DelegatePointer.h"
#include "ui/Dialog.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QWidget;

namespace ui {

class AlertViewDelegate;

// A modal-looking but non-blocking message with buttons, drawn over the active window. show()
// returns at once; the delegate hears of the button pressed. A shown alert owns itself and goes
// away once a button is pressed. Every alert shown is recorded by the DialogHook.
class AlertView : public Dialog {
    Q_OBJECT

public:
    AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
              const QString &cancelButtonTitle, const QStringList &otherButtonTitles);
    ~AlertView() override;

    // Shows the alert; answers it for further use while it is on screen.
    static AlertView *show(std::unique_ptr<AlertView> alert);
    static AlertView *show(const QString &title, const QString &message, AlertViewDelegate *delegate,
                           const QString &cancelButtonTitle, const QStringList &otherButtonTitles = {});

    const QString &message() const { return message_; }
    // Custom content shown under the title and message: the alert takes it over and shows it at
    // its own height, as wide as the panel (which widens for it, as far as the window allows).
    void setContentView(std::unique_ptr<QWidget> view);
    QWidget *contentView() const { return content_.get(); }
    AlertViewDelegate *delegate() const { return delegate_.get(); }
    int firstOtherButtonIndex() const;

    // clickButtonAtIndex tells the delegate and closes the alert; dismissWithClickedButtonIndex
    // closes it without telling the delegate.

protected:
    DialogOverlay *makeOverlay(QWidget *host, std::vector<DialogOverlay::Button> buttons) override;
    DialogHook::Kind kind() const override { return DialogHook::Kind::Alert; }
    void describe(DialogHook::Record &record) const override;
    void tellClicked(int index) override;

private:
    QString message_;
    DelegatePointer<AlertViewDelegate> delegate_;
    QPointer<QWidget> content_;
};

} // namespace ui
