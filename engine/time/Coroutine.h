#pragma once

// The C++20 coroutine library under one name. The web build's standard library (libc++ 13)
// ships it only as <experimental/coroutine>, which its compiler still accepts; everything
// else has <coroutine>. Engine code names engine::coro::coroutine_handle and friends.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
