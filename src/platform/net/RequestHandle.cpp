#include "net/RequestHandle.h"

namespace net {

struct RequestHandle::State {
    std::function<void()> cancel;
};

RequestHandle::RequestHandle(std::function<void()> cancel)
    : state_(std::make_shared<State>(State{std::move(cancel)}))
{
}

void RequestHandle::cancel() const
{
    if (!state_ || !state_->cancel)
        return;
    // Taken out first so that a cancel that ends up cancelling this handle again stops there.
    const std::function<void()> cancel = std::move(state_->cancel);
    state_->cancel = nullptr;
    cancel();
}

} // namespace net
