/*
 * Holds the state of one navigation-bar button and uses the changed signal to tell the bar when
 * anything it draws changes. A system item takes its style and its text from its kind, and a
 * custom view shows no text. The action is kept as a single signal connection, so setting a new
 * action replaces the old one. trigger emits only while the item is enabled.
 */
#include "ui/BarButtonItem.h"

#include <QWidget>

namespace ui {

BarButtonItem::BarButtonItem(QWidget *customView, QObject *parent)
    : QObject(parent)
    , customView_(customView)
{
}

BarButtonItem::BarButtonItem(const QString &title, Style style, QObject *parent)
    : QObject(parent)
    , title_(title)
    , style_(style)
{
}

// Only the Done kind is drawn in the Done style, which the bar shows in bold; every other kind is
// Plain.
BarButtonItem::BarButtonItem(SystemItem systemItem, QObject *parent)
    : QObject(parent)
    , style_(systemItem == SystemItem::Done ? Style::Done : Style::Plain)
    , systemItem_(systemItem)
{
}

BarButtonItem::~BarButtonItem()
{
    // The QPointer is null if the custom view was already destroyed elsewhere, and deleting null
    // does nothing.
    delete customView_;
}

QWidget *BarButtonItem::customView() const
{
    return customView_;
}

QString BarButtonItem::title() const
{
    return title_;
}

void BarButtonItem::setTitle(const QString &title)
{
    if (title_ == title)
        return;
    title_ = title;
    emit changed();
}

BarButtonItem::Style BarButtonItem::style() const
{
    return style_;
}

std::optional<BarButtonItem::SystemItem> BarButtonItem::systemItem() const
{
    return systemItem_;
}

QString BarButtonItem::displayedTitle() const
{
    // A custom view draws itself, so the bar gets no text for it.
    if (customView_)
        return {};
    if (!systemItem_)
        return title_;
    switch (*systemItem_) {
    case SystemItem::Done:
        return tr("Done");
    case SystemItem::Cancel:
        return tr("Cancel");
    case SystemItem::Edit:
        return tr("Edit");
    case SystemItem::Save:
        return tr("Save");
    // Add and Action are drawn as glyphs and carry no text.
    case SystemItem::Add:
    case SystemItem::Action:
        break;
    }
    return {};
}

bool BarButtonItem::isEnabled() const
{
    return enabled_;
}

void BarButtonItem::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // The custom view handles its own touches, so it is disabled directly as well as through the
    // changed signal.
    if (customView_)
        customView_->setEnabled(enabled);
    emit changed();
}

QColor BarButtonItem::tintColor() const
{
    return tintColor_;
}

void BarButtonItem::setTintColor(const QColor &color)
{
    if (tintColor_ == color)
        return;
    tintColor_ = color;
    emit changed();
}

void BarButtonItem::setAction(QObject *target, Action action)
{
    // Disconnecting first keeps at most one action connected. For an empty connection, disconnect
    // returns false and changes nothing.
    disconnect(action_);
    // Without a target the item itself is the context, so the action lives as long as the item
    // does. An empty action leaves no connection at all.
    action_ = action ? connect(this, &BarButtonItem::triggered, target ? target : this, std::move(action))
                     : QMetaObject::Connection();
}

void BarButtonItem::trigger()
{
    // A disabled item ignores taps.
    if (!enabled_)
        return;
    emit triggered();
}

} // namespace ui
