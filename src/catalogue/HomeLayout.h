#pragma once

#include <QRect>
#include <QSize>

// Where the home page's pieces go for a view of a given size, on the phone and on the pad. The
// strips, their separators and the line follow the view's width; the phone's slider keeps its
// width and stands in the middle of a wider view.
struct HomeLayout {
    QSize contentSize;
    QRect label;
    QRect separator;
    QRect slider;
    QRect firstStrip;
    QRect roundedStrip;
    QRect line;
    QRect secondStrip;
    int albumSeparatorHeight = 2;
    int roundedSeparatorHeight = 5;
    QPoint bannerOrigin;

    static HomeLayout phone(const QSize &view);
    static HomeLayout pad(const QSize &view);
    // The scroll view: the whole view but the banner's height at the foot.
    static QRect scrollView(const QSize &view);
};
