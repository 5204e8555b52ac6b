#pragma once

#include <QList>
#include <QKeySequence>

class QKeyEvent;
class QWidget;

namespace ui {

class ViewController;

// The keyboard's ways back, as a desktop user expects them: Escape, Alt+Left and the Back key press
// the back button of the page in front, and so does Backspace while no text field has the focus.
// A presented screen in front with no back button of its own takes them as it chooses (the
// player's Done, say). Where the page in front shows no back button (a top-level page, a page that
// hides it), or the side menu, a dialog or a presented screen with no way back is in front, they do
// nothing.
namespace backKeys {

// The keys that go back only when nothing on the page took them first (Escape closes a dialog, a
// menu or a search field's text before it goes back; Backspace edits text).
bool isBackKeyLeftOver(const QKeyEvent &event);
// The keys that go back wherever the focus is (controls that move with the arrow keys do not see
// Alt+Left).
QList<QKeySequence> backShortcuts();

// Presses the back button of the page in front of the window whose root screen is given: the top
// screen of the innermost navigation controller on the way to the screen in front whose bar shows
// one; else asks the presented screen in front to go back. Answers whether either went back.
bool pressBackButtonInFront(ViewController &root, const QWidget &window);

} // namespace backKeys

} // namespace ui
