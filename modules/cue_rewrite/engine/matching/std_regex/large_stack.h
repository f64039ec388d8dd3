// Running work on a thread with a large stack.
#pragma once

#include <cstddef>
#include <functional>

// Runs `work` to completion on a helper thread whose stack is large enough for
// the standard library's recursive regular-expression matcher on long texts
// (it needs stack in proportion to the text a repetition covers; a default
// 8 MiB stack overflows near 26 000 bytes for ".*"). The stack is reserved
// address space, committed only as it is used, with a guard page below it.
// The caller waits; an exception thrown by `work` is rethrown here. Runs
// `work` directly on the caller's stack when no such thread can be made.
void run_with_large_stack(const std::function<void()>& work);

// The sizes tried for the helper's stack, largest first: a system that
// refuses a reservation (overcommit limits, address-space limits) gets the
// next one.
constexpr size_t kLargeStackSizes[] = {size_t{16} << 30, size_t{4} << 30, size_t{1} << 30, size_t{256} << 20};
