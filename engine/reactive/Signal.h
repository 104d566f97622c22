#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>

#include "engine/reactive/Observable.h"
#include "engine/reactive/SubscriberList.h"
#include "engine/reactive/Subscription.h"
#include "engine/reactive/Unit.h"

namespace engine {

/// An event that objects raise and others subscribe to, carrying a `T` (or nothing, for
/// `Signal<>`, whose subscribers take no argument or a `Unit`).
///
/// Raise calls every subscriber synchronously, in subscription order, and allocates nothing.
/// Subscribing and unsubscribing from inside a delivery is safe (see SubscriberList). An
/// exception from a subscriber passes to the caller of Raise; the signal stays usable.
/// Destroying the signal ends its subscriptions; their handles stay harmless.
template <typename T = Unit>
class Signal {
public:
    /// A signal nobody listens to yet.
    Signal() : _subscribers(std::make_shared<SubscriberList>()) {}
    /// Ends every subscription; a delivery in progress stops before the next subscriber.
    ~Signal() { _subscribers->Close(); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // --- Raising ---------------------------------------------------------------------------
    /// Delivers `value` to every current subscriber.
    void Raise(const T& value) {
        // A subscriber may destroy this signal; the list lives until the delivery is over.
        const std::shared_ptr<SubscriberList> keepAlive = _subscribers;
        keepAlive->Deliver(value);
    }
    /// Raises a payload-less signal.
    void Raise()
        requires std::same_as<T, Unit>
    {
        Raise(Unit{});
    }

    // --- Subscribing -----------------------------------------------------------------------
    /// Calls `callback` on every later Raise until the returned handle ends. The callback
    /// takes `const T&` (or a copy), or nothing.
    template <typename Callback>
    Subscription Subscribe(Callback&& callback) const {
        return SubscriberList::Subscribe<T>(_subscribers,
                                            Observable<T>::ToObserver(std::forward<Callback>(callback)));
    }
    /// This signal as a composable source; it delivers nothing once the signal is gone.
    Observable<T> AsObservable() const {
        return Observable<T>([weak = std::weak_ptr<SubscriberList>(_subscribers)](typename Observable<T>::Observer observer) {
            const std::shared_ptr<SubscriberList> list = weak.lock();
            if (!list) return Subscription{};
            return SubscriberList::Subscribe<T>(list, std::move(observer));
        });
    }
    /// Number of subscriptions that the next Raise reaches.
    std::size_t SubscriberCount() const { return _subscribers->Count(); }

    // --- Operators (shortcuts for AsObservable().Operator(...)) -----------------------------
    /// Drops the first `count` raises of each subscription.
    Observable<T> Skip(std::size_t count) const { return AsObservable().Skip(count); }
    /// Passes on only the payloads for which `predicate(value)` is true.
    template <typename Predicate>
    Observable<T> Where(Predicate predicate) const {
        return AsObservable().Where(std::move(predicate));
    }
    /// Passes on each payload `seconds` of scaled time after it was raised.
    Observable<T> Delay(float seconds) const { return AsObservable().Delay(seconds); }

private:
    std::shared_ptr<SubscriberList> _subscribers;
};

}  // namespace engine
