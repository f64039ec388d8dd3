// Choosing a text's keys with the literal automaton.
#include "matching/plain/key_schedule.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Below this many plain keys, testing each key's literal signature costs
// less than a pass of the automaton.
constexpr size_t kMinScannedKeys = 64;

}  // namespace

// Gives each distinct literal an id and lists the keys by literal, so that a match of one id leads
// to all its keys. Key indexes go in ascending, which keeps expressions_ and each literal's list
// sorted.
KeySchedule::KeySchedule(const std::vector<const PlainKey*>& plain_keys, LiteralScan scan) : size_(plain_keys.size()) {
    const size_t plain_count =
        static_cast<size_t>(std::count_if(plain_keys.begin(), plain_keys.end(), [](auto* key) { return key; }));
    const bool scans = scan == LiteralScan::always || (scan == LiteralScan::by_size && plain_count >= kMinScannedKeys);
    // Returning here leaves automaton_ null, the sign by which KeyWalk gives every index below
    // size_ in turn.
    if (!scans) {
        return;
    }
    // Keys that share a literal share an id; ids in order of first use.
    std::unordered_map<std::string_view, uint32_t> ids;
    std::vector<std::string_view> literals;
    std::vector<std::vector<size_t>> keys_of_literal;
    for (size_t index = 0; index < plain_keys.size(); ++index) {
        const PlainKey* key = plain_keys[index];
        if (!key) {
            expressions_.push_back(index);
            continue;
        }
        // The view points into the PlainKey, which has to live until this constructor returns; the
        // automaton copies the bytes into its nodes and keeps no views.
        const std::string_view literal = key->folded;
        // For a literal already known, emplace changes nothing and `at` holds its earlier id, so
        // the id proposed from literals.size() is used only for a new one.
        const auto [at, added] = ids.emplace(literal, static_cast<uint32_t>(literals.size()));
        if (added) {
            literals.push_back(literal);
            keys_of_literal.emplace_back();
            ends_.push_back({literal.size(), true, true});
            longest_ = std::max(longest_, literal.size());
        }
        keys_of_literal[at->second].push_back(index);
        // The ends begin as true and are ANDed over the keys, so a boundary is demanded only if
        // all keys of the literal have it. If one key lacks it, the scan lets both through and the
        // stricter key may find nothing.
        ends_[at->second].boundary_before &= key->boundary_before;
        ends_[at->second].boundary_after &= key->boundary_after;
    }
    automaton_ = std::make_shared<const LiteralAutomaton>(literals);
    key_starts_.reserve(literals.size() + 1);
    // Running totals with a leading 0: if literal 0 has keys 1 and 4 and literal 1 has key 2,
    // keys_ is {1, 4, 2} and key_starts_ is {0, 2, 3}.
    key_starts_.push_back(0);
    for (const std::vector<size_t>& keys : keys_of_literal) {
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        key_starts_.push_back(static_cast<uint32_t>(keys_.size()));
    }
}

// Keeps a reference to the schedule, which must outlive the walk. last_ is still kEnd here, so
// scan() takes every key it finds.
KeyWalk::KeyWalk(const KeySchedule& schedule, std::string_view text) : schedule_(schedule) {
    if (schedule_.automaton_) {
        scan(text, 0, text.size());
    }
}

size_t KeyWalk::next() {
    if (!schedule_.automaton_) {
        last_ = last_ == kEnd ? 0 : last_ + 1;
        if (last_ >= schedule_.size_) {
            // Parks last_ at size_ rather than kEnd, because kEnd means "not begun" and a further
            // call would start again from key 0.
            last_ = schedule_.size_;
            return kEnd;
        }
        return last_;
    }
    const std::vector<size_t>& expressions = schedule_.expressions_;
    // An exhausted list counts as kEnd, the largest size_t, so it loses the comparison.
    // Expressions {0, 5} and plain keys {2} come out as 0, 2, 5 and then kEnd.
    const size_t expression = next_expression_ < expressions.size() ? expressions[next_expression_] : kEnd;
    const size_t plain = next_plain_ < plain_.size() ? plain_[next_plain_] : kEnd;
    if (expression < plain) {
        ++next_expression_;
        last_ = expression;
    } else if (plain != kEnd) {
        ++next_plain_;
        last_ = plain;
    } else {
        return kEnd;
    }
    return last_;
}

