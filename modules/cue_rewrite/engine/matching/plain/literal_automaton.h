// Many literals found in one pass over a text: an Aho-Corasick automaton over
// ASCII-folded bytes, so a text is scanned once whatever the number of
// literals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "matching/ascii_bytes.h"

class LiteralAutomaton {
public:
    // `literals` are distinct, non-empty and folded (fold_ascii); a literal's
    // id is its position there. A transition table of more than
    // `max_table_entries` entries is not made (then a byte may cost a walk).
    explicit LiteralAutomaton(const std::vector<std::string_view>& literals,
                              size_t max_table_entries = kMaxTableEntries);

    // About 64 MB of table at most.
    static constexpr size_t kMaxTableEntries = size_t{1} << 24;

    // Calls `found(id, end)` for every occurrence in `text` of a literal,
    // ASCII case ignored: the literal's id and the offset in `text` where the
    // occurrence ends. In no particular order.
    template <class Found>
    void for_each_match(std::string_view text, Found&& found) const;

    // Appends to `found` the id of every literal that occurs in `text`, ASCII
    // case ignored, once per occurrence, in no particular order.
    void find(std::string_view text, std::vector<uint32_t>& found) const {
        for_each_match(text, [&](uint32_t id, size_t) { found.push_back(id); });
    }

private:
    static constexpr int32_t kNone = -1;
    struct Edge {
        unsigned char byte;
        int32_t target;
    };
    struct Node {
        uint32_t first_edge = 0;  // edges_[first_edge, end_edge) sorted by byte
        uint32_t end_edge = 0;
        int32_t fail = 0;
        int32_t output = kNone;  // this node's literal, or the nearest on its fail chain
        int32_t literal = kNone;
    };

    int32_t child(int32_t node, unsigned char byte) const;
    int32_t step(int32_t node, unsigned char byte) const;
    void link_failures();
    void fill_transitions(size_t max_table_entries);
    template <class Entry, class Found>
    void walk_table(const Entry* table, std::string_view text, Found& found) const;

    template <class Found>
    void report(int32_t node, size_t end, Found& found) const {
        for (int32_t out = nodes_[node].output; out != kNone; out = nodes_[nodes_[out].fail].output) {
            found(static_cast<uint32_t>(nodes_[out].literal), end);
        }
    }

    // Within a memory budget, every node's transitions as a table over byte
    // classes (one class per byte that some literal holds, one for the rest),
    // so a text byte costs one lookup. Rows are numbered breadth first, the
    // nodes where some literal ends last, so a row's number tells whether one
    // ends there. Numbers of 16 bits while they fit: half the table to cache.
    std::array<uint16_t, 256> class_of_byte_{};  // text byte, folded, to class
    uint32_t classes_ = 0;
    std::vector<uint16_t> narrow_table_;  // row * classes_ + class to row
    std::vector<uint32_t> wide_table_;    // the same, when rows do not fit 16 bits
    uint32_t first_ending_row_ = 0;
    std::vector<int32_t> ending_nodes_;  // by row - first_ending_row_
    size_t longest_ = 0;                 // the longest literal's length

    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::array<int32_t, 256> root_{};  // the root's transitions, complete
};

template <class Found>
void LiteralAutomaton::for_each_match(std::string_view text, Found&& found) const {
    if (!narrow_table_.empty()) {
        walk_table(narrow_table_.data(), text, found);
    } else if (!wide_table_.empty()) {
        walk_table(wide_table_.data(), text, found);
    } else {
        int32_t node = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            node = step(node, fold_ascii(static_cast<unsigned char>(text[i])));
            report(node, i + 1, found);
        }
    }
}

// Two walks, over the first half and over the second half with the longest
// literal's length before it, take turns, so that the table lookups of one do
// not wait on the other's. The first reports the occurrences that end in its
// half; the second the others.
template <class Entry, class Found>
void LiteralAutomaton::walk_table(const Entry* table, std::string_view text, Found& found) const {
    const uint16_t* class_of = class_of_byte_.data();
    const size_t classes = classes_;
    const uint32_t first_ending = first_ending_row_;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t half = text.size() / 2;
    const size_t second = half >= longest_ ? half + 1 - longest_ : 0;
    size_t first_row = 0;
    size_t second_row = 0;
    const auto take = [&](size_t& row, size_t at, bool reports) {
        row = table[row * classes + class_of[bytes[at]]];
        if (row >= first_ending && reports) {
            report(ending_nodes_[row - first_ending], at + 1, found);
        }
    };
    size_t i = 0;
    for (; i < half; ++i) {
        take(first_row, i, true);
        take(second_row, second + i, second + i >= half);
    }
    for (size_t at = second + i; at < text.size(); ++at) {
        take(second_row, at, at >= half);
    }
}
