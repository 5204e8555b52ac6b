#pragma once

#include "ui/Image.h"

#include <QColor>
#include <QWidget>

namespace ui {

// Shows one image in its frame: stretched to fill it, or scaled keeping its proportions to fill it
// (cropping what overflows) or to fit inside it, over an optional background colour.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFill, ScaleAspectFit };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const Image &image, QWidget *parent = nullptr);

    Image image() const;
    void setImage(const Image &image);
    ContentMode contentMode() const;
    void setContentMode(ContentMode mode);
    // Invalid (the default) is clear.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    // Where the image lands in a frame of this size (it may reach beyond the frame when filling).
    static QRectF imageRect(const QSizeF &imageSize, const QRectF &frame, ContentMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Image image_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    QColor backgroundColor_;
};

} // namespace ui
