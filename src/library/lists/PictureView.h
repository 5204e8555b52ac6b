#pragma once

#include <QImage>
#include <QWidget>

// A picture that fills its frame, cropped around its centre where the proportions differ; a
// margin of the frame is kept clear. Nothing is drawn while it has no image.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    const QImage &image() const { return image_; }
    void setImage(const QImage &image);
    int margin() const { return margin_; }
    void setMargin(int margin);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage image_;
    int margin_ = 0;
};
