// The C++20 coroutine library under one name on every target. The browser build's
// libc++ (14) still keeps it in <experimental/coroutine>; clang takes its traits from
// either place, so our routines only need to name the types through here.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace engine::co
#else
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace engine::co
#endif
