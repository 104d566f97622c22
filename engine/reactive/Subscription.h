#pragma once

#include <memory>

namespace engine {

class SubscriptionBag;

/// Ownership of one subscription: while it lives, its callback keeps receiving values.
/// Disposing it, or destroying it, ends the subscription for good; both are harmless when
/// the source is already gone. Move-only, so exactly one owner decides when it ends.
class [[nodiscard]] Subscription {
public:
    /// What a source keeps per subscription and how it ends one; sources derive from it.
    class Link {
    public:
        virtual ~Link() = default;
        /// Ends the subscription: no value reaches its callback afterwards. Called at most once.
        virtual void Dispose() noexcept = 0;
    };

    // --- Lifetime ------------------------------------------------------------------------
    /// An empty subscription, already ended (what a source that is gone hands out).
    Subscription() = default;
    /// Takes over a source's link; `link` may be null for an empty subscription.
    explicit Subscription(std::shared_ptr<Link> link) : _link(std::move(link)) {}
    /// Ends the subscription (RAII), so a forgotten handle never leaves a dangling callback.
    ~Subscription() { Dispose(); }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    /// Takes over `other`'s subscription, leaving `other` empty.
    Subscription(Subscription&& other) noexcept = default;
    /// Ends the subscription held so far, then takes over `other`'s.
    Subscription& operator=(Subscription&& other) noexcept;

    // --- Ending and handing over ---------------------------------------------------------
    /// Ends the subscription; later calls do nothing.
    void Dispose() noexcept;
    /// True until the subscription is disposed or handed over (empty ones are never active).
    bool IsActive() const { return _link != nullptr; }
    /// Moves the subscription into `bag`, which then decides when it ends.
    void AddTo(SubscriptionBag& bag);

private:
    std::shared_ptr<Link> _link;
};

}  // namespace engine
