#include "engine/reactive/SubscriptionBag.h"

#include <utility>

namespace engine {

namespace {

// Ends a batch already taken out of its bag, so disposals that add to the bag, clear it
// again or destroy it never touch the vector being walked.
void DisposeAll(std::vector<Subscription>& subscriptions) noexcept {
    for (Subscription& subscription : subscriptions) subscription.Dispose();
}

}  // namespace

SubscriptionBag::~SubscriptionBag() { Clear(); }

SubscriptionBag& SubscriptionBag::operator=(SubscriptionBag&& other) noexcept {
    if (this != &other) {
        std::vector<Subscription> previous = std::exchange(_subscriptions, std::move(other._subscriptions));
        other._subscriptions.clear();
        DisposeAll(previous);
    }
    return *this;
}

void SubscriptionBag::Add(Subscription subscription) { _subscriptions.push_back(std::move(subscription)); }

void SubscriptionBag::Clear() noexcept {
    std::vector<Subscription> taken = std::exchange(_subscriptions, {});
    DisposeAll(taken);
    // Nothing of `this` is touched from here on: a disposal may have destroyed the bag.
}

}  // namespace engine
