/*
 * Keeps the newest records in a deque, dropping the oldest. A record counts as open while its
 * dialog still exists and is visible, and pressButton searches from the newest end.
 */
#include "ui/DialogHook.h"

#include "ui/Dialog.h"

#include <algorithm>

namespace ui {

namespace {

// At most 100 records; the 101st shown pushes out the oldest.
constexpr size_t keptRecords = 100;

} // namespace

DialogHook &DialogHook::instance()
{
    static DialogHook hook;
    return hook;
}

std::optional<DialogHook::Record> DialogHook::last() const
{
    if (records_.empty())
        return std::nullopt;
    return records_.back();
}

bool DialogHook::isOpen(const Record &record) const
{
    if (!record.dialog)
        return false;
    // Anything behind the pointer that is not a Dialog counts as closed.
    const auto *dialog = qobject_cast<const Dialog *>(record.dialog.data());
    return dialog && dialog->isVisible();
}

int DialogHook::openCount() const
{
    return static_cast<int>(
        std::count_if(records_.begin(), records_.end(), [this](const Record &r) { return isOpen(r); }));
}

bool DialogHook::pressButton(int buttonIndex)
{
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        // Only the newest open dialog is tried; if its press fails, older ones are not.
        if (isOpen(*it))
            return it->press && it->press(buttonIndex);
    }
    return false;
}

void DialogHook::clear()
{
    records_.clear();
}

void DialogHook::recordShown(Record record)
{
    records_.push_back(std::move(record));
    while (records_.size() > keptRecords)
        records_.pop_front();
}

} // namespace ui
