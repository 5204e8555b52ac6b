/*
 * Draws a dim cover over the host window, or its own frameless window when there is none, under a
 * panel of buttons that subclasses lay out and paint, turning mouse clicks and keys into
 * buttonClicked and dismissRequested. present lays out, picks the default button, remembers who
 * had the keyboard, installs an application-wide event filter and fades in. dismiss removes the
 * filter, gives the keyboard back and fades out, after which the overlay hides and deletes itself.
 * appearance_ runs from 0 to 1 and drives both the dim and the panel's opacity.
 */
#include "ui/DialogOverlay.h"

#include "ui/KeyboardFocus.h"
#include "ui/WrappedText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace ui {

namespace {

constexpr int appearMs = 220;
constexpr int disappearMs = 160;
// At full appearance the dim alpha is 0.4 of 255, about 102.
constexpr qreal dimAlpha = 0.4;

bool isDialogKey(const QKeyEvent &event)
{
    // Keys with Ctrl, Alt or Meta are not the dialog's, so the window's shortcuts for them still
    // work.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

} // namespace

DialogOverlay::DialogOverlay(QWidget *host, std::vector<Button> buttons)
    : QWidget(host), buttons_(std::move(buttons)), standalone_(host == nullptr)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Without a host the overlay is a translucent frameless window, 360 by 260 until present fits
    // it to the panel.
    if (standalone_) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(360, 260);
    } else {
        // With a host it covers the host's whole rect and follows its resizes through this filter.
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
}

DialogOverlay::~DialogOverlay()
{
    // Removed here as well, for an overlay deleted without dismiss having run.
    qApp->removeEventFilter(this);
}

int DialogOverlay::defaultButton() const
{
    // The first Normal button is the default, else the first Cancel, else button 0; [Destructive,
    // Cancel] gives 1, and no buttons gives -1.
    for (const Role role : {Role::Normal, Role::Cancel})
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].role == role)
                return static_cast<int>(i);
    return buttons_.empty() ? -1 : 0;
}

QWidget *DialogOverlay::hostFor(QWidget *view)
{
    // A given view puts the dialog over its window; else the active window; else the first visible
    // plain top-level window; else null, which makes the overlay standalone.
    if (view)
        return view->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && (type == Qt::Window || type == Qt::Widget))
            return widget;
    }
    return nullptr;
}

bool DialogOverlay::isShowingIn(const QWidget &window)
{
    const QList<DialogOverlay *> overlays = window.findChildren<DialogOverlay *>();
    // An overlay fading out no longer counts as showing.
    return std::any_of(overlays.cbegin(), overlays.cend(),
                       [](const DialogOverlay *overlay) { return overlay->isVisible() && !overlay->dismissing_; });
}

void DialogOverlay::present()
{
    if (standalone_) {
        // A window just big enough for the panel, centred on the screen.
        layoutPanel(QSize(width(), 4000));
        resize(width(), static_cast<int>(panel_.height()) + 40);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // Laid out again at the final size.
    layoutPanel(size());
    focused_ = defaultButton();
    focusBefore_ = QApplication::focusWidget();
    // A dialog opened from another one's button gives the keyboard back to what the first had.
    if (const auto *older = qobject_cast<DialogOverlay *>(focusBefore_.data()))
        focusBefore_ = older->focusBefore_;
    // Keys go to the newest dialog first: filters run newest first and this one stops them.
    qApp->installEventFilter(this);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    animateTo(1.0, appearMs);
}

void DialogOverlay::dismiss()
{
    if (dismissing_)
        return;
    dismissing_ = true;
    // The filter goes first, so during the fade keys reach the window or an older dialog.
    qApp->removeEventFilter(this);
    // Clicks during the fade pass through to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    returnFocus();
    animateTo(0.0, disappearMs);
}

void DialogOverlay::returnFocus()
{
    // Focus that went on elsewhere meanwhile (to a newer dialog, say) stays there.
    if (!hasFocus() || standalone_)
        return;
    // The remembered widget takes the keyboard only if it is still visible in this same window.
    if (focusBefore_ && focusBefore_ != this && focusBefore_->isVisible() && focusBefore_->window() == window()) {
        focusBefore_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // What had the keyboard went away with the button's action (a new page came): the page in
    // front takes it with its list, else with its first control.
    QWidget &covered = *window();
    if (!keyboardFocus::focusFirstTable(covered)) {
        if (QWidget *first = keyboardFocus::firstField(covered); first && first != this)
            first->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
    }
}

void DialogOverlay::animateTo(qreal target, int durationMs)
{
    // A replaced animation starts from appearance_ where it stopped, so a dismiss mid-appear fades
    // from the partial value.
    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
    }
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(appearance_);
    animation_->setEndValue(target);
    animation_->setDuration(durationMs);
    // Ease-out when appearing, ease-in when disappearing.
    animation_->setEasingCurve(target > appearance_ ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        appearance_ = value.toReal();
        update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this, target] {
        appearance_ = target;
        update();
        // Only the dismiss fade ends in hiding and deletion.
        if (dismissing_) {
            hide();
            deleteLater();
        }
    });
    animation_->start();
}

void DialogOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!standalone_)
        painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(255 * dimAlpha * appearance_)));
    // The panel reaches full opacity early: 1.4 times appearance hits 1 at about 0.71.
    painter.setOpacity(std::min(1.0, appearance_ * 1.4));
    paintPanel(painter);
}

void DialogOverlay::resizeEvent(QResizeEvent *)
{
    layoutPanel(size());
}

int DialogOverlay::buttonAt(const QPointF &point) const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].rect.contains(point))
            return static_cast<int>(i);
    return -1;
}

void DialogOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = buttonAt(event->position());
    // A press outside the panel and on no button may become a dismissal on release.
    pressedOutside_ = pressed_ < 0 && !panel_.contains(event->position());
    update();
}

void DialogOverlay::mouseMoveEvent(QMouseEvent *event)
{
    const int over = buttonAt(event->position());
    if (over != hovered_) {
        hovered_ = over;
        update();
    }
}

void DialogOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int released = buttonAt(event->position());
    const int pressed = std::exchange(pressed_, -1);
    // Dismissal needs both press and release outside the panel, so a drag out of the panel does
    // not close it.
    const bool outside = std::exchange(pressedOutside_, false) && !panel_.contains(event->position());
    update();
    // A click needs press and release on the same button; releasing on another button clicks
    // nothing.
    if (released >= 0 && released == pressed)
        emit buttonClicked(released);
    else if (outside)
        emit dismissRequested();
}

void DialogOverlay::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(*event))
        QWidget::keyPressEvent(event);
}

bool DialogOverlay::focusNextPrevChild(bool next)
{
    // Tab walks the buttons and never leaves the dialog for the window behind it.
    moveFocus(next ? 1 : -1);
    // Answering true keeps Qt from moving the focus itself.
    return true;
}

void DialogOverlay::moveFocus(int step)
{
    const int count = static_cast<int>(buttons_.size());
    if (count == 0)
        return;
    // Wraps both ways: with 3 buttons and focus on 0, step -1 gives (0 - 1 + 3) % 3 = 2; a focus
    // of -1 counts as 0 first.
    focused_ = ((focused_ < 0 ? 0 : focused_) + step + count) % count;
    update();
}

bool DialogOverlay::handleKey(const QKeyEvent &event)
{
    if (!isDialogKey(event))
        return false;
    switch (event.key()) {
    case Qt::Key_Escape:
        emit dismissRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The ring starts on the default button, so Enter alone takes the default.
        if (const int index = focused_ >= 0 ? focused_ : defaultButton(); index >= 0)
            emit buttonClicked(index);
        return true;
    case Qt::Key_Space:
        // Space needs a focused button, while Enter falls back to the default.
        if (focused_ >= 0)
            emit buttonClicked(focused_);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Down:
    case Qt::Key_Right:
        moveFocus(1);
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Left:
        moveFocus(-1);
        return true;
    default:
        return false;
    }
}

bool DialogOverlay::isKeyOfThisDialog(QObject *receiver) const
{
    // Only keys aimed at widgets in this overlay's window are taken, and none once dismissing.
    if (dismissing_ || !isVisible() || !receiver->isWidgetType())
        return false;
    return static_cast<QWidget *>(receiver)->window() == window();
}

bool DialogOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // Only the host's resizes matter; the application-wide filter sees every object's.
        if (watched == parentWidget())
            setGeometry(parentWidget()->rect());
        break;
    case QEvent::ShortcutOverride:
        // A shortcut of the window behind must not take the dialog's keys.
        if (isKeyOfThisDialog(watched) && isDialogKey(*static_cast<QKeyEvent *>(event))) {
            // Accepting ShortcutOverride makes the key arrive as a KeyPress instead of firing a
            // shortcut.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        // Handled keys are consumed before the focused widget sees them; others go on as usual.
        if (isKeyOfThisDialog(watched) && handleKey(*static_cast<QKeyEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QColor DialogOverlay::buttonShade(int index) const
{
    // A pressed button's shade wins over hover.
    if (index == pressed_)
        return {0, 0, 0, 30};
    if (index == hovered_)
        return {0, 0, 0, 12};
    // An invalid colour means no shade.
    return {};
}

QList<DialogOverlay::Text> DialogOverlay::texts() const
{
    QList<Text> texts = panelTexts();
    const qreal inset = buttonTitleInset();
    for (const Button &button : buttons_) {
        // Each title is inset on both sides and centred vertically in its button, as
        // paintButtonTitle draws it.
        const qreal width = button.rect.width() - 2 * inset;
        const qreal height = WrappedText(button.title, button.font, width).height();
        texts.append({button.title, button.font,
                      QRectF(button.rect.left() + inset, button.rect.center().y() - height / 2, width, height)});
    }
    return texts;
}

qreal DialogOverlay::buttonHeightFor(const QString &title, const QFont &font, qreal width, qreal lowest) const
{
    const qreal margin = 10;
    // A wrapped title 20 pixels tall gets 40 with the margins, unless `lowest` is more.
    return std::max(lowest, WrappedText(title, font, width - 2 * buttonTitleInset()).height() + 2 * margin);
}

bool DialogOverlay::fitsOnOneLine(const QString &title, const QFont &font, qreal width) const
{
    return WrappedText::singleLineWidth(title, font) <= width - 2 * buttonTitleInset();
}

void DialogOverlay::paintButtonTitle(QPainter &painter, int index, qreal ringRadius) const
{
    const Button &button = buttons_.at(static_cast<size_t>(index));
    const qreal inset = buttonTitleInset();
    const WrappedText title(button.title, button.font, button.rect.width() - 2 * inset);
    painter.setFont(button.font);
    title.draw(painter, QPointF(button.rect.left() + inset, button.rect.center().y() - title.height() / 2));
    if (index == focused_)
        paintFocusRing(painter, button.rect, ringRadius);
}

QFont DialogOverlay::pixelFont(int pixels, bool bold)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void DialogOverlay::paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    QPen pen(tintColor(), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The ring is drawn 3 pixels inside the button's rect.
    painter.drawRoundedRect(rect.adjusted(3, 3, -3, -3), radius, radius);
    painter.restore();
}

} // namespace ui
