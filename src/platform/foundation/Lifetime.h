#pragma once

#include <memory>

namespace foundation {

// A handle on an object's life that outlives the object, for callbacks that run later and must
// not call into an object that is gone: they keep the weak handle and check it first. Interfaces
// whose objects are called back inherit it, so every implementation has one, QObject or not. A
// copy of an object gets a life of its own.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime &) {}
    Lifetime &operator=(const Lifetime &) { return *this; }
    ~Lifetime() = default;

    std::weak_ptr<const void> lifetime() const { return alive_; }

private:
    std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

// A pointer to an object with a Lifetime that reads as null once the object is gone. Checked on
// the thread that destroys the object (the main thread for delegates).
template <typename Target>
class WeakPointer {
public:
    WeakPointer() = default;
    WeakPointer(Target *target) // NOLINT: a raw pointer converts, as QPointer's does
        : target_(target)
    {
        if (target)
            alive_ = target->lifetime();
    }

    Target *get() const { return alive_.expired() ? nullptr : target_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    Target *target_ = nullptr;
    std::weak_ptr<const void> alive_;
};

} // namespace foundation
