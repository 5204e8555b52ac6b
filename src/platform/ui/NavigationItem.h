#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace ui {

class BarButtonItem;

// What a navigation bar shows for one screen: its title (or a title view) and its bar button
// items. The items are not owned (give them an owner, usually the screen); the title view belongs
// to the navigation item, and setting another one deletes the previous.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(QObject *parent = nullptr);
    ~NavigationItem() override;

    QString title() const;
    void setTitle(const QString &title);

    BarButtonItem *leftBarButtonItem() const;
    void setLeftBarButtonItem(BarButtonItem *item, bool animated = false);
    BarButtonItem *rightBarButtonItem() const;
    void setRightBarButtonItem(BarButtonItem *item, bool animated = false);

    QWidget *titleView() const;
    void setTitleView(QWidget *view);

    bool hidesBackButton() const;
    void setHidesBackButton(bool hides, bool animated = false);

signals:
    // Anything the bar draws for this item changed.
    void changed();

private:
    void follow(BarButtonItem *item);
    void forget(BarButtonItem *item);

    QString title_;
    QPointer<BarButtonItem> left_;
    QPointer<BarButtonItem> right_;
    QPointer<QWidget> titleView_;
    bool hidesBackButton_ = false;
};

} // namespace ui
