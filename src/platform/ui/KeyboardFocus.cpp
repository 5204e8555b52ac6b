/*
 * Walks a view's share of the window's focus chain to find controls that Tab reaches, so a screen
 * can place its first focus. firstField takes the first such control, focusFirstTable focuses the
 * first table unless an editable text field comes earlier, and isInside tests where the focus
 * sits.
 */
#include "ui/KeyboardFocus.h"

#include "ui/TableView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui::keyboardFocus {

namespace {

bool takesTabFocus(const QWidget &widget, const QWidget &view)
{
    // A control counts only if its policy includes Tab focus, it is enabled, and it would be
    // visible whenever the view is, even before the view itself is shown.
    return (widget.focusPolicy() & Qt::TabFocus) && widget.isEnabled() && widget.isVisibleTo(&view);
}

// The first control of the view (the view itself, or one inside it, in the window's Tab order)
// that the test accepts.
template <typename Accept>
QWidget *firstInTabOrder(QWidget &view, Accept accept)
{
    if (takesTabFocus(view, view) && accept(view))
        return &view;
    // The chain is circular, so the walk ends on coming back to the view; widgets outside the view
    // are skipped without ending it.
    for (QWidget *widget = view.nextInFocusChain(); widget && widget != &view; widget = widget->nextInFocusChain()) {
        if (view.isAncestorOf(widget) && takesTabFocus(*widget, view) && accept(*widget))
            return widget;
    }
    return nullptr;
}

} // namespace

bool isTextField(const QWidget &widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(&widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(&widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(&widget))
        return !plain->isReadOnly();
    return false;
}

QWidget *firstField(QWidget &view)
{
    return firstInTabOrder(view, [](const QWidget &) { return true; });
}

bool focusFirstTable(QWidget &view)
{
    QWidget *found = firstInTabOrder(view, [](const QWidget &widget) {
        return isTextField(widget) || qobject_cast<const TableView *>(&widget) != nullptr;
    });
    // A text field found first wins: nothing gets the focus and the answer is false, as it is when
    // the view has neither a field nor a table.
    if (!found || isTextField(*found))
        return false;
    found->setFocus(Qt::OtherFocusReason);
    return true;
}

bool isInside(const QWidget *focus, const QWidget &widget)
{
    return focus && (focus == &widget || widget.isAncestorOf(focus));
}

} // namespace ui::keyboardFocus
