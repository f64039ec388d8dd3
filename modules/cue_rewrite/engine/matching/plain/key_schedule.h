// Which keys of a rule to try on a text, in application order. A plain key
// can only change a text that holds its literal, with its "\b" ends holding,
// so with many plain keys one automaton pass finds the few worth trying;
// every other key is always tried. After a key changes the text, the bytes
// around the change are scanned again for the keys still to come, so a key
// sees exactly what the earlier ones left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "matching/plain/literal_automaton.h"
#include "matching/plain/plain_key.h"

// Whether a rule finds its plain keys with the automaton.
enum class LiteralScan {
    by_size,  // when the rule has enough plain keys to gain by it
    always,
    never,  // every key tried on every text
};

class KeySchedule {
public:
    KeySchedule() = default;
    // `plain_keys[i]` is key i's plain key, or null for an expression.
    KeySchedule(const std::vector<const PlainKey*>& plain_keys, LiteralScan scan);
    // Whether texts are scanned; if not, every key is tried in order.
    bool scans() const { return automaton_ != nullptr; }

private:
    friend class KeyWalk;
    // A literal's length, and the "\b" ends that every key of it has.
    struct LiteralEnds {
        size_t length;
        bool boundary_before;
        bool boundary_after;
    };
    size_t size_ = 0;
    std::vector<size_t> expressions_;  // the keys always tried
    std::shared_ptr<const LiteralAutomaton> automaton_;  // immutable: copies share it
    // The keys of literal id l: keys_[key_starts_[l], key_starts_[l + 1]).
    std::vector<uint32_t> key_starts_;
    std::vector<size_t> keys_;
    std::vector<LiteralEnds> ends_;  // by literal id
    size_t longest_ = 0;             // the longest literal's length
};

// One text's way through a schedule.
class KeyWalk {
public:
    KeyWalk(const KeySchedule& schedule, std::string_view text);
    // The next key to try, or KeyWalk::kEnd.
    size_t next();
    // Whether the plain keys given are those the automaton found.
    bool scans() const { return schedule_.automaton_ != nullptr; }
    // The last key given changed the text to `text`.
    void text_changed(std::string_view text);
    // The same, the text before the change being `before`: only the bytes
    // around the change are scanned again.
    void text_replaced(std::string_view before, std::string_view text);

    static constexpr size_t kEnd = static_cast<size_t>(-1);

private:
    void scan(std::string_view text, size_t from, size_t to);
    void drop_tried();

    const KeySchedule& schedule_;
    size_t last_ = kEnd;
    size_t next_expression_ = 0;  // position in schedule_.expressions_
    // The plain keys after last_ to try, ascending, from plain_[next_plain_];
    // a key whose match a change undid stays, and then finds nothing.
    std::vector<size_t> plain_;
    size_t next_plain_ = 0;
    std::vector<uint32_t> literals_;
};
