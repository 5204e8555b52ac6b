/*
 * Keeps observers in a vector in the order they were added, each with a token, an owner, a name
 * filter and a callback. There is no lock, so every call must come from one thread.
 */
#include "foundation/NotificationCenter.h"

#include <algorithm>

namespace foundation {

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

int NotificationCenter::addObserver(const QObject *owner, const QString &name, Callback callback)
{
    // Tokens start at 1 and only grow, so a removed token is not handed out again.
    const int token = nextToken_++;
    observers_.push_back({token, owner, name, std::move(callback)});
    if (owner)
        QObject::connect(owner, &QObject::destroyed, [this, token] { removeObserver(token); });
    return token;
}

void NotificationCenter::removeObserver(int token)
{
    std::erase_if(observers_, [token](const Observer &o) { return o.token == token; });
}

void NotificationCenter::removeObservers(const QObject *owner)
{
    std::erase_if(observers_, [owner](const Observer &o) { return o.owner == owner; });
}

void NotificationCenter::post(const QString &name, const QObject *sender, const QVariantMap &userInfo)
{
    const Notification notification{name, sender, userInfo};
    // Observers may add or remove observers while being called: walk a snapshot of the tokens.
    std::vector<int> tokens;
    for (const Observer &o : observers_)
        if (o.name.isEmpty() || o.name == name)
            tokens.push_back(o.token);
    for (int token : tokens) {
        const auto it = std::find_if(observers_.begin(), observers_.end(),
                                     [token](const Observer &o) { return o.token == token; });
        if (it == observers_.end())
            continue;
        // The callback is copied, so it stays valid even if it removes itself and the vector
        // erases its entry.
        const Callback callback = it->callback;
        callback(notification);
    }
}

int NotificationCenter::observerCount() const
{
    return static_cast<int>(observers_.size());
}

} // namespace foundation
