// Building and running the literal automaton.
#include "matching/plain/literal_automaton.h"

#include <algorithm>
#include <cstdint>
#include <deque>

namespace {

// The trie while it grows: each node's children as (byte, node) pairs.
using GrowingTrie = std::vector<std::vector<std::pair<unsigned char, int32_t>>>;

// Returns the child for `byte`, adding it if absent, so literals share the nodes of a common
// prefix: "ab" and "ac" give root 0, "a" 1, "ab" 2 and "ac" 3.
int32_t grow(GrowingTrie& trie, int32_t node, unsigned char byte) {
    for (const auto& [edge_byte, target] : trie[node]) {
        if (edge_byte == byte) {
            return target;
        }
    }
    const auto added = static_cast<int32_t>(trie.size());
    trie[node].emplace_back(byte, added);
    trie.emplace_back();
    return added;
}

}  // namespace

LiteralAutomaton::LiteralAutomaton(const std::vector<std::string_view>& literals, size_t max_table_entries) {
    GrowingTrie trie(1);
    std::vector<int32_t> literal_of_node(1, kNone);
    for (size_t id = 0; id < literals.size(); ++id) {
        int32_t node = 0;
        for (char byte : literals[id]) {
            node = grow(trie, node, static_cast<unsigned char>(byte));
        }
        longest_ = std::max(longest_, literals[id].size());
        // Only the nodes just added get kNone; marks of earlier literals stay. Should a literal
        // occur twice, the later id replaces the earlier one, so callers pass distinct literals to
        // have every id reported.
        literal_of_node.resize(trie.size(), kNone);
        literal_of_node[node] = static_cast<int32_t>(id);
    }
    nodes_.resize(trie.size());
    for (size_t node = 0; node < trie.size(); ++node) {
        auto& children = trie[node];
        // child() stops at the first larger byte, so each node's edges have to be in byte order.
        std::sort(children.begin(), children.end());
        nodes_[node].first_edge = static_cast<uint32_t>(edges_.size());
        for (const auto& [byte, target] : children) {
            edges_.push_back({byte, target});
        }
        nodes_[node].end_edge = static_cast<uint32_t>(edges_.size());
        nodes_[node].literal = literal_of_node[node];
        std::vector<std::pair<unsigned char, int32_t>>().swap(children);
    }
    root_.fill(0);
    for (uint32_t e = nodes_[0].first_edge; e < nodes_[0].end_edge; ++e) {
        // Bytes that start no literal keep target 0, so the root stays where it is and step()
        // needs no search there.
        root_[edges_[e].byte] = edges_[e].target;
    }
    // The order matters: linking uses the edges and root_ through step(), and the table is then
    // built from the fail links and outputs.
    link_failures();
    fill_transitions(max_table_entries);
}

int32_t LiteralAutomaton::child(int32_t node, unsigned char byte) const {
    const Node& from = nodes_[node];
    for (uint32_t e = from.first_edge; e < from.end_edge; ++e) {
        if (edges_[e].byte == byte) {
            return edges_[e].target;
        }
        if (edges_[e].byte > byte) {
            break;
        }
    }
    return kNone;
}

// Falls back to ever shorter suffixes until one has an edge for `byte`; each fail target is nearer
// the root, so the loop ends. With "she" and "her", reading "r" after "she" goes through the node
// "he" to "her".
int32_t LiteralAutomaton::step(int32_t node, unsigned char byte) const {
    while (node != 0) {
        const int32_t next = child(node, byte);
        if (next != kNone) {
            return next;
        }
        node = nodes_[node].fail;
    }
    return root_[byte];
}

