#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Capacity>
class InplaceFunction;

/// A move-only callable that keeps what it wraps inside itself and never allocates: the
/// tween, sequence and timer callbacks made on every shot. A lambda whose captures do not
/// fit in `Capacity` bytes (or need a stricter alignment than std::max_align_t) is a
/// compile-time error, not a quiet trip to the heap: capture less (a pointer, a Ref, an
/// index), or give the callback type a larger capacity where it is declared.
///
/// Calling an empty one throws std::bad_function_call, as std::function does. A
/// std::function or a function pointer that is empty wraps to an empty InplaceFunction.
template <class R, class... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
public:
    /// Bytes available to the wrapped callable.
    static constexpr std::size_t capacity = Capacity;

    /// An empty callable.
    InplaceFunction() noexcept = default;
    /// An empty callable.
    InplaceFunction(std::nullptr_t) noexcept {}

    /// Wraps `callable`, moved or copied into the inline storage.
    template <class F, class Fn = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<Fn, InplaceFunction> && std::is_invocable_r_v<R, Fn&, Args...>>>
    InplaceFunction(F&& callable) {  // NOLINT: converting on purpose, like std::function
        static_assert(sizeof(Fn) <= Capacity,
                      "this callback's captures are larger than its InplaceFunction's inline storage: capture less "
                      "(a pointer, a Ref, an index) or declare the callback type with a larger capacity");
        static_assert(alignof(Fn) <= alignof(std::max_align_t),
                      "this callback's captures need a stricter alignment than InplaceFunction's storage has");
        static_assert(std::is_nothrow_move_constructible_v<Fn>,
                      "an InplaceFunction moves its callable in place, which must not throw");
        if constexpr (std::is_pointer_v<Fn> || std::is_member_pointer_v<Fn> || IsStdFunction<Fn>::value) {
            if (!callable) return;
        }
        ::new (static_cast<void*>(_storage)) Fn(std::forward<F>(callable));
        _ops = &OpsFor<Fn>::table;
    }

    InplaceFunction(InplaceFunction&& other) noexcept { TakeFrom(other); }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    InplaceFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    InplaceFunction(const InplaceFunction&) = delete;
    InplaceFunction& operator=(const InplaceFunction&) = delete;
    ~InplaceFunction() { Reset(); }

    /// True when it holds a callable.
    explicit operator bool() const noexcept { return _ops != nullptr; }

    /// Calls the wrapped callable (which may change its own captures, as a mutable lambda).
    R operator()(Args... args) const {
        if (_ops == nullptr) throw std::bad_function_call();
        return _ops->invoke(const_cast<unsigned char*>(_storage), std::forward<Args>(args)...);
    }

    /// Destroys the wrapped callable, leaving this empty.
    void Reset() noexcept {
        if (_ops != nullptr) {
            _ops->destroy(_storage);
            _ops = nullptr;
        }
    }

private:
    template <class T>
    struct IsStdFunction : std::false_type {};
    template <class S>
    struct IsStdFunction<std::function<S>> : std::true_type {};

    struct Ops {
        R (*invoke)(void* target, Args&&... args);
        void (*relocate)(void* to, void* from) noexcept;  // move-constructs at `to`, destroys `from`
        void (*destroy)(void* target) noexcept;
    };

    template <class Fn>
    struct OpsFor {
        static R Invoke(void* target, Args&&... args) {
            if constexpr (std::is_void_v<R>) {
                std::invoke(*static_cast<Fn*>(target), std::forward<Args>(args)...);
            } else {
                return std::invoke(*static_cast<Fn*>(target), std::forward<Args>(args)...);
            }
        }
        static void Relocate(void* to, void* from) noexcept {
            Fn* source = static_cast<Fn*>(from);
            ::new (to) Fn(std::move(*source));
            source->~Fn();
        }
        static void Destroy(void* target) noexcept { static_cast<Fn*>(target)->~Fn(); }
        static constexpr Ops table{&Invoke, &Relocate, &Destroy};
    };

    void TakeFrom(InplaceFunction& other) noexcept {
        if (other._ops == nullptr) return;
        other._ops->relocate(_storage, other._storage);
        _ops = std::exchange(other._ops, nullptr);
    }

    alignas(std::max_align_t) unsigned char _storage[Capacity];
    const Ops* _ops = nullptr;
};

}  // namespace engine
