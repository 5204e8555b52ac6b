/*
 * Draws a button that stores its image, background image, title and title colour separately for
 * each control state. state() combines Qt's enabled and down flags with a selected flag into one
 * state, and lookup picks each value for that state: first its own, then Selected for a held
 * selected button, then Normal. paintEvent draws in layers: background colour, background image,
 * border, then image and title side by side, then the touch glow and the focus ring. A state
 * without its own value reuses another and marks the state by fading or, for a held custom
 * button's images, darkening. System-type buttons draw every image as a template in the tint
 * colour.
 */
#include "ui/Button.h"

#include "ui/Font.h"
#include "ui/SystemColors.h"

#include <QFontMetrics>
#include <QtMath>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ui {

namespace {

// Opacity for anything a system button shows while held down that has no Highlighted value of its
// own.
constexpr qreal systemHighlightOpacity = 0.25;
constexpr qreal disabledOpacity = 0.4;
// Alpha fraction of the black laid over a highlighted image: 0.35 gives qRound(89.25) = 89 of 255.
constexpr qreal highlightDarkening = 0.35;

// The image's shape filled with one colour: how template images take a tint.
QImage tinted(const QImage &image, const QColor &color)
{
    // Converted to a premultiplied format QPainter can paint into. SourceIn keeps each pixel's
    // alpha and replaces its colour, so transparent areas stay clear and the shape fills solid.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), result.size()), color);
    return result;
}

QImage darkened(const QImage &image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceAtop draws the black only over existing pixels, so transparent areas are not darkened.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRect(QPoint(0, 0), result.size()), QColor(0, 0, 0, qRound(255 * highlightDarkening)));
    return result;
}

// The image shrunk, keeping its proportions, so that it fits the available size.
QSizeF fitted(QSizeF size, const QSizeF &available)
{
    // Never enlarges: a 40×20 image in a 30×30 button becomes 30×15, while a 10×10 image stays
    // 10×10.
    if (size.width() > available.width() || size.height() > available.height())
        size.scale(available, Qt::KeepAspectRatio);
    return size;
}

} // namespace

Button::Button(Type type, QWidget *parent)
    : QAbstractButton(parent)
    , type_(type)
    , titleFont_(Font::systemFont(15))
{
    // The button takes no focus by default. The Return and Enter handling applies only if a caller
    // grants focus.
    setFocusPolicy(Qt::NoFocus);
    // Qt's pressed and clicked are relayed to touchDown and touchUpInside.
    connect(this, &QAbstractButton::pressed, this, &Button::touchDown);
    connect(this, &QAbstractButton::clicked, this, &Button::touchUpInside);
}

Button::Type Button::buttonType() const
{
    return type_;
}

void Button::setImage(const Image &image, ControlState state)
{
    // New images and titles can change sizeHint, so the geometry is refreshed; title colours and
    // tints only repaint.
    images_.insert(state, image);
    updateGeometry();
    update();
}

Image Button::image(ControlState state) const
{
    return images_.value(state);
}

void Button::setBackgroundImage(const Image &image, ControlState state)
{
    backgroundImages_.insert(state, image);
    updateGeometry();
    update();
}

Image Button::backgroundImage(ControlState state) const
{
    return backgroundImages_.value(state);
}

void Button::setTitle(const QString &title, ControlState state)
{
    titles_.insert(state, title);
    updateGeometry();
    update();
}

QString Button::title(ControlState state) const
{
    return titles_.value(state);
}

void Button::setTitleColor(const QColor &color, ControlState state)
{
    titleColors_.insert(state, color);
    update();
}

QColor Button::titleColor(ControlState state) const
{
    return titleColors_.value(state);
}

ControlState Button::state() const
{
    // Order matters: disabled wins over pressed, and pressed wins over selected, so a selected
    // button being held reads as Highlighted.
    if (!isEnabled())
        return ControlState::Disabled;
    if (isDown())
        return ControlState::Highlighted;
    if (selected_)
        return ControlState::Selected;
    return ControlState::Normal;
}

