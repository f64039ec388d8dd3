// Applying one key of a replacement rule.
#include "matching/rule_entry.h"

#include <iterator>

#include "matching/match_splice.h"
#include "matching/pcre2/pcre2_replace.h"
#include "matching/pcre2/pcre2_syntax.h"
#include "matching/prefilter/required_literal.h"

RuleEntry::RuleEntry(std::string pattern, std::string format)
    : pattern_(std::move(pattern)), format_(std::move(format)), plain_(classify_plain_key(pattern_)) {
    if (plain_) {
        plain_format_.emplace(format_);
        plain_signature_.emplace(plain_->folded);
    }
}

void RuleEntry::compile() {
    if (ready()) {
        return;
    }
    auto compiled = std::make_unique<std::regex>(pattern_, std::regex_constants::icase);
    // A key the reader does not follow gets neither PCRE2 nor a prefilter.
    std::unique_ptr<Pcre2Key> pcre2;
    if (const std::optional<KeyAlternatives> tree = parse_key(pattern_)) {
        if (std::optional<std::string> translated = pcre2_pattern(pattern_, *tree)) {
            pcre2 = Pcre2Key::compile(*translated);
        }
        for (std::string& literal : required_literals(*tree)) {
            LiteralSignature signature(literal);
            required_.push_back({std::move(literal), std::move(signature)});
        }
    }
    if (pcre2 && pcre2->groups() != compiled->mark_count()) {
        pcre2.reset();
    }
    if (pcre2) {
        pcre2_format_.emplace(format_, pcre2->groups());
        pcre2_ = std::move(pcre2);
        return;
    }
    shape_ = matcher_shape(pattern_);
    compiled_ = std::move(compiled);
}

bool RuleEntry::apply_plain(std::string& text, std::string& before, MarkupSpots* spots) const {
    if (!replace_plain_matches(text, *plain_, *plain_format_, before, spots)) {
        return false;
    }
    text.swap(before);
    return true;
}

// A text that holds none of the key's required literals cannot match and is
// left as regex_replace would leave it.
bool RuleEntry::may_match(const std::string& text, const TextSummary& summary) const {
    if (required_.empty()) {
        return true;
    }
    for (const RequiredLiteral& literal : required_) {
        if (summary.may_contain(literal.signature) && contains_folded(text, literal.folded)) {
            return true;
        }
    }
    return false;
}

// With spots, a replacement that gives the same bytes back still moved the
// spots, so the result is taken whatever it is.
bool RuleEntry::apply_expression(std::string& text, const TextSummary& summary, MarkupSpots* spots) const {
    if (!may_match(text, summary)) {
        return false;
    }
    std::string rewritten;
    if (pcre2_) {
        if (!replace_pcre2_matches(text, *pcre2_, pattern_, *pcre2_format_, rewritten, spots)) {
            return false;
        }
    } else {
        require_matcher_stack(pattern_, shape_, text.size());
        if (spots) {
            if (!replace_std_matches(text, rewritten, spots)) {
                return false;
            }
        } else {
            rewritten = std::regex_replace(text, *compiled_, format_);
        }
    }
    if (spots == nullptr && rewritten == text) {
        return false;
    }
    text.swap(rewritten);
    return true;
}

// regex_replace's walk, replacing only the matches the spots allow.
bool RuleEntry::replace_std_matches(const std::string& text, std::string& out, MarkupSpots* spots) const {
    MatchSplice splice(text, out, spots);
    for (std::sregex_iterator match(text.begin(), text.end(), *compiled_), done; match != done; ++match) {
        const size_t begin = static_cast<size_t>(match->position(0));
        const size_t end = begin + static_cast<size_t>(match->length(0));
        if (splice.allows(begin, end)) {
            splice.start(begin);
            match->format(std::back_inserter(out), format_);
            splice.finish(end);
        } else {
            splice.skip(end);
        }
    }
    return splice.close();
}

size_t RuleEntry::count_matches(const std::string& text) const {
    if (plain_) {
        return count_plain_matches(text, *plain_);
    }
    if (pcre2_) {
        return count_pcre2_matches(text, *pcre2_, pattern_);
    }
    require_matcher_stack(pattern_, shape_, text.size());
    return static_cast<size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), *compiled_), std::sregex_iterator()));
}

bool RuleEntry::would_change(const std::string& text, const TextSummary& summary) const {
    // The filters first: most keys cannot match most texts, and need no copy.
    if (plain_ ? !summary.may_contain(*plain_signature_) : !may_match(text, summary)) {
        return false;
    }
    std::string copy = text;
    return apply(copy, summary) && copy != text;
}
