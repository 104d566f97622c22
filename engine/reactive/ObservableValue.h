#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>

#include "engine/reactive/Observable.h"
#include "engine/reactive/SubscriberList.h"
#include "engine/reactive/Subscription.h"

namespace engine {

/// A value that tells its subscribers when it changes: a new subscriber first receives the
/// current value (inside Subscribe), then every change. Setting the value it already has
/// (compared with ==) delivers nothing.
///
/// Delivery follows Signal's rules: synchronous, allocation-free, safe against subscribing
/// and unsubscribing from inside, exceptions passed to the caller of SetValue (the new value
/// is kept). Subscribers receive a reference to the stored value, so when one of them sets
/// the value again, the ones after it see the newer value.
template <typename T>
class ObservableValue {
public:
    /// Starts at `T{}`.
    ObservableValue()
        requires std::default_initializable<T>
        : ObservableValue(T{}) {}
    /// Starts at `initial`.
    explicit ObservableValue(T initial) : _state(std::make_shared<State>(std::move(initial))) {}
    /// Ends every subscription; a delivery in progress stops before the next subscriber.
    ~ObservableValue() { _state->subscribers.Close(); }
    ObservableValue(const ObservableValue&) = delete;
    ObservableValue& operator=(const ObservableValue&) = delete;

    // --- The value -------------------------------------------------------------------------
    /// The current value.
    const T& Value() const { return _state->value; }
    /// Stores `value` and, if it differs from the current one, delivers it to every subscriber.
    void SetValue(const T& value) {
        if (_state->value == value) return;
        const std::shared_ptr<State> keepAlive = _state;  // a subscriber may destroy this object
        keepAlive->value = value;
        keepAlive->subscribers.Deliver(keepAlive->value);
    }

    // --- Subscribing -----------------------------------------------------------------------
    /// Delivers the current value to `callback` now, then every change until the returned
    /// handle ends. The callback takes `const T&` (or a copy), or nothing. If it throws on
    /// the first delivery, the exception leaves Subscribe and no subscription remains.
    template <typename Callback>
    Subscription Subscribe(Callback&& callback) const {
        return SubscribeTo(_state, Observable<T>::ToObserver(std::forward<Callback>(callback)));
    }
    /// This value as a composable source (current value first, then changes); it delivers
    /// nothing once the value object is gone.
    Observable<T> AsObservable() const {
        return Observable<T>([weak = std::weak_ptr<State>(_state)](typename Observable<T>::Observer observer) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state) return Subscription{};
            return SubscribeTo(state, std::move(observer));
        });
    }
    /// Number of subscriptions that the next change reaches.
    std::size_t SubscriberCount() const { return _state->subscribers.Count(); }

    // --- Operators (shortcuts for AsObservable().Operator(...)) -----------------------------
    /// Drops the first `count` values of each subscription (1 drops the current value).
    Observable<T> Skip(std::size_t count) const { return AsObservable().Skip(count); }
    /// Passes on only the values for which `predicate(value)` is true.
    template <typename Predicate>
    Observable<T> Where(Predicate predicate) const {
        return AsObservable().Where(std::move(predicate));
    }
    /// Passes on each value `seconds` of scaled time after it was delivered.
    Observable<T> Delay(float seconds) const { return AsObservable().Delay(seconds); }

private:
    struct State {
        explicit State(T initial) : value(std::move(initial)) {}
        T value;
        SubscriberList subscribers;
    };

    static Subscription SubscribeTo(const std::shared_ptr<State>& state, typename Observable<T>::Observer observer) {
        // The list shares the state's lifetime, so subscriptions see the whole state go away.
        const std::shared_ptr<SubscriberList> list(state, &state->subscribers);
        const std::uint64_t id = list->Add(std::make_unique<SubscriberList::TypedSlot<T>>(std::move(observer)));
        Subscription subscription = SubscriberList::Handle(list, id);
        list->DeliverTo(id, state->value);  // if this throws, `subscription` ends the newcomer
        return subscription;
    }

    std::shared_ptr<State> _state;
};

}  // namespace engine
