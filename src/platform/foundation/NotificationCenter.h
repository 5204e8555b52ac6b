#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace foundation {

struct Notification {
    QString name;
    const QObject *sender = nullptr;
    QVariantMap userInfo;
};

// The default notification centre: names posted on the main thread reach the observers of that name
// and the observers of every name, in the order they were added. An observer is tied to an owner
// object and goes away with it, so no callback outlives what it captures.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // An empty name observes every name. Answers a token for removeObserver.
    int addObserver(const QObject *owner, const QString &name, Callback callback);
    void removeObserver(int token);
    void removeObservers(const QObject *owner);
    void post(const QString &name, const QObject *sender = nullptr, const QVariantMap &userInfo = {});
    int observerCount() const;

private:
    struct Observer {
        int token;
        QPointer<const QObject> owner;
        QString name;
        Callback callback;
    };
    std::vector<Observer> observers_;
    int nextToken_ = 1;
};

} // namespace foundation
