// The replacement rule, compiled ahead of use or at its first text.
#include "matching/compiled_rule.h"

#include <optional>
#include <regex>
#include <stdexcept>

#include "matching/std_regex/large_stack.h"
#include "text/utf8_check.h"
#include "words/words_error.h"

namespace {

// Compiles each (pattern, format) pair of `words` into `entries`, in order;
// with on_first_use, compiling waits for the first text.
template <class Words>
void compile_entries(const Words& words, const std::string& source, CompilePolicy policy,
                     std::vector<RuleEntry>& entries) {
    entries.reserve(words.size());
    for (const auto& [pattern, format] : words) {
        entries.emplace_back(pattern, format);
        if (policy == CompilePolicy::on_first_use) {
            continue;
        }
        try {
            entries.back().compile();
        } catch (const std::regex_error& error) {
            throw WordsError(source, error.what(), pattern, entries.size() - 1);
        }
    }
}

// A text's summary, made again after a change only when a key needs it.
class SummaryOnDemand {
public:
    const TextSummary& of(const std::string& text) {
        if (stale_) {
            summary_.assign(text);
            stale_ = false;
        }
        return summary_;
    }
    void text_changed() { stale_ = true; }

private:
    TextSummary summary_;
    bool stale_ = true;
};

// RuleEntry::apply for the key `walk` gave, telling `walk` of a change. A
// plain key that the scan found skips the summary's test (its word was in
// the text when scanned) and leaves the text it changed in `before`, so that
// the walk scans again only around the change.
bool apply_walked(const RuleEntry& entry, KeyWalk& walk, std::string& text, SummaryOnDemand& summary,
                  std::string& before, MarkupSpots* spots) {
    if (walk.scans() && entry.plain_key()) {
        if (!entry.apply_plain(text, before, spots)) {
            return false;
        }
        walk.text_replaced(before, text);
    } else {
        if (!entry.apply(text, summary.of(text), spots)) {
            return false;
        }
        walk.text_changed(text);
    }
    summary.text_changed();
    return true;
}

}  // namespace

CompiledRule::CompiledRule(const WordMap& words, const std::string& source, CompilePolicy policy) {
    compile_entries(words, source, policy, entries_);
    compiled_ = policy == CompilePolicy::up_front;
    set_literal_scan(LiteralScan::by_size);
}

CompiledRule CompiledRule::in_order(const WordList& words, const std::string& source) {
    CompiledRule rule;
    compile_entries(words, source, CompilePolicy::up_front, rule.entries_);
    rule.compiled_ = true;
    rule.set_literal_scan(LiteralScan::by_size);
    return rule;
}

void CompiledRule::set_literal_scan(LiteralScan scan) {
    std::vector<const PlainKey*> plain_keys;
    plain_keys.reserve(entries_.size());
    for (const RuleEntry& entry : entries_) {
        plain_keys.push_back(entry.plain_key());
    }
    schedule_ = KeySchedule(plain_keys, scan);
}

// Every key is compiled at the first text, before any test that could skip
// it, so that an invalid key throws whatever the text.
std::string CompiledRule::apply(std::string text) {
    if (!compiled_) {
        for (RuleEntry& entry : entries_) {
            entry.compile();
        }
        compiled_ = true;
    }
    apply_all(text, nullptr);
    return text;
}

void CompiledRule::require_compiled() const {
    if (!compiled_) {
        throw std::logic_error("the rule's keys are not compiled yet");
    }
}

bool CompiledRule::apply_all(std::string& text, std::vector<KeyChange>* changes, MarkupSpots* spots) const {
    if (changes) {
        return apply_counting(text, *changes, spots);
    }
    SummaryOnDemand summary;
    bool changed = false;
    if (!schedule_.scans()) {
        // A few keys: each tried in turn, most ruled out by the summary.
        for (const RuleEntry& entry : entries_) {
            if (entry.apply(text, summary.of(text), spots)) {
                summary.text_changed();
                changed = true;
            }
        }
        return changed;
    }
    std::string before;
    KeyWalk walk(schedule_, text);
    for (size_t index = walk.next(); index != KeyWalk::kEnd; index = walk.next()) {
        changed |= apply_walked(entries_[index], walk, text, summary, before, spots);
    }
    return changed;
}

