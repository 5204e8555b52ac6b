#pragma once

#include <QObject>
#include <QPointer>

namespace ui {

// A non-owning pointer to a delegate or data-source interface. When the object behind the interface
// is also a QObject, the pointer notices its destruction and reads as null afterwards, so a view that
// outlives its controller never calls into freed memory.
template <typename Interface>
class DelegatePointer {
public:
    DelegatePointer() = default;

    void reset(Interface *target)
    {
        target_ = target;
        guarded_ = target ? dynamic_cast<QObject *>(target) : nullptr;
        isGuarded_ = guarded_ != nullptr;
    }

    Interface *get() const
    {
        if (isGuarded_ && guarded_.isNull())
            return nullptr;
        return target_;
    }

    Interface *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    Interface *target_ = nullptr;
    QPointer<QObject> guarded_;
    bool isGuarded_ = false;
};

} // namespace ui
