/*
 * Builds the overlay's buttons from the titles with roles chosen by the cancel and destructive
 * indexes, connects its clicks and dismiss requests, and records the dialog with DialogHook. Every
 * click goes through clickButtonAtIndex, which tells the subclass and then closes. close tells
 * willDismiss, fades or drops the overlay and emits dismissed, checking through a QPointer after
 * each subclass call whether the dialog still exists.
 */
#include "ui/Dialog.h"

#include <QCoreApplication>

namespace ui {

Dialog::Dialog(QString title, QStringList buttonTitles, int cancelIndex, int destructiveIndex)
    : title_(std::move(title)), buttonTitles_(std::move(buttonTitles)), cancelIndex_(cancelIndex),
      destructiveIndex_(destructiveIndex)
{
}

Dialog::~Dialog()
{
    if (overlay_)
        overlay_->deleteLater();
}

void Dialog::keep(Dialog *dialog, QWidget *view)
{
    // Kept by the application object until a button closes it.
    dialog->setParent(QCoreApplication::instance());
    dialog->present(view);
}

void Dialog::describe(DialogHook::Record &) const {}

void Dialog::tellWillDismiss(int) {}

void Dialog::present(QWidget *view)
{
    // Presenting twice shows a single overlay.
    if (visible_)
        return;
    visible_ = true;
    std::vector<DialogOverlay::Button> buttons;
    for (int i = 0; i < buttonTitles_.size(); ++i) {
        auto role = DialogOverlay::Role::Normal;
        // When cancel and destructive name the same index, Cancel wins.
        if (i == cancelIndex_)
            role = DialogOverlay::Role::Cancel;
        else if (i == destructiveIndex_)
            role = DialogOverlay::Role::Destructive;
        buttons.push_back({buttonTitles_[i], role, {}});
    }
    overlay_ = makeOverlay(DialogOverlay::hostFor(view), std::move(buttons));
    connect(overlay_, &DialogOverlay::buttonClicked, this, &Dialog::clickButtonAtIndex);
    connect(overlay_, &DialogOverlay::dismissRequested, this, [this] {
        // A dismiss request counts as a click on the cancel button; with no cancel button it is
        // ignored.
        if (cancelIndex_ >= 0)
            clickButtonAtIndex(cancelIndex_);
    });
    overlay_->present();

    DialogHook::Record record;
    record.kind = kind();
    record.title = title_;
    record.buttonTitles = buttonTitles_;
    record.cancelButtonIndex = cancelIndex_;
    record.destructiveButtonIndex = destructiveIndex_;
    record.tag = tag_;
    record.dialog = this;
    // The press holds only a weak pointer, so pressing a button of a deleted dialog answers false.
    record.press = [self = QPointer<Dialog>(this)](int index) { return self && self->clickButtonAtIndex(index); };
    describe(record);
    DialogHook::instance().recordShown(std::move(record));
}

bool Dialog::clickButtonAtIndex(int index)
{
    // With 3 buttons, index 3 or -1 answers false.
    if (!visible_ || index < 0 || index >= numberOfButtons())
        return false;
    const QPointer<Dialog> self(this);
    tellClicked(index);
    // The delegate may have deleted the dialog in tellClicked; then closing is skipped, though the
    // call still answers true.
    if (self)
        close(index, true);
    return true;
}

void Dialog::dismissWithClickedButtonIndex(int index, bool animated)
{
    close(index, animated);
}

void Dialog::close(int index, bool animated)
{
    if (!visible_)
        return;
    // visible_ is cleared before willDismiss, so a close or click re-entered from the delegate
    // does nothing.
    visible_ = false;
    const QPointer<Dialog> self(this);
    tellWillDismiss(index);
    if (!self)
        return;
    if (overlay_) {
        if (animated) {
            overlay_->dismiss();
        } else {
            overlay_->hide();
            // Without animation the overlay goes at once; with it, the overlay deletes itself when
            // its fade ends.
            overlay_->deleteLater();
        }
        overlay_ = nullptr;
    }
    emit dismissed(index);
    // Only a dialog kept by the application object is deleted here; one owned elsewhere stays.
    if (parent() == QCoreApplication::instance())
        deleteLater();
}

} // namespace ui
