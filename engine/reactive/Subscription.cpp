#include "engine/reactive/Subscription.h"

#include <utility>

#include "engine/reactive/SubscriptionBag.h"

namespace engine {

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Take the new link first: ending the old one may run code that looks at this handle.
        std::shared_ptr<Link> previous = std::exchange(_link, std::move(other._link));
        if (previous) previous->Dispose();
    }
    return *this;
}

void Subscription::Dispose() noexcept {
    // Detach before ending, so a disposal that re-enters this handle finds it already empty.
    if (std::shared_ptr<Link> link = std::exchange(_link, nullptr)) link->Dispose();
}

void Subscription::AddTo(SubscriptionBag& bag) { bag.Add(std::move(*this)); }

}  // namespace engine
