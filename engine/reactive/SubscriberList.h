#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/reactive/Subscription.h"

namespace engine {

/// The delivery core shared by signals, observable values and collections: an ordered list
/// of callbacks that can be added to and removed from at any time, also from inside a
/// delivery.
///
/// Rules it keeps: delivery is synchronous and in subscription order; a callback added
/// during a delivery does not get that delivery (it gets later and nested ones); one removed
/// before its turn is not called; a removed callback is destroyed only once no delivery is
/// running, so a callback may end its own subscription. An exception from a callback
/// passes to the deliverer and leaves the list fully usable. Delivering allocates nothing.
///
/// The owner holds the list in a shared_ptr and keeps a copy alive while delivering, so a
/// callback may even destroy the owner; subscriptions only hold weak references to it.
class SubscriberList {
public:
    /// One subscriber's callback; TypedSlot adds the callback of a payload type.
    struct Slot {
        virtual ~Slot() = default;
        std::uint64_t id = 0;  ///< unique within its list, growing with subscription order
        bool alive = true;     ///< false once removed; its turn is skipped from then on
    };

    /// A slot whose callback takes a `const T&`.
    template <typename T>
    struct TypedSlot final : Slot {
        /// Wraps `onValue`.
        explicit TypedSlot(std::function<void(const T&)> onValue) : callback(std::move(onValue)) {}
        std::function<void(const T&)> callback;  ///< what a delivery calls
    };

    /// An empty, open list.
    SubscriberList() = default;
    /// Destroys the callbacks still stored.
    ~SubscriberList();
    SubscriberList(const SubscriberList&) = delete;
    SubscriberList& operator=(const SubscriberList&) = delete;

    // --- Subscribing ---------------------------------------------------------------------
    /// Adds `callback` at the end of `list` and returns the handle that removes it; an
    /// empty handle when the list has been closed.
    template <typename T>
    static Subscription Subscribe(const std::shared_ptr<SubscriberList>& list,
                                  std::function<void(const T&)> callback) {
        const std::uint64_t id = list->Add(std::make_unique<TypedSlot<T>>(std::move(callback)));
        return Handle(list, id);
    }
    /// Adds a slot at the end and returns its id; 0 (and the slot dropped) once closed.
    std::uint64_t Add(std::unique_ptr<Slot> slot);
    /// A handle whose disposal removes subscriber `id` from `list`; empty for id 0.
    static Subscription Handle(const std::shared_ptr<SubscriberList>& list, std::uint64_t id);
    /// Removes subscriber `id`; harmless when it is already gone.
    void Remove(std::uint64_t id) noexcept;
    /// Removes every subscriber and refuses new ones: the owning source is going away.
    void Close() noexcept;

    // --- Delivering ----------------------------------------------------------------------
    /// Calls every subscriber present now with `value`, in subscription order. Every
    /// subscriber must have been added as a TypedSlot<T>.
    template <typename T>
    void Deliver(const T& value) {
        DeliveryScope scope(*this);
        const std::size_t count = _slots.size();  // later subscribers wait for the next delivery
        for (std::size_t i = 0; i < count; ++i) {
            Slot* slot = _slots[i].get();  // slots are heap nodes: stable while _slots grows
            if (slot != nullptr && slot->alive) static_cast<TypedSlot<T>*>(slot)->callback(value);
        }
    }
    /// Calls only subscriber `id` with `value` (an observable value greeting a newcomer).
    template <typename T>
    void DeliverTo(std::uint64_t id, const T& value) {
        DeliveryScope scope(*this);
        if (Slot* slot = Find(id); slot != nullptr && slot->alive) static_cast<TypedSlot<T>*>(slot)->callback(value);
    }

    // --- Reading -------------------------------------------------------------------------
    /// Number of subscribers that will be called by the next delivery.
    std::size_t Count() const { return _liveCount; }

private:
    // Marks a delivery in progress; the outermost one to end drops what was removed during it.
    // Being a destructor, it also runs when a callback throws, so nothing stays "delivering".
    class DeliveryScope {
    public:
        explicit DeliveryScope(SubscriberList& list) : _list(list) { ++_list._depth; }
        ~DeliveryScope() {
            if (--_list._depth == 0 && _list._hasRemoved) _list.DropRemoved();
        }
        DeliveryScope(const DeliveryScope&) = delete;
        DeliveryScope& operator=(const DeliveryScope&) = delete;

    private:
        SubscriberList& _list;
    };

    Slot* Find(std::uint64_t id) const noexcept;
    void DropRemoved() noexcept;

    std::vector<std::unique_ptr<Slot>> _slots;  // in subscription order; null only while dropping
    std::uint64_t _nextId = 1;
    std::size_t _liveCount = 0;
    int _depth = 0;           // deliveries (and drops) in progress
    bool _hasRemoved = false; // some slot is marked removed but still stored
    bool _closed = false;
};

}  // namespace engine
