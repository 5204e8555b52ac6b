#pragma once

#include "ui/TabBarAppearance.h"

#include <QImage>
#include <QList>
#include <QWidget>

namespace ui {

// The drawn row of tabs at the bottom of a tab bar controller, 49 points high: each tab's image
// and title, the selected one in the tint colour, and a red badge where a tab has one.
class TabBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int standardHeight = 49;

    struct Tab {
        QString title;
        QImage image;
        QString badgeValue;
        bool operator==(const Tab &other) const = default;
    };

    explicit TabBar(QWidget *parent = nullptr);
    ~TabBar() override;

    static TabBarAppearance &appearance();

    QList<Tab> tabs() const { return tabs_; }
    void setTabs(const QList<Tab> &tabs);
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);

    // As set; invalid means the appearance's colour, then the stock one.
    QColor barTintColor() const { return barTint_; }
    void setBarTintColor(const QColor &color);
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor &color);
    // What gets drawn.
    QColor drawnBarColor() const;
    QColor drawnTintColor() const;

    QRect tabRect(int index) const;
    QSize sizeHint() const override;

signals:
    void tabTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintTab(QPainter &painter, int index) const;

    QList<Tab> tabs_;
    int selected_ = -1;
    QColor barTint_;
    QColor tint_;
};

} // namespace ui
