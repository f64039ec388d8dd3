// The replacement rule: the keys of a word map applied in order, each key's
// expression compiled when the rule is made (a bad key is reported at once,
// by name) or at its first text (the rewriting modes' rule). Once compiled it
// is never changed: one rule may rewrite texts on several threads at the same
// time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "matching/plain/key_schedule.h"
#include "matching/rule_entry.h"
#include "words/word_map.h"

// A key that changed a text: its index in application order, and how many
// matches it replaced.
struct KeyChange {
    size_t index;
    size_t matches;
    bool operator==(const KeyChange& other) const { return index == other.index && matches == other.matches; }
};

// A key that would have changed a text, had an earlier key not changed it
// first: both keys' indices in application order.
struct KeyShadow {
    size_t key;
    size_t by;
    bool operator==(const KeyShadow& other) const { return key == other.key && by == other.by; }
};

// What a batch rewrite gives: the texts that some key changed, stored one
// after another in one buffer, so a batch of any size makes few allocations.
class RewrittenBatch {
public:
    size_t size() const { return changed_.size(); }
    bool changed(size_t index) const { return changed_[index]; }
    // Text `index` after the rule; empty for a text no key changed.
    std::string_view text(size_t index) const {
        const size_t start = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(bytes_).substr(start, ends_[index] - start);
    }
    // Adds the next text: its bytes are kept only when it changed.
    void add(std::string_view text, bool changed) {
        if (changed) {
            bytes_ += text;
        }
        ends_.push_back(bytes_.size());
        changed_.push_back(changed);
    }

private:
    friend class CompiledRule;
    std::string bytes_;
    std::vector<size_t> ends_;
    std::vector<bool> changed_;
};

// When a rule compiles its keys' expressions.
enum class CompilePolicy {
    // When the rule is made: the first invalid key, in application order,
    // throws WordsError naming it.
    up_front,
    // At the first text applied: an invalid key throws std::regex_error
    // there, and goes unnoticed when no text is rewritten.
    on_first_use,
};

class CompiledRule {
public:
    // `source` labels the WordsError of an up-front rule.
    CompiledRule(const WordMap& words, const std::string& source, CompilePolicy policy = CompilePolicy::up_front);
    // Pairs applied in the order given, compiled up front.
    static CompiledRule in_order(const WordList& words, const std::string& source);

    size_t size() const { return entries_.size(); }
    const std::string& pattern(size_t index) const { return entries_[index].pattern(); }
    const std::string& format(size_t index) const { return entries_[index].format(); }
    // Which matcher serves key `index`.
    KeyEngine engine(size_t index) const { return entries_[index].engine(); }

    // Whether the plain keys are found with one automaton pass per text
    // (results are the same either way). Not while other threads use the rule.
    void set_literal_scan(LiteralScan scan);

    // The rewriting modes' rule over one text: compiles the keys not yet
    // compiled, then applies every key on the calling thread's stack, which
    // the caller makes large enough (MatcherStackShortage otherwise). No
    // UTF-8 check. Not for a rule other threads use before it is compiled.
    std::string apply(std::string text);

    // The methods below need every key compiled: a rule compiled on first use
    // gets there with its first apply; before, they throw std::logic_error.

    // Rewrites `text` as apply does; false when no key changed it. A text too
    // long for the calling thread's stack is rewritten on a large-stack helper
    // thread. Throws std::invalid_argument naming the key when the result is
    // not UTF-8.
    bool rewrite(std::string& text) const;

    // Rewrites each text. Failures name the text's position.
    RewrittenBatch rewrite_all(const std::vector<std::string_view>& texts) const;

    // The keys that changed `text`, in application order, with how many
    // matches each replaced; the rewritten text is left in `text`.
    std::vector<KeyChange> changes(std::string& text) const;
    // The same into `found`; true when the text changed (keys may also undo
    // each other: then their matches are counted and the text stays).
    bool changes(std::string& text, std::vector<KeyChange>& found) const;

    // Rewrites `text`, the plain text of a text whose markup `spots` mark, as
    // rewrite does, but each key replaces only the matches the spots allow,
    // and the spots follow the replacements. With `found`, adds the keys that
    // changed the text as changes does.
    bool rewrite_around(std::string& text, MarkupSpots& spots, std::vector<KeyChange>* found) const;

    // For each key of `candidates` (indices in application order, ascending)
    // that would change `text` as it is before the rule runs but no longer
    // would at its own turn: the first earlier key after whose change it no
    // longer would. In the order of `candidates`.
    std::vector<KeyShadow> shadows(std::string_view text, const std::vector<size_t>& candidates) const;

private:
    CompiledRule() = default;

    void find_shadows(std::string& text, const std::vector<size_t>& candidates, std::vector<KeyShadow>& found) const;

    bool apply_all(std::string& text, std::vector<KeyChange>* changes, MarkupSpots* spots = nullptr) const;
    bool apply_counting(std::string& text, std::vector<KeyChange>& changes, MarkupSpots* spots) const;
    // With `spots`, `spots_before` is a copy of them as they were.
    bool rewrite_into(std::string_view text, std::string& out, std::vector<KeyChange>* changes,
                      MarkupSpots* spots = nullptr, const MarkupSpots* spots_before = nullptr) const;
    void require_utf8(std::string_view original, const std::string& rewritten, const std::string& what,
                      const MarkupSpots* spots = nullptr) const;
    void require_compiled() const;

    std::vector<RuleEntry> entries_;
    KeySchedule schedule_;
    bool compiled_ = false;
};