// Breadth first, so a node's fail target is linked before the node.
void LiteralAutomaton::link_failures() {
    std::deque<int32_t> queue;
    for (uint32_t e = nodes_[0].first_edge; e < nodes_[0].end_edge; ++e) {
        queue.push_back(edges_[e].target);
    }
    while (!queue.empty()) {
        const int32_t node = queue.front();
        queue.pop_front();
        Node& current = nodes_[node];
        const int32_t fail_output = nodes_[current.fail].output;
        // Output is the nearest node, itself included, along the fail links where a literal ends.
        // With "abcd" and "bc", the node "abc" ends no literal but fails to "bc", so its output is
        // "bc".
        current.output = current.literal != kNone ? node : fail_output;
        for (uint32_t e = current.first_edge; e < current.end_edge; ++e) {
            const Edge edge = edges_[e];
            nodes_[edge.target].fail = node == 0 ? 0 : step(current.fail, edge.byte);
            queue.push_back(edge.target);
        }
    }
}

void LiteralAutomaton::fill_transitions(size_t max_table_entries) {
    std::array<bool, 256> used{};
    for (const Edge& edge : edges_) {
        used[edge.byte] = true;
    }
    std::array<uint16_t, 256> folded_class{};
    // Class 0 is shared by all bytes that occur in no literal. Literals over "a" and "b" alone
    // need three columns instead of 256.
    classes_ = 1;
    for (size_t byte = 0; byte < 256; ++byte) {
        if (used[byte]) {
            folded_class[byte] = static_cast<uint16_t>(classes_++);
        }
    }
    // Above the limit both tables stay empty, and the edges and fail links remain the description
    // of the transitions.
    if (nodes_.size() * classes_ > max_table_entries) {
        return;
    }
    for (size_t byte = 0; byte < 256; ++byte) {
        // Text bytes are folded through this map, so 'A' falls in the column of 'a' without
        // folding the text itself.
        class_of_byte_[byte] = folded_class[fold_ascii(static_cast<unsigned char>(byte))];
    }
    std::vector<int32_t> breadth_first{0};
    breadth_first.reserve(nodes_.size());
    // Goes by index because the loop body appends to the vector it walks.
    for (size_t k = 0; k < breadth_first.size(); ++k) {
        const Node& node = nodes_[breadth_first[k]];
        for (uint32_t e = node.first_edge; e < node.end_edge; ++e) {
            breadth_first.push_back(edges_[e].target);
        }
    }
    std::vector<uint32_t> row_of(nodes_.size());
    uint32_t rows = 0;
    for (int32_t node : breadth_first) {
        // Nodes without output get the lower rows, so comparing a row with first_ending_row_ tells
        // whether a literal ends there, and the difference indexes ending_nodes_. For "ab" and
        // "b", the root and "a" get rows 0 and 1, "b" and "ab" rows 2 and 3.
        if (nodes_[node].output == kNone) {
            row_of[node] = rows++;
        }
    }
    first_ending_row_ = rows;
    for (int32_t node : breadth_first) {
        if (nodes_[node].output != kNone) {
            row_of[node] = rows++;
            ending_nodes_.push_back(node);
        }
    }
    // Breadth first, so a node's fail target has its row before the node.
    std::vector<uint32_t> table(nodes_.size() * classes_, 0);
    for (int32_t node : breadth_first) {
        uint32_t* row = &table[size_t{row_of[node]} * classes_];
        // Copies the fail target's finished row and then overwrites the node's own edges, so one
        // lookup replaces the walk in step(). For "ab" and "b" the root's row is {0, 1, 2}, and
        // "a" turns its copy into {0, 1, 3}.
        if (node != 0) {
            const uint32_t* fail_row = &table[size_t{row_of[nodes_[node].fail]} * classes_];
            std::copy(fail_row, fail_row + classes_, row);
        }
        for (uint32_t e = nodes_[node].first_edge; e < nodes_[node].end_edge; ++e) {
            row[folded_class[edges_[e].byte]] = row_of[edges_[e].target];
        }
    }
    // The highest row number is rows - 1, so 65536 rows still fit in 16 bits. Only one of the two
    // tables is filled.
    if (rows <= uint32_t{UINT16_MAX} + 1) {
        narrow_table_.assign(table.begin(), table.end());
    } else {
        wide_table_ = std::move(table);
    }
}
