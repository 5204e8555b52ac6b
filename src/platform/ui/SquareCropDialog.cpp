/*
 * Lets the user pick a square region of a picture, held in crop_ in the picture's own pixels. The
 * picture is drawn fitted into the space above the hint and buttons, and scale() converts between
 * that drawing and image pixels. Dragging, the arrow keys, the wheel and +/- all end in
 * setCropRect, which clamps the square's size and keeps it inside the picture before repainting.
 */
#include "ui/SquareCropDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace ui {

namespace {

constexpr int margin = 12;
// This height is reserved below the picture for the hint and buttons, which the layout's stretch
// pushes to the bottom.
constexpr int buttonsHeight = 96; // the hint and the buttons

} // namespace

SquareCropDialog::SquareCropDialog(const QImage &image, QWidget *parent)
    : QDialog(parent)
    , image_(image)
    , crop_(centredSquare(image.size()))
{
    setWindowTitle(tr("Choose the square"));
    setMinimumSize(280, 280 + buttonsHeight);
    resize(420, 420 + buttonsHeight);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto *hint = new QLabel(tr("Drag or use the arrow keys to move the square; scroll or press +/- to resize it."), this);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    layout->addWidget(hint);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Choose"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void SquareCropDialog::setCropRect(const QRect &rect)
{
    const int limit = qMin(image_.width(), image_.height());
    // The side is bounded by the picture's shorter edge and kept at least 16 where the picture
    // allows it. A non-square rect uses its shorter side. For a 400×300 picture, a request 500
    // wide becomes 300, and x is then held between 0 and 100.
    const int side = qBound(qMin(16, limit), qMin(rect.width(), rect.height()), limit);
    const int x = qBound(0, rect.x(), image_.width() - side);
    const int y = qBound(0, rect.y(), image_.height() - side);
    crop_ = QRect(x, y, side, side);
    update();
}

// The largest centred square: 400×300 gives (50, 0, 300, 300).
QRect SquareCropDialog::centredSquare(const QSize &size)
{
    const int side = qMin(size.width(), size.height());
    return {(size.width() - side) / 2, (size.height() - side) / 2, side, side};
}

QImage SquareCropDialog::croppedImage() const
{
    return image_.copy(crop_);
}

QRectF SquareCropDialog::pictureArea() const
{
    // The space left after the margins and buttonsHeight. A window too small for any of it gives
    // an empty area, and nothing is drawn.
    const QRectF room(margin, margin, width() - 2 * margin, height() - 2 * margin - buttonsHeight);
    if (image_.isNull() || room.width() <= 0 || room.height() <= 0)
        return {};
    // The picture is scaled to fit that space, keeping its aspect ratio, and centred in it.
    const QSizeF fitted = QSizeF(image_.size()).scaled(room.size(), Qt::KeepAspectRatio);
    return {room.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted};
}

qreal SquareCropDialog::scale() const
{
    const QRectF area = pictureArea();
    // One factor serves both axes because the aspect ratio is kept. It falls back to 1.0 when
    // nothing can be drawn, so it is never zero.
    return image_.width() > 0 && area.width() > 0 ? area.width() / image_.width() : 1.0;
}

void SquareCropDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QRectF area = pictureArea();
    if (area.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, image_);
    const qreal factor = scale();
    // Carries crop_ from image pixels into widget coordinates.
    const QRectF frame(area.topLeft() + QPointF(crop_.x(), crop_.y()) * factor, QSizeF(crop_.size()) * factor);
    QPainterPath outside;
    outside.addRect(area);
    // With the path's default odd-even fill, the inner rectangle becomes a hole, so only the
    // picture outside the square is darkened.
    outside.addRect(frame);
    painter.fillPath(outside, QColor(0, 0, 0, 140));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(frame);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter.drawRect(frame.adjusted(-3, -3, 3, 3));
    }
}

void SquareCropDialog::mousePressEvent(QMouseEvent *event)
{
    // Records the press point and the square as it was then; moves are measured from both.
    dragStart_ = event->position();
    cropAtDragStart_ = crop_;
}

void SquareCropDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Dividing by the scale turns widget pixels into picture pixels. Translating the square from
    // the press, not the current one, keeps rounding from adding up over many moves.
    const QPointF moved = (event->position() - dragStart_) / scale();
    setCropRect(cropAtDragStart_.translated(moved.toPoint()));
}

void SquareCropDialog::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units. Scrolling up shrinks the square by a twentieth of the shorter
    // edge per notch, which is 15 pixels for 400×300.
    const int steps = event->angleDelta().y() / 120;
    resizeBy(-steps * qMax(1, qMin(image_.width(), image_.height()) / 20));
}

void SquareCropDialog::keyPressEvent(QKeyEvent *event)
{
    // A fortieth of the shorter edge, at least 1: 7 for a 400×300 picture. +/- change the side by
    // twice this, so the square grows by one step on each side.
    const int step = qMax(1, qMin(image_.width(), image_.height()) / 40);
    switch (event->key()) {
    case Qt::Key_Left: moveBy({-step, 0}); break;
    case Qt::Key_Right: moveBy({step, 0}); break;
    case Qt::Key_Up: moveBy({0, -step}); break;
    case Qt::Key_Down: moveBy({0, step}); break;
    case Qt::Key_Plus:
    // = is accepted as well, since + needs Shift on many keyboards.
    case Qt::Key_Equal: resizeBy(step * 2); break;
    case Qt::Key_Minus: resizeBy(-step * 2); break;
    // Other keys, among them Enter and Escape, go on to QDialog, which accepts or rejects.
    default: QDialog::keyPressEvent(event); return;
    }
}

void SquareCropDialog::moveBy(const QPoint &pixels)
{
    setCropRect(crop_.translated(pixels));
}

// Grows or shrinks the square about its centre.
void SquareCropDialog::resizeBy(int pixels)
{
    // setCropRect clamps the result, so a square growing near an edge is pushed back inside and no
    // longer keeps its centre.
    const int side = crop_.width() + pixels;
    const QPoint centre = crop_.center();
    setCropRect(QRect(centre.x() - side / 2, centre.y() - side / 2, side, side));
}

} // namespace ui
