#include "shell/SocialGlyphButton.h"

#include "shell/SocialGlyphRenderer.h"
#include "ui/Button.h"
#include "ui/Image.h"

#include <QColor>
#include <QRect>

#include <cmath>

std::unique_ptr<ui::Button> makeSocialGlyphButton(int index, int x, int y, double size, QObject *target,
                                                  std::function<void()> action, const QColor &fill, int style)
{
    auto button = std::make_unique<ui::Button>(ui::Button::Type::Custom);
    const int side = static_cast<int>(std::lround(size));
    button->setGeometry(QRect(x, y, side, side));
    QObject *const context = target ? target : button.get();
    QObject::connect(button.get(), &ui::Button::touchUpInside, context, std::move(action));

    // The black rendering is the highlight; with an image of its own for that state the button
    // shows it as it is instead of darkening the normal one.
    const auto glyph = static_cast<unsigned>(index);
    button->setBackgroundImage(ui::Image(renderSocialGlyph(glyph, size, fill, style)), ui::ControlState::Normal);
    button->setBackgroundImage(ui::Image(renderSocialGlyph(glyph, size, Qt::black, style)),
                               ui::ControlState::Highlighted);
    return button;
}
