// Running work on a thread with a large stack.
#pragma once

#include <functional>

// Runs `work` to completion on a helper thread whose stack is large enough for
// the standard library's recursive regular-expression matcher on long texts
// (it needs stack in proportion to the text a repetition covers; a default
// 8 MiB stack overflows near 30 KB). The caller waits; an exception thrown by
// `work` is rethrown here. Runs `work` directly when no such thread can be
// made.
void runWithLargeStack(const std::function<void()>& work);
