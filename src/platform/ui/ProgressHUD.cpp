/*
 * Lays a spinner overlay over a view as the view's child. The constructor sizes it to the view,
 * installs itself as an event filter on the view so it can follow resizes, and starts an endless
 * animation whose value becomes the angle that paintEvent draws. showHUDAddedTo creates and raises
 * one. hideHUDForView finds the direct ProgressHUD children, removes their filters and schedules
 * their deletion.
 */
#include "ui/ProgressHUD.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace ui {

ProgressHUD::ProgressHUD(QWidget *view)
    : QWidget(view)
    , spin_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    // Covers the whole view, so the view's own widgets under it take no clicks.
    setGeometry(view->rect());
    view->installEventFilter(this);
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(900);
    // A loop count of -1 repeats forever, one full turn each 900 ms.
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        angle_ = value.toReal();
        update();
    });
    spin_->start();
}

ProgressHUD *ProgressHUD::showHUDAddedTo(QWidget *view, bool animated)
{
    Q_UNUSED(animated);
    if (!view)
        return nullptr;
    auto *hud = new ProgressHUD(view);
    hud->show();
    hud->raise();
    return hud;
}

bool ProgressHUD::hideHUDForView(QWidget *view, bool animated)
{
    Q_UNUSED(animated);
    if (!view)
        return false;
    // Only direct children are found, so an overlay added to a nested subview is not removed by
    // its ancestor.
    const QList<ProgressHUD *> huds = view->findChildren<ProgressHUD *>(Qt::FindDirectChildrenOnly);
    for (ProgressHUD *hud : huds) {
        view->removeEventFilter(hud);
        hud->hide();
        hud->deleteLater();
    }
    return !huds.isEmpty();
}

void ProgressHUD::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the 80-point square; on a 200x100 widget its corner is at (60, 10).
    const QRectF square(QPointF(width() - side, height() - side) / 2.0, QSizeF(side, side));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 190));
    painter.drawRoundedRect(square, 10, 10);
    const QRectF wheel = square.adjusted(24, 24, -24, -24);
    painter.setPen(QPen(QColor(255, 255, 255, 70), 4));
    painter.drawEllipse(wheel);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree and run counter-clockwise, so a growing negative
    // start turns the quarter-circle arc clockwise.
    painter.drawArc(wheel, int(-angle_ * 16), 90 * 16);
}

bool ProgressHUD::eventFilter(QObject *watched, QEvent *event)
{
    // Only the parent's resizes matter; every event still goes on to the base filter.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
