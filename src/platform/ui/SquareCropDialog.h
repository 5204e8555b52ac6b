#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>

namespace ui {

// Shows a picture with a square frame over it, the largest centred square to begin with. The frame
// is moved by dragging or with the arrow keys and resized with the wheel or +/-; Enter takes the
// square, Escape gives up.
class SquareCropDialog : public QDialog {
    Q_OBJECT
public:
    SquareCropDialog(const QImage &image, QWidget *parent = nullptr);

    // The square in the picture's own pixels.
    QRect cropRect() const { return crop_; }
    void setCropRect(const QRect &rect);
    QImage croppedImage() const;
    // The largest centred square of a picture of that size.
    static QRect centredSquare(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF pictureArea() const;
    qreal scale() const;
    void moveBy(const QPoint &pixels);
    void resizeBy(int pixels);

    QImage image_;
    QRect crop_;
    QPointF dragStart_;
    QRect cropAtDragStart_;
};

} // namespace ui
