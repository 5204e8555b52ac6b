#pragma once

class QWidget;

namespace ui::keyboardFocus {

// Whether the widget takes typed text (a line or text field that can be edited).
bool isTextField(const QWidget &widget);

// The first control of the view (itself or one inside it) that Tab reaches, or null.
QWidget *firstField(QWidget &view);

// Gives the focus to the first table of the view, so the arrow keys move in it at once, unless a
// text field comes before it; answers whether it did.
bool focusFirstTable(QWidget &view);

// Whether the focus is on the widget or inside it.
bool isInside(const QWidget *focus, const QWidget &widget);

} // namespace ui::keyboardFocus
