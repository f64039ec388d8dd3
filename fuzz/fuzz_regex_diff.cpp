// The rule's matchers against the standard library's own: a key built from
// the input (from the translated subset and from outside it) and a few short
// texts are rewritten by a rule entry and by std::regex_replace with formats
// that show every match, its groups and the text around it; any difference
// aborts. std::regex (libstdc++) is the oracle, its quirks included. Keys
// that PCRE2 serves check the translation and the literal prefilter; keys
// left to std::regex check the prefilter, which must never skip a text the
// key would change.
//
// Input: the first byte picks how the key is made (built from tokens of one
// table or of both, or taken as raw bytes up to a zero byte); the rest feeds
// the choices.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "matching/pcre2/pcre2_replace.h"
#include "matching/prefilter/literal_filter.h"
#include "matching/prefilter/required_literal.h"
#include "matching/rule_entry.h"

namespace {

class Choices {
public:
    Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    size_t pick(size_t count) { return empty() ? 0 : data_[pos_++] % count; }
    uint8_t byte() { return empty() ? 0 : data_[pos_++]; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Pieces of keys: mostly the translated subset, some beyond it.
const char* const kTokens[] = {
    "a",      "b",   "c",     "A",       "x",     "-",     " ",       "_",      "0",      "\xc3\xa9",    "\xc3",
    ".",      "\\w", "\\W",   "\\d",     "\\D",   "\\s",   "\\S",     "\\b",    "\\B",    "^",           "$",
    "(",      "(",   "(?:",   ")",       ")",     "|",     "|",       "*",      "+",      "?",           "*?",
    "+?",     "??",  "{2}",   "{1,2}",   "{0,}",  "{1,}?", "[ab]",    "[^a-c]", "[\\w-]", "[a-]",        "[Z-a]",
    "[^\\s]", "[.]", "[\\b]", "[\\xc3]", "\\.",   "\\-",   "\\n",     "\\r",    "\\v",    "\\t",         "\\x41",
    "\\xc3",  "\\1", "(?=a)", "(?!b)",   "\\cJ",  "a{,2}", "\\u0041", "]",      "}",      "[[:alpha:]]", "\\0",
    "\\z",    "a**", "\\\\",  "{0}",     "{0,1}", "{3,}",
};

// Pieces beyond the first table: lookaheads, back-references, "\c", "\u" and
// stacked quantifiers. Inputs whose first byte picks a key built from both
// tables get them; the others keep the key they always gave.
const char* const kMoreTokens[] = {
    "(?=",     "(?!", "(?=a)",  "(?!\\w)",  "(?=\\w+)", "\\1", "\\2", "\\cA",     "\\ca", "\\c1",  "\\u00e9", "\\u0061",
    "\\U0041", "+*",  "{1}{0}", "{2}{0,1}", "*+",       "??*", "+?+", "(?:ab)+*", "(a)",  "(a|b)", "(?=$)",   "(?!a|b)",
};

// Bytes of texts: ASCII letters first, then UTF-8, line ends and a stray byte.
const char* const kTextPieces[] = {"a",   "b", "a", "b",  "c",  "A",  "B",    "x",        " ",
                                   "-",   "_", "0", "\n", "\r", "\v", "\r\n", "\xc3\xa9", "\xe3\x81\x82",
                                   "\xc3"};

const char* const kFormats[] = {"[$&|$1|$2|$3]", "$`<$'>", "$$-$0$12$9"};

constexpr size_t kMaxTokens = 12;
constexpr size_t kMaxTextPieces = 20;
constexpr size_t kTexts = 3;

constexpr size_t kFirstTableSize = sizeof kTokens / sizeof kTokens[0];
constexpr size_t kAllTokens = kFirstTableSize + sizeof kMoreTokens / sizeof kMoreTokens[0];

// A key of `tokens` tokens picked from the first table, then the second.
std::string built_key(Choices& choices, size_t tokens) {
    std::string key;
    const size_t count = 1 + choices.pick(kMaxTokens);
    int open = 0;
    for (size_t i = 0; i < count && !choices.empty(); ++i) {
        const size_t picked = choices.pick(tokens);
        const std::string token = picked < kFirstTableSize ? kTokens[picked] : kMoreTokens[picked - kFirstTableSize];
        if (token == ")" && open == 0) {
            continue;
        }
        open += token == "(" || token == "(?:" || token == "(?=" || token == "(?!" ? 1 : token == ")" ? -1 : 0;
        key += token;
    }
    key.append(static_cast<size_t>(open), ')');
    return key;
}

std::string raw_key(Choices& choices) {
    std::string key;
    while (!choices.empty() && key.size() < 24) {
        const char byte = static_cast<char>(choices.byte());
        if (byte == '\0') {
            break;
        }
        key += byte;
    }
    return key;
}

std::string text(Choices& choices) {
    std::string out;
    const size_t count = choices.pick(kMaxTextPieces + 1);
    for (size_t i = 0; i < count; ++i) {
        out += kTextPieces[choices.pick(sizeof kTextPieces / sizeof kTextPieces[0])];
    }
    return out;
}

// libstdc++ reads a back-reference's number into a long without a bound:
// more digits overflow it inside std::regex itself (undefined behaviour the
// sanitizer stops at), before either matcher is involved.
bool has_overlong_number(const std::string& key) {
    size_t digits = 0;
    for (char byte : key) {
        digits = byte >= '0' && byte <= '9' ? digits + 1 : 0;
        if (digits > 9) {
            return true;
        }
    }
    return false;
}

std::string shown(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        char hex[8];
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

[[noreturn]] void differ(const std::string& key, const std::string& format, const std::string& subject,
                         const std::string& expected, const std::string& got) {
    std::fprintf(stderr,
                 "The rule and std::regex differ\n  key:      \"%s\"\n  format:   \"%s\"\n  text:     \"%s\"\n"
                 "  std::regex: \"%s\"\n  rule:       \"%s\"\n",
                 shown(key).c_str(), shown(format).c_str(), shown(subject).c_str(), shown(expected).c_str(),
                 shown(got).c_str());
    std::abort();
}

// A PCRE2 key's rewrite of `subject` against std::regex_replace's, and its
// match count against std::sregex_iterator's.
void compare(const RuleEntry& entry, const std::regex& oracle, const std::string& subject) {
    const std::string& key = entry.pattern();
    std::string got = subject;
    TextSummary summary;
    summary.assign(got);
    try {
        entry.apply(got, summary);
    } catch (const MatchLimitReached&) {
        return;  // both backtrack beyond reason: nothing to compare
    }
    const std::string expected = std::regex_replace(subject, oracle, entry.format());
    if (got != expected) {
        differ(key, entry.format(), subject, expected, got);
    }
    const size_t matches = static_cast<size_t>(
        std::distance(std::sregex_iterator(subject.begin(), subject.end(), oracle), std::sregex_iterator()));
    if (entry.count_matches(subject) != matches) {
        differ(key, "(match count)", subject, std::to_string(matches), std::to_string(entry.count_matches(subject)));
    }
}

// A key left to std::regex is std::regex itself once the prefilter lets a
// text through: what is left to check is that a text the prefilter skips
// (it holds none of the key's required literals) has no match. Only those
// texts are searched, which keeps keys that backtrack much cheap.
void check_prefilter(const std::string& key, const std::regex& oracle, const std::string& subject) {
    const std::vector<std::string> literals = required_literals(key);
    if (literals.empty()) {
        return;
    }
    for (const std::string& literal : literals) {
        if (contains_folded(subject, literal)) {
            return;
        }
    }
    if (std::regex_search(subject, oracle)) {
        differ(key, "(prefilter)", subject, "a match", "skipped: none of its required literals");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Choices choices(data, size);
    // First byte: below 178 the first table, 192 and from 240 raw bytes, the
    // rest both tables.
    const uint8_t kind = choices.byte();
    const std::string key = kind < 178                   ? built_key(choices, kFirstTableSize)
                            : kind == 192 || kind >= 240 ? raw_key(choices)
                                                         : built_key(choices, kAllTokens);
    if (has_overlong_number(key)) {
        return -1;
    }
    std::regex oracle;
    try {
        oracle = std::regex(key, std::regex_constants::icase);
    } catch (const std::regex_error&) {
        return -1;  // refused alike by the rule, which compiles with std::regex first
    }
    std::vector<std::string> texts;
    for (size_t i = 0; i < kTexts; ++i) {
        texts.push_back(text(choices));
    }
    RuleEntry probe(key, "");
    probe.compile();
    if (probe.engine() != KeyEngine::pcre2) {
        for (const std::string& subject : texts) {
            check_prefilter(key, oracle, subject);
        }
        return 0;
    }
    for (const char* format : kFormats) {
        RuleEntry entry(key, format);
        entry.compile();
        for (const std::string& subject : texts) {
            compare(entry, oracle, subject);
        }
    }
    return 0;
}
