#pragma once

#include <functional>
#include <memory>

class QColor;
class QObject;

namespace ui {
class Button;
}

// A square custom button of size points at (x, y) whose picture is the embossed glyph in the fill
// colour, and the same glyph in black while a finger is down on it. The action runs when a touch
// ends inside the button, as long as the target lives (without a target, as long as the button). The caller adds the button to a view.
std::unique_ptr<ui::Button> makeSocialGlyphButton(int index, int x, int y, double size, QObject *target,
                                                  std::function<void()> action, const QColor &fill, int style);
