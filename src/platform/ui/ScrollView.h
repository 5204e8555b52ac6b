#pragma once

#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <QSize>

class QScrollBar;
class QTimer;
class QVariantAnimation;

namespace ui {

// A view that scrolls a content view of its own: subviews take literal frames in the content
// view, the content size sets how far it scrolls, and (as on the phone) subviews outside the
// content size still show where the view is larger than it. The scroll bars lie over the content
// instead of narrowing it and show while the pointer is over the view or it scrolls; the wheel,
// the bars and the arrow and page keys scroll it.
class ScrollView : public QScrollArea {
    Q_OBJECT
public:
    enum class IndicatorStyle { Default, Black, White };

    explicit ScrollView(QWidget *parent = nullptr);
    ~ScrollView() override;

    // Where subviews go.
    QWidget *contentView() const;
    // Reparents the widget into the content view and shows it, keeping its geometry.
    void addSubview(QWidget *widget);

    QSize contentSize() const;
    void setContentSize(const QSize &size);
    QPoint contentOffset() const;
    void setContentOffset(const QPoint &offset, bool animated = false);
    // Scrolls the least that shows the rectangle (of the content view), or as much of it as fits.
    void scrollRectToVisible(const QRect &rect, bool animated);

    // Invalid (the default) is clear.
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);
    IndicatorStyle indicatorStyle() const;
    void setIndicatorStyle(IndicatorStyle style);
    bool scrollsToTop() const;
    void setScrollsToTop(bool scrolls);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void relayoutContent();
    void placeOverlayBars();
    void styleOverlayBars();
    // Shows the bars that have something to scroll; they hide again a moment after the pointer
    // has left and the scrolling has stopped.
    void flashOverlayBars();
    void hideOverlayBars();

    QWidget *content_;
    QSize contentSize_;
    QColor backgroundColor_;
    IndicatorStyle indicatorStyle_ = IndicatorStyle::Default;
    bool scrollsToTop_ = true;
    QScrollBar *horizontalOverlay_;
    QScrollBar *verticalOverlay_;
    QPointer<QVariantAnimation> animation_;
    QTimer *hideBarsTimer_;
};

} // namespace ui
