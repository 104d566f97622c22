#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/reactive/Subscription.h"

namespace engine {

/// The subscriptions of one owner, ended together: an object adds everything it subscribes
/// to and clears the bag when it is disabled, disposed or destroyed.
class SubscriptionBag {
public:
    /// An empty bag.
    SubscriptionBag() = default;
    /// Ends every subscription still held.
    ~SubscriptionBag();
    SubscriptionBag(const SubscriptionBag&) = delete;
    SubscriptionBag& operator=(const SubscriptionBag&) = delete;
    /// Takes over `other`'s subscriptions, leaving it empty.
    SubscriptionBag(SubscriptionBag&& other) noexcept : _subscriptions(std::move(other._subscriptions)) {
        other._subscriptions.clear();
    }
    /// Ends the subscriptions held so far, then takes over `other`'s.
    SubscriptionBag& operator=(SubscriptionBag&& other) noexcept;

    // --- Contents ------------------------------------------------------------------------
    /// Keeps `subscription` until the next Clear or the bag's destruction.
    void Add(Subscription subscription);
    /// Ends every subscription held, in the order they were added. The bag stays usable:
    /// subscriptions added while it clears (by a callback or a disposal) are kept.
    void Clear() noexcept;
    /// Number of subscriptions held (ended ones included until the next Clear).
    std::size_t Count() const { return _subscriptions.size(); }

private:
    std::vector<Subscription> _subscriptions;
    /// Set while Clear runs: told when a disposal destroys the bag, so that Clear then leaves
    /// it alone instead of handing its storage back.
    bool* _destroyedWhileClearing = nullptr;
};

}  // namespace engine
