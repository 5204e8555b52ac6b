#pragma once

#include <functional>
#include <memory>

namespace net {

// Lets the caller stop a request it started. Copies share one request; cancelling twice, or after
// the request has ended, does nothing. A default-constructed handle stops nothing.
class RequestHandle {
public:
    RequestHandle() = default;
    explicit RequestHandle(std::function<void()> cancel);

    void cancel() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace net
