// Guarding the recursive regular-expression matcher against stack overflow.
#pragma once

#include <cstddef>
#include <string>

// Throws std::runtime_error naming the expression when the calling thread's
// remaining stack cannot hold the matcher's recursion for `pattern` over a
// text of `textBytes` bytes.
void requireMatcherStack(const std::string& pattern, size_t textBytes);
