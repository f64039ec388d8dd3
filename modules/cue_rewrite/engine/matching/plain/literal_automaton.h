// Many literals found in one pass over a text: an Aho-Corasick automaton over
// ASCII-folded bytes, so a text is scanned once whatever the number of
// literals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class LiteralAutomaton {
public:
    // `literals` are distinct, non-empty and folded (fold_ascii); a literal's
    // id is its position there. A transition table of more than
    // `max_table_entries` entries is not made (then a byte may cost a walk).
    explicit LiteralAutomaton(const std::vector<std::string_view>& literals,
                              size_t max_table_entries = kMaxTableEntries);

    // About 64 MB of table at most.
    static constexpr size_t kMaxTableEntries = size_t{1} << 24;

    // Appends to `found` the id of every literal that occurs in `text`, ASCII
    // case ignored, once per occurrence, in no particular order.
    void find(std::string_view text, std::vector<uint32_t>& found) const;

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

    // Within a memory budget, every node's transitions as a table over byte
    // classes (one class per byte that some literal holds, one for the rest),
    // so a text byte costs one lookup.
    std::array<uint16_t, 256> class_of_byte_{};  // text byte, folded, to class
    size_t classes_ = 0;
    std::vector<int32_t> transitions_;  // node * classes_ + class; empty: none

    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::array<int32_t, 256> root_{};  // the root's transitions, complete
};
