#include "ui/DialogHook.h"

#include "ui/ActionSheet.h"
#include "ui/AlertView.h"

#include <algorithm>

namespace ui {

namespace {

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
    if (const auto *alert = qobject_cast<const AlertView *>(record.dialog.data()))
        return alert->isVisible();
    if (const auto *sheet = qobject_cast<const ActionSheet *>(record.dialog.data()))
        return sheet->isVisible();
    return false;
}

int DialogHook::openCount() const
{
    return static_cast<int>(
        std::count_if(records_.begin(), records_.end(), [this](const Record &r) { return isOpen(r); }));
}

bool DialogHook::pressButton(int buttonIndex)
{
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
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
