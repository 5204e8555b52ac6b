#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>

namespace ui {

// A cell's built-in picture at the start of the row. The cell draws it scaled to fit the row, and
// repaints on changed.
class TableViewCellImageView : public QObject {
    Q_OBJECT
public:
    explicit TableViewCellImageView(QObject *parent = nullptr);

    const QImage &image() const { return image_; }
    void setImage(const QImage &image);
    bool hasImage() const { return !image_.isNull(); }
    // The picture fitted into a square of the given side (never enlarged), kept until the image or the
    // side changes.
    const QPixmap &pixmapForSide(int side, qreal devicePixelRatio) const;

signals:
    void changed();

private:
    QImage image_;
    mutable QPixmap scaled_;
    mutable int scaledSide_ = -1;
    mutable qreal scaledRatio_ = 0;
};

} // namespace ui
