#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace ui {

// The process-wide record of the alerts and action sheets shown, newest last. Tests read what was
// shown and press a button by index, which reaches the dialog's delegate exactly as a click does.
class DialogHook {
public:
    enum class Kind { Alert, ActionSheet };

    struct Record {
        Kind kind = Kind::Alert;
        QString title;
        QString message;
        QStringList buttonTitles;
        int cancelButtonIndex = -1;
        int destructiveButtonIndex = -1;
        qint64 tag = 0;
        QPointer<QObject> dialog;         // null once the dialog is gone
        std::function<bool(int)> press;   // what a click on the button with that index does
    };

    static DialogHook &instance();

    const std::deque<Record> &records() const { return records_; }
    std::optional<Record> last() const;
    // Dialogs still on screen.
    int openCount() const;
    // Presses a button of the newest dialog still on screen; false when none is open or the index
    // names no button.
    bool pressButton(int buttonIndex);
    void clear();

    // Called by the dialogs when they are shown. Only the newest records are kept.
    void recordShown(Record record);

private:
    DialogHook() = default;
    bool isOpen(const Record &record) const;

    std::deque<Record> records_;
};

} // namespace ui
