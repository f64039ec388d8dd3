// Applying one key of a replacement rule.
#include "rule_entry.h"

#include <iterator>

#include "ascii_fold.h"
#include "required_literal.h"

namespace {

// Tests ASCII ranges directly, so the locale has no say and the bytes of non-ASCII UTF-8
// characters count as non-word.
bool is_word_byte(char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_';
}

// Plain matches, found as replacePlainMatches finds them.
bool plain_match_at(const std::string& text, size_t pos, const PlainKey& key) {
    // The caller must ensure that pos plus the key's length stays within the text, as the loop
    // reads without checking.
    const std::string& folded = key.folded;
    for (size_t i = 0; i < folded.size(); ++i) {
        if (foldAscii(static_cast<unsigned char>(text[pos + i])) != static_cast<unsigned char>(folded[i])) {
            return false;
        }
    }
    // A boundary needs exactly one word byte among the two neighbours, and the start of the text
    // counts as non-word. For "cat" in "concat", n and c are both word bytes, so the match is
    // refused.
    if (key.boundaryBefore && (pos > 0 && is_word_byte(text[pos - 1])) == is_word_byte(text[pos])) {
        return false;
    }
    const size_t end = pos + folded.size();
    if (key.boundaryAfter && (end < text.size() && is_word_byte(text[end])) == is_word_byte(text[end - 1])) {
        return false;
    }
    return true;
}

// Matches do not overlap: "aa" in "aaa" counts once, since the scan resumes at 2, where too few
// bytes remain. The key must not be empty, because its length is the step past a match.
size_t count_plain_matches(const std::string& text, const PlainKey& key) {
    size_t count = 0;
    const size_t length = key.folded.size();
    for (size_t pos = 0; pos + length <= text.size();) {
        if (plain_match_at(text, pos, key)) {
            ++count;
            pos += length;
        } else {
            ++pos;
        }
    }
    return count;
}

}  // namespace

// The key is classified from the member pattern_, as the parameter has already been moved from.
RuleEntry::RuleEntry(std::string pattern, std::string format)
    : pattern_(std::move(pattern)), format_(std::move(format)), plain_(classifyPlainKey(pattern_)) {
    if (plain_) {
        plain_format_.emplace(format_);
        plain_signature_.emplace(plain_->folded);
    }
}

void RuleEntry::compile() {
    if (ready()) {
        return;
    }
    // Compiled before anything is stored, so a malformed pattern throws with required_ and shape_
    // untouched.
    auto compiled = std::make_unique<std::regex>(pattern_, std::regex_constants::icase);
    for (std::string& literal : requiredLiterals(pattern_)) {
        // The signature must be built before the literal is moved into the list.
        LiteralSignature signature(literal);
        required_.push_back({std::move(literal), std::move(signature)});
    }
    shape_ = matcherShape(pattern_);
    compiled_ = std::move(compiled);
}

bool RuleEntry::apply_plain(std::string& text) const {
    std::string rewritten;
    if (!replacePlainMatches(text, *plain_, *plain_format_, rewritten)) {
        return false;
    }
    text.swap(rewritten);
    return true;
}

// A text that holds none of the key's required literals cannot match and is
// left as regex_replace would leave it.
bool RuleEntry::may_match(const std::string& text, const TextSummary& summary) const {
    // Having no required literals proves nothing about the text, so the expression has to be
    // tried.
    if (required_.empty()) {
        return true;
    }
    for (const RequiredLiteral& literal : required_) {
        // The summary check comes first and can spare the search through the text. It must
        // describe this very text, since a stale summary could rule out a real match.
        if (summary.mayContain(literal.signature) && containsFolded(text, literal.folded)) {
            return true;
        }
    }
    return false;
}

// Rethrows the shortage as its own type with the message kept, so callers can tell it from other
// runtime errors.
void RuleEntry::require_stack(size_t text_bytes) const {
    try {
        requireMatcherStack(pattern_, shape_, text_bytes);
    } catch (const std::runtime_error& error) {
        throw MatcherStackShortage(error.what());
    }
}

bool RuleEntry::apply_expression(std::string& text, const TextSummary& summary) const {
    if (!may_match(text, summary)) {
        return false;
    }
    // Checked before matching, because a stack overflow inside the matcher could not be caught as
    // an exception.
    require_stack(text.size());
    std::string rewritten = std::regex_replace(text, *compiled_, format_);
    // A match can be replaced by itself, as with the format "$&"; true therefore means that the
    // text really changed.
    if (rewritten == text) {
        return false;
    }
    text.swap(rewritten);
    return true;
}

// A key that is not plain must have been compiled first, as compiled_ is dereferenced. Empty
// matches count too: "x*" on "ab" gives 3.
size_t RuleEntry::count_matches(const std::string& text) const {
    if (plain_) {
        return count_plain_matches(text, *plain_);
    }
    require_stack(text.size());
    return static_cast<size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), *compiled_), std::sregex_iterator()));
}
