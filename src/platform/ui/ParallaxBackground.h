#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QAbstractScrollArea;
class QTimer;
class QVariantAnimation;
class QWidget;

namespace ui {

// A background behind the top of a scroll area's content that moves more slowly than the content
// when the content is pulled down past its top: as the rows come down by d, the background goes
// back up by d x factor inside a container that ends where the rows begin.
//
// The phone pulls with a drag; on the desktop the wheel turned up at the top of the content pulls
// it (the rows, header included, come down), and it springs back once the wheel rests. Scrolling
// the content up moves the container with it and never moves the background inside.
//
// One per scroll area, made by the first install and living as long as the area; a later install
// replaces only the background and the numbers. An area that goes must delete its parallax first
// (TableView and ScrollView do), as the parallax filters the area's events and reads the area. Main thread only.
class ParallaxBackground : public QObject {
    Q_OBJECT
public:
    using DragCallback = std::function<void(int distance)>;

    // Installs (or replaces) the background: the window through which it shows at rest is
    // windowHeight high, a pull is held at dragDistanceLimit (0: no limit), and the background
    // goes back up by parallaxFactor of the pull. On a TableView the table header becomes an
    // empty view windowHeight high that takes no clicks, so the rows start below the window.
    static ParallaxBackground *addBackgroundView(QAbstractScrollArea &area, QWidget *background, double windowHeight,
                                                 double dragDistanceLimit, double parallaxFactor);
    // The area's parallax, or null before the first install.
    static ParallaxBackground *of(const QAbstractScrollArea &area);

    QWidget *parallaxBackgroundView() const;
    QWidget *parallaxContainer() const;
    double windowHeight() const;
    double dragDistanceLimit() const;
    double parallaxFactor() const;
    // How far the background is scrolled back up inside its container.
    int containerContentOffset() const;

    // Told the pull distance at every change of the content's vertical offset.
    void setDraggingBlock(DragCallback block);
    // Told the pull distance at a change that happens while the user is not pulling.
    void setFinishDragBlock(DragCallback block);

    // The content's vertical offset: the scroll position, negative while pulled down.
    double contentOffset() const;
    // The offset rule for a new vertical offset y.
    void contentOffsetUpdate(double y);
    // The desktop pull: the content is pulled down by `distance` points while the user pulls.
    void pullTo(double distance, bool dragging);
    bool isDragging() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ParallaxBackground(QAbstractScrollArea &area);
    void install(QWidget *background, double windowHeight, double dragDistanceLimit, double parallaxFactor);
    // The change observer: old and new offset.
    void offsetChanged(double y);
    void placeContainer();
    void springBack();

    QAbstractScrollArea &area_;
    QPointer<QWidget> container_;
    QPointer<QWidget> background_;
    double windowHeight_ = 0;
    double dragDistanceLimit_ = 0;
    double parallaxFactor_ = 0;
    DragCallback draggingBlock_;
    DragCallback finishDragBlock_;
    int containerOffset_ = 0;
    double lastOffset_ = 0;
    double pull_ = 0;
    bool dragging_ = false;
    bool forwardingWheel_ = false;
    QRect viewportAtRest_;
    QTimer *release_;
    QPointer<QVariantAnimation> spring_;
};

} // namespace ui
