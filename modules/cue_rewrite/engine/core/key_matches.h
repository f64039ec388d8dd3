// Per-key match counts turned into the records callers get.
#pragma once

#include <cstddef>
#include <vector>

#include "subtitle_rewrite.h"

// The keys with matches in `matches`, in application order, as {index,
// count} records (KeyCount, KeyChange).
template <class Count>
std::vector<Count> keys_that_matched(const KeyMatches& matches) {
    std::vector<Count> found;
    for (size_t index = 0; index < matches.size(); ++index) {
        if (matches[index] > 0) {
            found.push_back({index, matches[index]});
        }
    }
    return found;
}
