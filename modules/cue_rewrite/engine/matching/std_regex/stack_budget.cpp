// The stack budget of libstdc++'s std::regex matcher.
//
// The matcher (the depth-first executor that std::regex_replace uses) recurses
// once per automaton state it passes, and never returns between the
// characters of one match: a repetition that covers n characters holds n
// iterations of its body on the stack. Measured with g++ 12, the deepest
// path costs at most about 95 bytes per automaton state and matched byte at
// -O2 and -O0, about 540 with AddressSanitizer, over patterns of many shapes
// (nested and empty-matching repetitions, alternations, classes, lazy
// quantifiers, lookaheads, backreferences). The budget is the automaton's
// state count times the text size times a bound above those figures; a
// pattern without unbounded repetition recurses along one acyclic path, so
// its budget is the state count times the same bound, whatever the text.
#include "matching/std_regex/stack_budget.h"

#include <pthread.h>

#include <cstdint>
#include <limits>
#include <locale>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#ifndef __GLIBCXX__
#error "The matcher's stack budget is calibrated for libstdc++'s std::regex."
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kBytesPerStateStep = 768;
#else
constexpr size_t kBytesPerStateStep = 128;
#endif
// Frames between the guard and the matcher (regex_replace, its iterator, the
// executor's setup) and whatever the caller still calls afterwards.
constexpr size_t kFixedBytes = 256 * 1024;
// Bounds the cache of shapes when a process meets many patterns.
constexpr size_t kCacheLimit = 4096;

using Nfa = std::__detail::_NFA<std::regex_traits<char>>;

// Whether the automaton's transition graph has a cycle (iterative colouring).
bool has_cycle(const Nfa& nfa) {
    enum Colour : unsigned char { white, grey, black };
    std::vector<Colour> colour(nfa.size(), white);
    std::vector<std::pair<size_t, int>> stack;  // state, next edge to follow
    for (size_t root = 0; root < nfa.size(); ++root) {
        if (colour[root] != white) {
            continue;
        }
        stack.push_back({root, 0});
        colour[root] = grey;
        while (!stack.empty()) {
            auto& [state, edge] = stack.back();
            if (edge == 2) {
                colour[state] = black;
                stack.pop_back();
                continue;
            }
            const auto& node = nfa[state];
            long target = edge == 0 ? node._M_next : (node._M_has_alt() ? node._M_alt : -1);
            ++edge;
            if (target < 0 || static_cast<size_t>(target) >= nfa.size()) {
                continue;
            }
            if (colour[target] == grey) {
                return true;
            }
            if (colour[target] == white) {
                colour[target] = grey;
                stack.push_back({static_cast<size_t>(target), 0});
            }
        }
    }
    return false;
}

MatcherShape analyse(const std::string& pattern) {
    // The same compiler std::regex runs, so the automaton is the one matched.
    std::__detail::_Compiler<std::regex_traits<char>> compiler(
        pattern.data(), pattern.data() + pattern.size(), std::locale(),
        std::regex_constants::ECMAScript | std::regex_constants::icase);
    auto nfa = compiler._M_get_nfa();
    return MatcherShape{nfa->size(), has_cycle(*nfa)};
}

size_t saturating_product(size_t a, size_t b) {
    size_t product;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<size_t>::max() : product;
}

size_t saturating_sum(size_t a, size_t b) {
    size_t sum;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<size_t>::max() : sum;
}

// The frame address, not a local's: AddressSanitizer may keep locals on a
// heap-allocated fake stack.
uintptr_t current_frame() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

// Lowest usable address of the calling thread's stack. When the stack cannot
// be described, assume 1 MiB below the first caller, which refuses long texts
// rather than risk an overflow.
uintptr_t stack_low_end() {
    uintptr_t fallback = current_frame() - (size_t{1} << 20);
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return fallback;
    }
    void* address = nullptr;
    size_t size = 0;
    size_t guard = 0;
    bool described =
        pthread_attr_getstack(&attributes, &address, &size) == 0 && pthread_attr_getguardsize(&attributes, &guard) == 0;
    pthread_attr_destroy(&attributes);
    if (!described || address == nullptr) {
        return fallback;
    }
    // glibc may count its guard area in the reported stack.
    return reinterpret_cast<uintptr_t>(address) + guard;
}

std::string excerpt(const std::string& pattern) {
    constexpr size_t kShown = 60;
    return pattern.size() <= kShown ? pattern : pattern.substr(0, kShown) + "...";
}

std::string mebibytes(size_t bytes) { return std::to_string((bytes + (size_t{1} << 20) - 1) >> 20) + " MiB"; }

}  // namespace

size_t remaining_stack_bytes() {
    thread_local uintptr_t low = stack_low_end();
    uintptr_t top = current_frame();
    return top > low ? top - low : 0;
}

MatcherShape matcher_shape(const std::string& pattern) {
    // For the process: every call rewrites on a thread of its own, and a batch
    // meets the same words file again and again.
    static std::mutex guard;
    static std::unordered_map<std::string, MatcherShape> cache;
    {
        std::lock_guard<std::mutex> lock(guard);
        auto found = cache.find(pattern);
        if (found != cache.end()) {
            return found->second;
        }
    }
    MatcherShape shape = analyse(pattern);
    std::lock_guard<std::mutex> lock(guard);
    if (cache.size() >= kCacheLimit) {
        cache.clear();
    }
    cache.emplace(pattern, shape);
    return shape;
}

size_t matcher_stack_estimate(const MatcherShape& shape, size_t text_bytes) {
    size_t steps = shape.loops ? saturating_sum(text_bytes, 1) : 1;
    size_t per_step = saturating_product(shape.states, kBytesPerStateStep);
    return saturating_sum(kFixedBytes, saturating_product(steps, per_step));
}

size_t matcher_stack_estimate(const std::string& pattern, size_t text_bytes) {
    return matcher_stack_estimate(matcher_shape(pattern), text_bytes);
}

void require_matcher_stack(const std::string& pattern, const MatcherShape& shape, size_t text_bytes) {
    size_t needed = matcher_stack_estimate(shape, text_bytes);
    size_t left = remaining_stack_bytes();
    if (needed > left) {
        throw MatcherStackShortage("Text too long for the regular expression \"" + excerpt(pattern) +
                                   "\": " + std::to_string(text_bytes) + " bytes would need about " +
                                   mebibytes(needed) + " of stack, " + mebibytes(left) + " available");
    }
}

void require_matcher_stack(const std::string& pattern, size_t text_bytes) {
    require_matcher_stack(pattern, matcher_shape(pattern), text_bytes);
}
