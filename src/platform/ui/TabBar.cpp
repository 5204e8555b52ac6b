/*
 * Paints a row of equal-width tabs, each with an icon, a title and an optional badge. A left click
 * on a tab is reported through tabTapped, but the bar does not change its selection itself.
 * Colours come from the bar's own settings, then the shared appearance(), then SystemColors. Icons
 * are drawn as templates: only their alpha shape is kept, filled with the tint when selected or a
 * grey otherwise.
 */
#include "ui/TabBar.h"

#include "graphics/DarkColor.h"
#include "ui/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui {

namespace {

constexpr int iconSide = 30;
constexpr int iconTop = 4;
const QColor unselectedColor(146, 146, 146);
const QColor badgeColor(255, 59, 48);

QFont pixelFont(int pixels, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Tab images are drawn as templates: their shape, filled with the tab's colour.
QImage tinted(const QImage &image, const QColor &color)
{
    // SourceIn keeps the colour only where the image has alpha, so the result is the icon's
    // silhouette in that colour.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

} // namespace

TabBar::TabBar(QWidget *parent) : QWidget(parent)
{
    resize(320, standardHeight);
}

TabBar::~TabBar() = default;

TabBarAppearance &TabBar::appearance()
{
    // One object is shared by every TabBar. A change to it shows, at the next repaint, on bars
    // that have no colours of their own.
    static TabBarAppearance defaults;
    return defaults;
}

void TabBar::setTabs(const QList<Tab> &tabs)
{
    // Tab compares title, image and badge, so an unchanged list causes no repaint.
    if (tabs == tabs_)
        return;
    tabs_ = tabs;
    update();
}

void TabBar::setSelectedIndex(int index)
{
    selected_ = index;
    update();
}

void TabBar::setBarTintColor(const QColor &color)
{
    barTint_ = color;
    update();
}

void TabBar::setTintColor(const QColor &color)
{
    tint_ = color;
    update();
}

QColor TabBar::drawnBarColor() const
{
    if (barTint_.isValid())
        return barTint_;
    if (appearance().barTintColor.isValid())
        return appearance().barTintColor;
    return SystemColors::defaultBar();
}

QColor TabBar::drawnTintColor() const
{
    if (tint_.isValid())
        return tint_;
    if (appearance().tintColor.isValid())
        return appearance().tintColor;
    return SystemColors::tint();
}

QRect TabBar::tabRect(int index) const
{
    if (index < 0 || index >= tabs_.size())
        return {};
    const int count = static_cast<int>(tabs_.size());
    // Both edges come from the same formula, so neighbouring tabs meet without gaps. A bar 320
    // wide with 3 tabs gives 0–106, 106–213 and 213–320.
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    return QRect(left, 0, right - left, height());
}

QSize TabBar::sizeHint() const
{
    return QSize(320, standardHeight);
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor bar = drawnBarColor();
    painter.fillRect(rect(), bar);
    // A hairline one device pixel thick along the top: dark on a dark bar, grey on a light one.
    painter.fillRect(QRectF(0, 0, width(), 1.0 / devicePixelRatioF()),
                     graphics::isDarkColor(bar) ? SystemColors::blackBarHairline() : SystemColors::defaultBarHairline());
    for (int index = 0; index < tabs_.size(); ++index)
        paintTab(painter, index);
}

void TabBar::paintTab(QPainter &painter, int index) const
{
    const Tab &tab = tabs_[index];
    const QRect area = tabRect(index);
    const bool darkBar = graphics::isDarkColor(drawnBarColor());
    // Unselected tabs use a mid grey on a dark bar and unselectedColor otherwise. A selected index
    // of -1 highlights no tab.
    const QColor color = index == selected_ ? drawnTintColor() : (darkBar ? QColor(128, 128, 128) : unselectedColor);
    const QRect icon(area.center().x() - iconSide / 2, iconTop, iconSide, iconSide);
    if (!tab.image.isNull()) {
        const QImage shape = tinted(tab.image, color);
        // The icon is fitted into 30×30 by its device-independent size, keeping its aspect ratio,
        // and centred there.
        const QSizeF size = shape.deviceIndependentSize().scaled(icon.size(), Qt::KeepAspectRatio);
        const QRectF target(icon.center().x() - size.width() / 2 + 0.5, icon.center().y() - size.height() / 2 + 0.5,
                            size.width(), size.height());
        painter.drawImage(target, shape);
    }
    painter.setPen(color);
    painter.setFont(pixelFont(10));
    // The title sits in a 13-pixel band at the bottom and is elided when it is wider than the tab.
    const QRect titleArea(area.left() + 2, area.bottom() - 14, area.width() - 4, 13);
    painter.drawText(titleArea, Qt::AlignHCenter | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(tab.title, Qt::ElideRight, titleArea.width()));

    if (tab.badgeValue.isEmpty())
        return;
    const QFont badgeFont = pixelFont(13);
    const int textWidth = QFontMetrics(badgeFont).horizontalAdvance(tab.badgeValue);
    const int badgeHeight = 18;
    // The badge is at least as wide as it is tall, so short text gives a circle and longer text a
    // pill. It starts 6 pixels left of the icon's right edge.
    const int badgeWidth = std::max(badgeHeight, textWidth + 10);
    const QRectF badge(icon.right() - 6, 2, badgeWidth, badgeHeight);
    QPainterPath pill;
    pill.addRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.fillPath(pill, badgeColor);
    painter.setPen(Qt::white);
    painter.setFont(badgeFont);
    painter.drawText(badge, Qt::AlignCenter, tab.badgeValue);
}

void TabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The first tab that contains the release point gets the signal; a release outside every tab
    // does nothing.
    for (int index = 0; index < tabs_.size(); ++index) {
        if (tabRect(index).contains(event->position().toPoint())) {
            emit tabTapped(index);
            return;
        }
    }
}

} // namespace ui
