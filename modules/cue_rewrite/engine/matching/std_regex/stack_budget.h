// Guarding the recursive regular-expression matcher against stack overflow.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// What the matcher's recursion depth depends on: the size of the automaton
// std::regex compiles for a pattern, and whether it loops.
struct MatcherShape {
    size_t states = 0;
    bool loops = false;  // unbounded repetition: the depth grows with the text
};

// The shape of `pattern` (case-insensitive ECMAScript), remembered for the
// process. An invalid pattern throws the std::regex_error that std::regex would.
MatcherShape matcher_shape(const std::string& pattern);

// The calling thread's stack cannot hold the matcher over a text: a rule
// that runs on the caller's own stack may try again on a larger one.
class MatcherStackShortage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws MatcherStackShortage naming the expression and the text size when the
// calling thread's remaining stack cannot hold the matcher's worst-case
// recursion for `pattern`, of the given shape, over a text of `text_bytes`
// bytes. The second form finds the shape itself.
void require_matcher_stack(const std::string& pattern, const MatcherShape& shape, size_t text_bytes);
void require_matcher_stack(const std::string& pattern, size_t text_bytes);

// The stack the matcher may need over `text_bytes` bytes, by the estimate that
// require_matcher_stack applies; saturates at SIZE_MAX.
size_t matcher_stack_estimate(const MatcherShape& shape, size_t text_bytes);
size_t matcher_stack_estimate(const std::string& pattern, size_t text_bytes);

// Bytes of stack left below the caller's frame on the calling thread.
size_t remaining_stack_bytes();
