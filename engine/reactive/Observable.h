#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reactive/Subscription.h"
#include "engine/reactive/Unit.h"
#include "engine/time/Clock.h"

namespace engine {

/// A source of values that can be subscribed to, and the operators that build new sources
/// from it. It is cold: it holds only the recipe for a subscription, and each Subscribe
/// runs that recipe afresh (so Skip counts and Delay queues belong to one subscription).
/// Signals and observable values hand out Observables of themselves; an empty Observable
/// never delivers anything. Copies are cheap to pass around and describe the same source.
///
/// `Observable<>` is `Observable<Unit>`: write `Observable<>::Timer(2.0f)` for a timer.
template <typename T = Unit>
class Observable {
public:
    /// What receives the values of one subscription.
    using Observer = std::function<void(const T&)>;
    /// The recipe: starts delivering to an observer and returns what ends it.
    using SubscribeFunction = std::function<Subscription(Observer)>;

    // --- Making ----------------------------------------------------------------------------
    /// A source that never delivers.
    Observable() = default;
    /// A source made from its subscription recipe (what sources and operators build on).
    explicit Observable(SubscribeFunction subscribe) : _subscribe(std::move(subscribe)) {}

    /// One `Unit` after `seconds` of scaled time on the current clock, counted from each
    /// subscription; disposing before then cancels it. Standing still at time scale 0.
    static Observable<Unit> Timer(float seconds);

    // --- Subscribing -----------------------------------------------------------------------
    /// Delivers this source's values to `callback` until the returned handle ends. The
    /// callback takes `const T&` (or a copy), or nothing at all.
    template <typename Callback>
    Subscription Subscribe(Callback&& callback) const {
        if (!_subscribe) return Subscription{};
        return _subscribe(ToObserver(std::forward<Callback>(callback)));
    }

    // --- Operators -------------------------------------------------------------------------
    /// Drops the first `count` values of each subscription, then passes the rest on.
    Observable Skip(std::size_t count) const;
    /// Passes on only the values for which `predicate(value)` is true.
    template <typename Predicate>
    Observable Where(Predicate predicate) const;
    /// Passes on each value `seconds` of scaled time after it arrived, through the current
    /// clock's timers, in arrival order. Values still waiting are dropped when the
    /// subscription ends; at time scale 0 they wait.
    Observable Delay(float seconds) const;

    // --- Helpers for sources ----------------------------------------------------------------
    /// Wraps a callback taking `const T&` (or a copy) or nothing into an Observer.
    template <typename Callback>
    static Observer ToObserver(Callback&& callback) {
        using Fn = std::decay_t<Callback>;
        if constexpr (std::is_invocable_v<Fn&, const T&>) {
            return Observer(std::forward<Callback>(callback));
        } else {
            static_assert(std::is_invocable_v<Fn&>, "a subscriber takes the payload (const T&) or nothing");
            return Observer([fn = Fn(std::forward<Callback>(callback))](const T&) mutable { fn(); });
        }
    }

private:
    struct DelayState;
    struct TimerState;

    SubscribeFunction _subscribe;
};

// The per-subscription state of Delay. The subscription owns it; the upstream callback and
// the pending timers only see it weakly, so whatever fires after the end finds it gone.
template <typename T>
struct Observable<T>::DelayState final : Subscription::Link, std::enable_shared_from_this<DelayState> {
    DelayState(Observer target, float delaySeconds) : observer(std::move(target)), seconds(delaySeconds) {
        pending.reserve(1);  // the usual one value in waiting costs nothing when it comes
    }

    void Push(const T& value) {
        if (disposed) return;
        const std::uint64_t id = nextId++;
        // The value waits here rather than in the timer's callback, which holds only the
        // few bytes that find it again whatever the size of T.
        TimerHandle handle = Clock::Current().Timers().Schedule(seconds, [weak = this->weak_from_this(), id] {
            if (std::shared_ptr<DelayState> self = weak.lock()) self->Fire(id);
        });
        pending.push_back(Pending{id, std::move(handle), value});
    }

    void Fire(std::uint64_t id) {
        auto it = std::find_if(pending.begin(), pending.end(), [id](const Pending& p) { return p.id == id; });
        if (it == pending.end()) return;
        T value = std::move(it->value);
        pending.erase(it);
        if (!disposed) observer(value);  // the observer stays alive even if it disposes us
    }

    void Dispose() noexcept override {
        if (disposed) return;
        disposed = true;
        upstream.Dispose();
        for (Pending& p : pending) p.timer.Cancel();
        pending.clear();
    }

    struct Pending {
        std::uint64_t id;
        TimerHandle timer;
        T value;
    };

    Observer observer;
    float seconds;
    Subscription upstream;
    std::vector<Pending> pending;  // in arrival order
    std::uint64_t nextId = 1;
    bool disposed = false;
};

template <typename T>
struct Observable<T>::TimerState final : Subscription::Link {
    explicit TimerState(std::function<void(const Unit&)> target) : observer(std::move(target)) {}

    void Dispose() noexcept override { timer.Cancel(); }

    std::function<void(const Unit&)> observer;
    TimerHandle timer;
};

template <typename T>
Observable<Unit> Observable<T>::Timer(float seconds) {
    return Observable<Unit>([seconds](std::function<void(const Unit&)> observer) -> Subscription {
        auto state = std::make_shared<TimerState>(std::move(observer));
        state->timer = Clock::Current().Timers().Schedule(seconds, [weak = std::weak_ptr<TimerState>(state)] {
            if (std::shared_ptr<TimerState> self = weak.lock()) self->observer(Unit{});
        });
        return Subscription(std::move(state));
    });
}

template <typename T>
Observable<T> Observable<T>::Skip(std::size_t count) const {
    return Observable([source = *this, count](Observer observer) {
        return source.Subscribe([remaining = count, observer = std::move(observer)](const T& value) mutable {
            if (remaining > 0) {
                --remaining;
                return;
            }
            observer(value);
        });
    });
}

template <typename T>
template <typename Predicate>
Observable<T> Observable<T>::Where(Predicate predicate) const {
    static_assert(std::is_invocable_r_v<bool, Predicate&, const T&>, "a Where predicate takes the value and returns bool");
    return Observable([source = *this, predicate = std::move(predicate)](Observer observer) {
        return source.Subscribe([predicate, observer = std::move(observer)](const T& value) mutable {
            if (predicate(value)) observer(value);
        });
    });
}

template <typename T>
Observable<T> Observable<T>::Delay(float seconds) const {
    return Observable([source = *this, seconds](Observer observer) -> Subscription {
        auto state = std::make_shared<DelayState>(std::move(observer), seconds);
        // A source that delivers inside Subscribe (an observable value) already queues here.
        state->upstream = source.Subscribe([weak = std::weak_ptr<DelayState>(state)](const T& value) {
            if (std::shared_ptr<DelayState> self = weak.lock()) self->Push(value);
        });
        return Subscription(std::move(state));
    });
}

}  // namespace engine
