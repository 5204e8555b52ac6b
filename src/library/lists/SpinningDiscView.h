#pragma once

#include <QImage>
#include <QWidget>

class QVariantAnimation;

// The disc behind an album's cover: it turns slowly (half a radian a second, for 1000 seconds
// after it is made) while it is shown.
class SpinningDiscView : public QWidget {
    Q_OBJECT
public:
    explicit SpinningDiscView(const QImage &disc, QWidget *parent = nullptr);
    ~SpinningDiscView() override;

    // The angle it is drawn at now, in radians.
    qreal rotation() const { return rotation_; }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage disc_;
    qreal rotation_ = 0;
    QVariantAnimation *spin_;
};
