/*
 * Builds fixed home-page rectangles from the view size, with separate phone and pad sets; only the
 * widths and the banner's position depend on the view.
 */
#include "catalogue/HomeLayout.h"

namespace {
constexpr int bannerHeight = 50;
constexpr int phoneSliderWidth = 330;
} // namespace

HomeLayout HomeLayout::phone(const QSize &view)
{
    const int w = view.width();
    HomeLayout layout;
    layout.contentSize = QSize(320, 600);
    layout.label = QRect(10, 144, 160, 20);
    layout.separator = QRect(0, 310, qMax(320, w), 2);
    // A view narrower than the 330-point slider pins it at x 0. At width 390 the slider starts at
    // x 30.
    layout.slider = QRect(qMax(0, (w - phoneSliderWidth) / 2), 0, phoneSliderWidth, 140);
    layout.firstStrip = QRect(0, 170, w, 125);
    layout.roundedStrip = QRect(0, 295, w, 127);
    layout.line = QRect(10, 302, qMax(320, w), 1);
    layout.secondStrip = QRect(0, 390, w, 125);
    // The banner sits its own height plus 60 above the bottom, so a 568-high view puts it at y
    // 458.
    layout.bannerOrigin = QPoint(0, view.height() - bannerHeight - 60);
    return layout;
}

HomeLayout HomeLayout::pad(const QSize &view)
{
    const int w = view.width();
    HomeLayout layout;
    layout.contentSize = QSize(320, 1200);
    layout.label = QRect(10, 144, 160, 20);
    layout.separator = QRect(0, 310, qMax(320, w), 2);
    layout.slider = QRect(0, 0, w, 240);
    layout.firstStrip = QRect(0, 270, w, 175);
    layout.roundedStrip = QRect(0, 455, w, 154);
    layout.line = QRect(10, 402, w, 1);
    layout.secondStrip = QRect(0, 590, w, 175);
    layout.bannerOrigin = QPoint(0, view.height() - bannerHeight - 60);
    return layout;
}

QRect HomeLayout::scrollView(const QSize &view)
{
    // A view shorter than the banner gives a zero-height scroll view.
    return QRect(0, 0, view.width(), qMax(0, view.height() - bannerHeight));
}
