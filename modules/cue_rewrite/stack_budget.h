// Guarding the recursive regular-expression matcher against stack overflow.
#pragma once

#include <cstddef>
#include <string>

// Throws std::runtime_error naming the expression and the text size when the
// calling thread's remaining stack cannot hold the matcher's worst-case
// recursion for `pattern` (case-insensitive ECMAScript) over a text of
// `textBytes` bytes. An invalid pattern throws the std::regex_error that
// std::regex would. The per-pattern analysis is cached per thread.
void requireMatcherStack(const std::string& pattern, size_t textBytes);

// The stack the matcher may need for `pattern` over `textBytes` bytes, by the
// estimate that requireMatcherStack applies; saturates at SIZE_MAX.
size_t matcherStackEstimate(const std::string& pattern, size_t textBytes);

// Bytes of stack left below the caller's frame on the calling thread.
size_t remainingStackBytes();
