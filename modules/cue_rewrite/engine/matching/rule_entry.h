// One key of a replacement rule and what applying it needs: a plain word is
// matched directly; a key of the subset that PCRE2 matches alike is compiled
// by PCRE2; any other key by std::regex, with the shape of its automaton.
// Expressions keep the literals that every match holds, to skip texts.
#pragma once

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "matching/markup_spots.h"
#include "matching/match_format.h"
#include "matching/pcre2/pcre2_key.h"
#include "matching/plain/plain_key.h"
#include "matching/prefilter/literal_filter.h"
#include "matching/std_regex/stack_budget.h"

// Which matcher serves a key.
enum class KeyEngine { plain, pcre2, std_regex };

class RuleEntry {
public:
    RuleEntry(std::string pattern, std::string format);

    // Compiles the expression of a key that is not a plain word; throws
    // std::regex_error for an invalid one (std::regex decides which keys are
    // valid, whichever matcher serves them). Plain words are always ready.
    void compile();
    bool ready() const { return plain_.has_value() || pcre2_ != nullptr || compiled_ != nullptr; }
    // The matcher of a ready entry.
    KeyEngine engine() const { return plain_ ? KeyEngine::plain : pcre2_ ? KeyEngine::pcre2 : KeyEngine::std_regex; }

    const std::string& pattern() const { return pattern_; }
    const std::string& format() const { return format_; }
    // The key as a plain word, or null when it is an expression.
    const PlainKey* plain_key() const { return plain_ ? &*plain_ : nullptr; }

    // Replaces every match in `text`, whose summary is `summary`, as
    // std::regex_replace does; false when no key matched (a plain key may
    // give the same bytes back and still say true). The entry must be ready.
    // Throws MatcherStackShortage when the calling thread's stack is too
    // small for std::regex over this text, and MatchLimitReached when PCRE2
    // gives up on it. With `spots`, `text` is a plain text that had markup:
    // only the matches the spots allow are replaced, the spots move, and true
    // means some match was replaced.
    bool apply(std::string& text, const TextSummary& summary, MarkupSpots* spots = nullptr) const {
        // Most keys miss most texts: the plain keys' test stays inline.
        if (plain_) {
            std::string before;
            return summary.may_contain(*plain_signature_) && apply_plain(text, before, spots);
        }
        return apply_expression(text, summary, spots);
    }

    // apply for a plain key, without the summary's test: for a text already
    // found to hold the key's word. After a change, `before` holds the text
    // as it was (its buffer is reused for the new text).
    bool apply_plain(std::string& text, std::string& before, MarkupSpots* spots) const;

    // How many matches apply would replace in `text`.
    size_t count_matches(const std::string& text) const;

    // Whether apply would give `text`, whose summary is `summary`, other
    // bytes; `text` itself stays as it is.
    bool would_change(const std::string& text, const TextSummary& summary) const;

private:
    struct RequiredLiteral {
        std::string folded;
        LiteralSignature signature;
    };
    bool apply_expression(std::string& text, const TextSummary& summary, MarkupSpots* spots) const;
    bool replace_std_matches(const std::string& text, std::string& out, MarkupSpots* spots) const;
    bool may_match(const std::string& text, const TextSummary& summary) const;

    std::string pattern_;
    std::string format_;
    std::optional<PlainKey> plain_;
    std::optional<MatchFormat> plain_format_;
    std::optional<LiteralSignature> plain_signature_;
    std::unique_ptr<Pcre2Key> pcre2_;
    std::optional<MatchFormat> pcre2_format_;
    std::unique_ptr<std::regex> compiled_;
    std::vector<RequiredLiteral> required_;  // any one of them; none: no filter
    MatcherShape shape_;
};
