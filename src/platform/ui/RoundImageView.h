#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace ui {

// A picture cut to a circle (aspect-fill: the picture covers the circle and is cropped, never
// stretched) with a border ring, as profile pictures are shown.
class RoundImageView : public QWidget {
    Q_OBJECT
public:
    explicit RoundImageView(QWidget *parent = nullptr);

    const QImage &image() const { return image_; }
    void setImage(const QImage &image);
    void setBorder(const QColor &color, qreal width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage image_;
    QColor borderColor_ = Qt::white;
    qreal borderWidth_ = 0;
};

} // namespace ui
