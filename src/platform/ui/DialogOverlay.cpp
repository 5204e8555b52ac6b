#include "ui/DialogOverlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVariantAnimation>

#include <utility>

namespace ui {

namespace {

constexpr int appearMs = 220;
constexpr int disappearMs = 160;
constexpr qreal dimAlpha = 0.4;

} // namespace

DialogOverlay::DialogOverlay(QWidget *host, std::vector<Button> buttons)
    : QWidget(host), buttons_(std::move(buttons)), standalone_(host == nullptr)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    if (standalone_) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(360, 260);
    } else {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
}

DialogOverlay::~DialogOverlay() = default;

QWidget *DialogOverlay::hostFor(QWidget *view)
{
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

void DialogOverlay::present()
{
    if (standalone_) {
        // A window just big enough for the panel, centred on the screen.
        layoutPanel(QSize(width(), 4000));
        resize(width(), static_cast<int>(panel_.height()) + 40);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    layoutPanel(size());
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
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animateTo(0.0, disappearMs);
}

void DialogOverlay::animateTo(qreal target, int durationMs)
{
    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
    }
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(appearance_);
    animation_->setEndValue(target);
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(target > appearance_ ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        appearance_ = value.toReal();
        update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this, target] {
        appearance_ = target;
        update();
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
    const bool outside = std::exchange(pressedOutside_, false) && !panel_.contains(event->position());
    update();
    if (released >= 0 && released == pressed)
        emit buttonClicked(released);
    else if (outside)
        emit dismissRequested();
}

void DialogOverlay::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        emit dismissRequested();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The first button that is not the cancel button, as the default action.
        for (size_t i = 0; i < buttons_.size(); ++i) {
            if (buttons_[i].role != Role::Cancel) {
                emit buttonClicked(static_cast<int>(i));
                return;
            }
        }
        emit dismissRequested();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

bool DialogOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
