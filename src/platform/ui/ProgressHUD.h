#pragma once

#include <QWidget>

class QVariantAnimation;

namespace ui {

// A spinning wheel on a dark rounded square, centred over a view while its content loads. It
// covers the view (so the view takes no clicks meanwhile) and follows its size; hiding it deletes it.
class ProgressHUD : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 80;

    // Shows a new overlay over the view and answers it; the view owns it.
    static ProgressHUD *showHUDAddedTo(QWidget *view, bool animated);
    // Hides and deletes the overlays over the view; answers whether there was one.
    static bool hideHUDForView(QWidget *view, bool animated);

    qreal angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ProgressHUD(QWidget *view);

    QVariantAnimation *spin_;
    qreal angle_ = 0;
};

} // namespace ui
