#pragma once

#include "ui/Image.h"

#include <QObject>
#include <QString>

namespace ui {

class ViewController;

// What a tab shows for a screen: a title, an image and a badge (none while the badge text is
// empty). Every screen has one, made on first use and owned by the screen.
class TabBarItem : public QObject {
    Q_OBJECT

public:
    explicit TabBarItem(QObject *parent = nullptr);
    TabBarItem(const QString &title, const Image &image, int tag, QObject *parent = nullptr);
    ~TabBarItem() override;

    // The screen's own item.
    static TabBarItem *of(ViewController *screen);

    QString title() const { return title_; }
    void setTitle(const QString &title);
    Image image() const { return image_; }
    void setImage(const Image &image);
    QString badgeValue() const { return badgeValue_; }
    void setBadgeValue(const QString &badge);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

signals:
    void changed();

private:
    QString title_;
    Image image_;
    QString badgeValue_;
    int tag_ = 0;
};

} // namespace ui
