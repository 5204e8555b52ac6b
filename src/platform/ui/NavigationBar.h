#pragma once

#include "ui/BarStyle.h"
#include "ui/ContainerView.h"
#include "ui/NavigationBarAppearance.h"
#include "ui/TextAttributes.h"

#include <QColor>
#include <QList>
#include <QPointer>

namespace ui {

class BarItemButton;
class NavigationItem;

// The drawn navigation bar, 44 points high unless made taller: the top item's title (or title
// view) in the middle, its left item (or a back button to the item below) and its right item at
// the sides, all in the bar's lowest 44 points, so that a taller bar's upper part is free for the
// views its screen adds. What it
// draws comes from its style, translucency, tints and title attributes, which start from the
// appearance defaults in force when the bar is created.
class NavigationBar : public ContainerView {
    Q_OBJECT
public:
    static constexpr int standardHeight = 44;

    explicit NavigationBar(QWidget *parent = nullptr);
    ~NavigationBar() override;

    // The defaults for bars created from now on.
    static NavigationBarAppearance &appearance();

    BarStyle barStyle() const;
    void setBarStyle(BarStyle style);
    bool isTranslucent() const;
    void setTranslucent(bool translucent);
    // As set; invalid means the style's own colour.
    QColor barTintColor() const;
    void setBarTintColor(const QColor &color);
    // The colour of the bar's buttons; the stock tint unless one was set.
    QColor tintColor() const;
    void setTintColor(const QColor &color);
    TextAttributes titleTextAttributes() const;
    void setTitleTextAttributes(const TextAttributes &attributes);

    // What gets drawn.
    QColor drawnBarColor() const;
    QColor titleColor() const;
    QFont titleFont() const;
    QString displayedTitle() const;

    QList<NavigationItem *> items() const;
    void setItems(const QList<NavigationItem *> &items, bool animated = false);
    void pushNavigationItem(NavigationItem *item, bool animated = false);
    NavigationItem *popNavigationItem(bool animated = false);
    NavigationItem *topItem() const;
    NavigationItem *backItem() const;

    // The back button shows when there is an item below the top one and the top item has no
    // left item and does not hide it. Its tap sends backRequested; while nothing is connected to
    // that, the bar pops its top item itself.
    bool showsBackButton() const;
    QString backButtonTitle() const;
    // Presses the back button as a tap does; answers false, doing nothing, when it does not show.
    bool pressBackButton();

    // The widgets at the sides, for whoever needs to press them: the left item's custom view or
    // drawn button, or the back button; null when nothing shows there.
    QWidget *leftItemWidget() const;
    QWidget *rightItemWidget() const;

    int barHeight() const;
    // At least the standard height.
    void setBarHeight(int height);

    QSize sizeHint() const override;

signals:
    void barHeightChanged(int height);
    // The back button was tapped (see showsBackButton).
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void itemsChanged();
    void relayout();
    QWidget *placeItem(NavigationItem *owner, bool left, BarItemButton *drawn);
    QRectF titleArea() const;

    int itemsTop() const;

    int barHeight_ = standardHeight;
    BarStyle style_ = BarStyle::Default;
    bool translucent_ = true;
    QColor barTintColor_;
    QColor tintColor_;
    TextAttributes titleAttributes_;
    QList<QPointer<NavigationItem>> items_;
    BarItemButton *backButton_;
    BarItemButton *leftButton_;
    BarItemButton *rightButton_;
    QPointer<QWidget> leftWidget_;
    QPointer<QWidget> rightWidget_;
    QPointer<QWidget> titleView_;
};

} // namespace ui
