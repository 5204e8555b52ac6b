#pragma once

#include <QImage>
#include <QPixmap>

#include <functional>

namespace ui {

// A cell's built-in picture at the start of the row. The cell draws it scaled to fit the row.
class TableViewCellImageView {
public:
    explicit TableViewCellImageView(std::function<void()> changed);

    const QImage &image() const { return image_; }
    void setImage(const QImage &image);
    bool hasImage() const { return !image_.isNull(); }
    // The picture fitted into a square of the given side (never enlarged), kept until the image or the
    // side changes.
    const QPixmap &pixmapForSide(int side, qreal devicePixelRatio) const;

private:
    QImage image_;
    std::function<void()> changed_;
    mutable QPixmap scaled_;
    mutable int scaledSide_ = -1;
    mutable qreal scaledRatio_ = 0;
};

} // namespace ui