// apply_all's loop, counting the matches of the keys that changed the text.
// Each key works on `work`, so `text` still holds what the key saw; the two
// are brought together only after a change, which few keys make.
bool CompiledRule::apply_counting(std::string& text, std::vector<KeyChange>& changes, MarkupSpots* spots) const {
    SummaryOnDemand summary;
    std::string before;
    bool changed = false;
    std::string work = text;
    KeyWalk walk(schedule_, text);
    for (size_t index = walk.next(); index != KeyWalk::kEnd; index = walk.next()) {
        const RuleEntry& entry = entries_[index];
        if (!apply_walked(entry, walk, work, summary, before, spots)) {
            continue;
        }
        changed = true;
        // A plain key may replace a match with the same bytes.
        if (work != text) {
            changes.push_back({index, spots ? spots->replaced_count() : entry.count_matches(text)});
            text = work;
        }
    }
    return changed;
}

// The calling thread first; when its stack is too small for some key's
// matcher over the text, the whole text again on a large stack, where a
// shortage is final.
bool CompiledRule::rewrite_into(std::string_view text, std::string& out, std::vector<KeyChange>* changes,
                                MarkupSpots* spots, const MarkupSpots* spots_before) const {
    const size_t found_before = changes ? changes->size() : 0;
    out.assign(text);
    try {
        return apply_all(out, changes, spots) && out != text;
    } catch (const MatcherStackShortage&) {
    }
    if (changes) {
        changes->resize(found_before);
    }
    if (spots) {
        *spots = *spots_before;
    }
    out.assign(text);
    bool changed = false;
    run_with_large_stack([&] { changed = apply_all(out, changes, spots); });
    return changed && out != text;
}

bool CompiledRule::rewrite(std::string& text) const {
    require_compiled();
    std::string out;
    if (!rewrite_into(text, out, nullptr)) {
        return false;
    }
    require_utf8(text, out, "Rewritten text");
    text.swap(out);
    return true;
}

RewrittenBatch CompiledRule::rewrite_all(const std::vector<std::string_view>& texts) const {
    require_compiled();
    RewrittenBatch batch;
    batch.ends_.reserve(texts.size());
    batch.changed_.reserve(texts.size());
    size_t total = 0;
    for (std::string_view text : texts) {
        total += text.size();
    }
    batch.bytes_.reserve(total);
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        const bool changed = rewrite_into(texts[i], out, nullptr);
        if (changed) {
            require_utf8(texts[i], out, "Rewritten text " + std::to_string(i));
        }
        batch.add(out, changed);
    }
    return batch;
}

bool CompiledRule::rewrite_around(std::string& text, MarkupSpots& spots, std::vector<KeyChange>* found) const {
    require_compiled();
    const MarkupSpots original = spots;
    std::string out;
    if (!rewrite_into(text, out, found, &spots, &original)) {
        return false;
    }
    require_utf8(text, out, "Rewritten text", &original);
    text.swap(out);
    return true;
}

std::vector<KeyChange> CompiledRule::changes(std::string& text) const {
    std::vector<KeyChange> found;
    changes(text, found);
    return found;
}

bool CompiledRule::changes(std::string& text, std::vector<KeyChange>& found) const {
    require_compiled();
    std::string out;
    if (!rewrite_into(text, out, &found)) {
        return false;
    }
    require_utf8(text, out, "Rewritten text");
    text.swap(out);
    return true;
}

// Names the key after which the text last turned from UTF-8 into something
// else, found by applying the keys again one at a time.
void CompiledRule::require_utf8(std::string_view original, const std::string& rewritten, const std::string& what,
                                const MarkupSpots* spots) const {
    const size_t offset = first_invalid_utf8(rewritten);
    if (offset == std::string::npos) {
        return;
    }
    std::optional<size_t> culprit;
    std::string text(original);
    run_with_large_stack([&] {
        bool valid = first_invalid_utf8(text) == std::string::npos;
        std::optional<MarkupSpots> moved;
        if (spots) {
            moved = *spots;
        }
        TextSummary summary;
        summary.assign(text);
        for (size_t index = 0; index < entries_.size(); ++index) {
            if (!entries_[index].apply(text, summary, moved ? &*moved : nullptr)) {
                continue;
            }
            summary.assign(text);
            const bool now_valid = first_invalid_utf8(text) == std::string::npos;
            if (valid && !now_valid) {
                culprit = index;
            }
            valid = now_valid;
        }
    });
    const std::string where = " (first invalid byte at offset " + std::to_string(offset) + ")";
    if (!culprit) {
        throw std::invalid_argument(what + " is not valid UTF-8" + where);
    }
    throw std::invalid_argument(what + " is not valid UTF-8 after key " + quoted_key(pattern(*culprit)) + " (index " +
                                std::to_string(*culprit) + " in application order)" + where);
}
