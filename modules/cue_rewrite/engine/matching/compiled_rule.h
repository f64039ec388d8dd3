// A replacement rule whose keys are all compiled when it is made, so that a
// bad key is reported at once, by name. Once made it is never changed: one
// rule may rewrite texts on several threads at the same time.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "matching/rule_entry.h"
#include "files/word_file.h"

// A key that changed a text: its index in application order, and how many
// matches it replaced.
struct KeyChange {
    size_t index;
    size_t matches;
    bool operator==(const KeyChange& other) const { return index == other.index && matches == other.matches; }
};

class CompiledRule {
public:
    // Throws WordsError labelled `source` naming the first key, in
    // application order, that is not a valid expression.
    CompiledRule(const WordMap& words, const std::string& source);

    size_t size() const { return entries_.size(); }
    const std::string& pattern(size_t index) const { return entries_[index].pattern(); }
    const std::string& format(size_t index) const { return entries_[index].format(); }

    // Rewrites `text` as the replacement rule of the rewriting modes does;
    // false when no key changed it. A text too long for the calling thread's
    // stack is rewritten on a large-stack helper thread. Throws
    // std::invalid_argument naming the key when the result is not UTF-8.
    bool rewrite(std::string& text) const;

    // Rewrites each text in place; `changed[i]` tells whether texts[i]
    // changed. Failures name the text's position.
    void rewrite_all(std::vector<std::string>& texts, std::vector<bool>& changed) const;

    // The keys that changed `text`, in application order, with how many
    // matches each replaced; the rewritten text is left in `text`.
    std::vector<KeyChange> changes(std::string& text) const;

private:
    bool apply_all(std::string& text, std::vector<KeyChange>* changes) const;
    bool rewrite_into(const std::string& text, std::string& out, std::vector<KeyChange>* changes) const;
    void require_utf8(const std::string& original, const std::string& rewritten, const std::string& what) const;

    std::vector<RuleEntry> entries_;
};
