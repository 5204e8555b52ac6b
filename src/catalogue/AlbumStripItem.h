#pragma once

#include "ui/Image.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

// One entry of an album strip: its texts, cover and colours, and what a click on it does: the
// action, sent to the target with the object. The target is held weakly, so a screen that owns
// a strip full of items aimed at itself is not kept alive by them.
class AlbumStripItem {
public:
    using Action = std::function<void(QObject *target, const QVariant &object)>;

    // An item with the defaults: white background, black and gray title colours, bold 18 pt.
    static std::shared_ptr<AlbumStripItem> item();
    AlbumStripItem();
    virtual ~AlbumStripItem();
    AlbumStripItem(const AlbumStripItem &) = default;
    AlbumStripItem &operator=(const AlbumStripItem &) = default;

    QString title;
    QString artist;
    ui::Image defaultBackgroundImage;
    ui::Image selectedBackgroundImage;
    QColor backgroundColor;
    QUrl imageURL;
    QColor defaultTitleColor;
    QColor selectedTitleColor;
    QFont titleFont;
    QPointer<QObject> target;
    Action action;
    QVariant object;

    void setTarget(QObject *receiver, Action sent, const QVariant &argument);
    // A member function of the target that takes the object.
    template <typename Target>
    void setTarget(Target *receiver, void (Target::*method)(const QVariant &), const QVariant &argument)
    {
        setTarget(
            receiver, [method](QObject *to, const QVariant &value) { (static_cast<Target *>(to)->*method)(value); },
            argument);
    }

    // Sends the action to the target with the object when both are there; answers whether it did.
    bool sendAction() const;
};