template <typename Value>
Value Button::lookup(const QMap<ControlState, Value> &values) const
{
    const ControlState current = state();
    // For example, a selected button held down, with titles only for Normal and Selected, shows
    // the Selected title; with no Selected entry it shows the Normal one. If there is no Normal
    // entry either, QMap::value gives a default-constructed value.
    if (values.contains(current))
        return values.value(current);
    if (current == ControlState::Highlighted && selected_ && values.contains(ControlState::Selected))
        return values.value(ControlState::Selected);
    return values.value(ControlState::Normal);
}

Image Button::currentImage() const
{
    return lookup(images_);
}

Image Button::currentBackgroundImage() const
{
    return lookup(backgroundImages_);
}

QString Button::currentTitle() const
{
    return lookup(titles_);
}

QColor Button::currentTitleColor() const
{
    const QColor color = lookup(titleColors_);
    if (color.isValid())
        return color;
    // With no colour for the state or for Normal, system buttons use the tint and custom buttons
    // use white.
    return type_ == Type::System ? effectiveTint() : QColor(Qt::white);
}

QFont Button::titleFont() const
{
    return titleFont_;
}

void Button::setTitleFont(const QFont &font)
{
    titleFont_ = font;
    updateGeometry();
    update();
}

QColor Button::tintColor() const
{
    return tintColor_;
}

void Button::setTintColor(const QColor &color)
{
    tintColor_ = color;
    update();
}

QColor Button::effectiveTint() const
{
    // An invalid own tint means the system tint.
    return tintColor_.isValid() ? tintColor_ : SystemColors::tint();
}

bool Button::isSelected() const
{
    return selected_;
}

void Button::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

Qt::Alignment Button::contentHorizontalAlignment() const
{
    return contentAlignment_;
}

void Button::setContentHorizontalAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped. paintEvent checks only AlignLeft and AlignRight, and any other
    // alignment centres the content.
    contentAlignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

bool Button::showsTouchWhenHighlighted() const
{
    return showsTouch_;
}

void Button::setShowsTouchWhenHighlighted(bool shows)
{
    // No repaint is needed, since the setting matters only on the next press.
    showsTouch_ = shows;
}

QSize Button::sizeHint() const
{
    // Measured from Normal values only, so a state with a longer title may be elided when shown.
    const Image background = backgroundImage(ControlState::Normal);
    QSizeF content = image(ControlState::Normal).size();
    const QString text = title(ControlState::Normal);
    if (!text.isEmpty()) {
        // The fractional width the title is drawn at, so a button given this size never shortens it.
        const QFontMetricsF metrics(titleFont_);
        content.setWidth(content.width() + metrics.horizontalAdvance(text));
        content.setHeight(qMax(content.height(), metrics.height()));
    }
    // The background image sets a minimum size. For example, a 20×20 image with a title 60.3 wide
    // and 18 high gives 81×20, or 100×44 in front of a 100×44 background. The final 1×1 minimum
    // keeps an empty button from having no size.
    const QSizeF size = content.expandedTo(background.size());
    return QSize(qCeil(size.width()), qCeil(size.height())).expandedTo(QSize(1, 1));
}

