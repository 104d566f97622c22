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

SubscriptionBag::~SubscriptionBag() {
    if (_destroyedWhileClearing != nullptr) *_destroyedWhileClearing = true;
    Clear();
}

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
    if (_subscriptions.empty()) return;
    std::vector<Subscription> taken = std::exchange(_subscriptions, {});
    bool destroyed = false;
    bool* const outer = std::exchange(_destroyedWhileClearing, &destroyed);
    DisposeAll(taken);
    if (destroyed) {
        // A disposal destroyed the bag: nothing of `this` may be touched; a Clear further
        // out must not touch it either.
        if (outer != nullptr) *outer = true;
        return;
    }
    _destroyedWhileClearing = outer;
    // The storage goes back to the bag (unless disposals filled it again), so a bag cleared
    // and refilled every round keeps its capacity.
    if (_subscriptions.empty()) {
        taken.clear();
        _subscriptions.swap(taken);
    }
}

}  // namespace engine