void KeyWalk::drop_tried() {
    // Must run before a new scan: scan() sorts the whole of plain_, and given keys still in it
    // would make next_plain_ point at the wrong entry.
    plain_.erase(plain_.begin(), plain_.begin() + static_cast<std::ptrdiff_t>(next_plain_));
    next_plain_ = 0;
}

void KeyWalk::text_changed(std::string_view text) {
    if (schedule_.automaton_) {
        drop_tried();
        scan(text, 0, text.size());
    }
}

// Outside the changed bytes and a literal's length either side, every
// occurrence and the bytes next to it are as they were, so the keys it
// found are already in plain_.
void KeyWalk::text_replaced(std::string_view before, std::string_view text) {
    if (!schedule_.automaton_) {
        return;
    }
    const size_t shorter = std::min(before.size(), text.size());
    const size_t same_start =
        static_cast<size_t>(std::mismatch(text.begin(), text.begin() + shorter, before.begin()).first - text.begin());
    if (same_start == text.size() && same_start == before.size()) {
        return;
    }
    // The common end is sought only in what the common start left over, so the two never overlap.
    // From "aa" to "aaa" the start takes 2 bytes, the end 0, and the changed part is text[2, 3).
    const size_t same_end = static_cast<size_t>(
        std::mismatch(text.rbegin(), text.rbegin() + (shorter - same_start), before.rbegin()).first - text.rbegin());
    const size_t reach = schedule_.longest_;
    drop_tried();
    // Clamped at both ends, the lower one before subtracting because size_t would wrap. With a
    // reach of 3, "one two three" turned into "one six three" shares 4 bytes at the start and 6 at
    // the end, so text[1, 10) is scanned.
    scan(text, same_start > reach ? same_start - reach : 0, std::min(text.size(), text.size() - same_end + reach));
}

// Adds to plain_ the keys after last_ whose literal occurs within
// text[from, to) with the "\b" ends that all its keys have holding.
void KeyWalk::scan(std::string_view text, size_t from, size_t to) {
    literals_.clear();
    schedule_.automaton_->for_each_match(text.substr(from, to - from), [&](uint32_t literal, size_t end) {
        const KeySchedule::LiteralEnds& ends = schedule_.ends_[literal];
        // The automaton saw only the substring, so its position is shifted back. Boundaries are
        // tested on the whole text, as the byte beside a literal may lie outside [from, to).
        end += from;
        if (boundaries_hold(text, end - ends.length, end, ends.boundary_before, ends.boundary_after)) {
            literals_.push_back(literal);
        }
    });
    if (literals_.empty()) {
        return;
    }
    std::sort(literals_.begin(), literals_.end());
    // A literal that occurs many times is listed once per occurrence; removing repeats expands its
    // keys only once.
    literals_.erase(std::unique(literals_.begin(), literals_.end()), literals_.end());
    const size_t kept = plain_.size();
    for (uint32_t literal : literals_) {
        for (uint32_t k = schedule_.key_starts_[literal]; k < schedule_.key_starts_[literal + 1]; ++k) {
            const size_t key = schedule_.keys_[k];
            // Keys up to last_ have had their turn and must not come back, even if a change has
            // created a match for them.
            if (last_ == kEnd || key > last_) {
                plain_.push_back(key);
            }
        }
    }
    // New keys were appended unsorted and may repeat ones still pending. With nothing added,
    // plain_ is already ascending and unique.
    if (plain_.size() > kept) {
        std::sort(plain_.begin(), plain_.end());
        plain_.erase(std::unique(plain_.begin(), plain_.end()), plain_.end());
    }
}