QImage Button::renderedImage(const Image &image, bool hasOwnStateValue) const
{
    // System buttons always draw as tinted templates and are never darkened; their highlight shows
    // by fading instead.
    if (type_ == Type::System)
        return tinted(image.image(), effectiveTint());
    // A custom button is darkened only while held, and only when the image came from a fallback
    // rather than a Highlighted entry.
    if (state() == ControlState::Highlighted && !hasOwnStateValue)
        return darkened(image.image());
    return image.image();
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlState current = state();
    // Fading applies to any disabled button, and to a highlighted button only of the system type.
    // A highlighted custom button darkens its images instead.
    const bool fadedForState = (current == ControlState::Disabled)
        || (type_ == Type::System && current == ControlState::Highlighted);
    // When fadedForState is false this value goes unused, because each opacity below applies it
    // only together with that flag.
    const qreal stateOpacity = current == ControlState::Disabled ? disabledOpacity : systemHighlightOpacity;

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    if (backgroundColor_.isValid())
        painter.fillPath(shape, backgroundColor_);
    const Image background = currentBackgroundImage();
    if (!background.isNull()) {
        painter.save();
        // Clipping is done only for rounded corners; the background colour fill above already
        // follows the rounded shape.
        if (cornerRadius_ > 0)
            painter.setClipPath(shape);
        painter.setOpacity(fadedForState && !backgroundImages_.contains(current) ? stateOpacity : 1.0);
        painter.drawImage(QRectF(rect()), renderedImage(background, backgroundImages_.contains(current)));
        painter.restore();
    }
    if (borderWidth_ > 0 && borderColor_.isValid()) {
        // The pen is centred on its path, so insetting by half the width keeps the whole stroke
        // inside the widget.
        const qreal inset = borderWidth_ / 2;
        painter.setPen(QPen(borderColor_, borderWidth_));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius_, cornerRadius_);
    }

    const Image picture = currentImage();
    const QString text = currentTitle();
    const QFontMetricsF metrics(titleFont_);
    // The picture is fitted to the whole button, not to the space left after the title.
    const QSizeF pictureSize = picture.isNull() ? QSizeF() : fitted(picture.size(), size());
    // The text gets whatever width the picture leaves. For example, a 100-wide button, a 30-wide
    // picture and a 90-point advance give 70, and the text is elided in the middle.
    const qreal textWidth = text.isEmpty() ? 0 : qMin(metrics.horizontalAdvance(text), width() - pictureSize.width());
    const qreal contentWidth = pictureSize.width() + textWidth;
    // Content is centred by default. For example, content 100 wide in a 160-wide button starts at
    // x = 30, at 0 for left alignment, or at 60 for right alignment.
    qreal x = (width() - contentWidth) / 2;
    if (contentAlignment_ & Qt::AlignLeft)
        x = 0;
    else if (contentAlignment_ & Qt::AlignRight)
        x = width() - contentWidth;

    if (!picture.isNull()) {
        // Each element fades on its own, depending on whether it has an entry for the current
        // state.
        painter.setOpacity(fadedForState && !images_.contains(current) ? stateOpacity : 1.0);
        const QRectF target(QPointF(x, (height() - pictureSize.height()) / 2), pictureSize);
        painter.drawImage(target, renderedImage(picture, images_.contains(current)));
    }
    if (!text.isEmpty()) {
        // The title's fade depends on whether titleColors_ has an entry for the state, not
        // titles_.
        painter.setOpacity(fadedForState && !titleColors_.contains(current) ? stateOpacity : 1.0);
        painter.setFont(titleFont_);
        painter.setPen(currentTitleColor());
        const QRectF textRect(x + pictureSize.width(), 0, textWidth, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(text, Qt::ElideMiddle, textWidth));
    }

    // While held, a soft white glow of radius 20 is drawn at the centre, at full opacity, over
    // everything else.
    if (showsTouch_ && current == ControlState::Highlighted) {
        painter.setOpacity(1.0);
        const QPointF centre = QRectF(rect()).center();
        const qreal radius = 20;
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0, QColor(255, 255, 255, 200));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius, radius);
    }
    // The ring shows with keyboard focus, or whenever showsFocusRing forces it.
    if (hasFocus() || showsFocusRing_) {
        painter.setOpacity(1.0);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius_, cornerRadius_);
    }
}

void Button::keyPressEvent(QKeyEvent *event)
{
    // click() runs the full press and click sequence, so touchDown and touchUpInside fire as they
    // would for a mouse click.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool Button::showsFocusRing() const
{
    return showsFocusRing_;
}

void Button::setShowsFocusRing(bool shows)
{
    showsFocusRing_ = shows;
    update();
}

QColor Button::backgroundColor() const
{
    return backgroundColor_;
}

void Button::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    update();
}

qreal Button::borderWidth() const
{
    return borderWidth_;
}

QColor Button::borderColor() const
{
    return borderColor_;
}

void Button::setBorder(qreal width, const QColor &color)
{
    // A border is drawn only while its width is positive and its colour is valid.
    borderWidth_ = width;
    borderColor_ = color;
    update();
}

qreal Button::cornerRadius() const
{
    return cornerRadius_;
}

void Button::setCornerRadius(qreal radius)
{
    cornerRadius_ = radius;
    update();
}

} // namespace ui
