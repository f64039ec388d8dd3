// The keys that PCRE2 serves against the standard library's own matcher:
// a key built from the input (from the translated subset and from outside
// it) and a few short texts are rewritten by a rule entry and by
// std::regex_replace with formats that show every match, its groups and the
// text around it; any difference aborts. std::regex (libstdc++) is the
// oracle, its quirks included.
//
// Input: the first byte picks how the key is made (built from tokens, or
// taken as raw bytes up to a zero byte); the rest feeds the choices.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "matching/literal_filter.h"
#include "matching/pcre2_replace.h"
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

// Bytes of texts: ASCII letters first, then UTF-8, line ends and a stray byte.
const char* const kTextPieces[] = {"a",   "b", "a", "b",  "c",  "A",  "B",    "x",        " ",
                                   "-",   "_", "0", "\n", "\r", "\v", "\r\n", "\xc3\xa9", "\xe3\x81\x82",
                                   "\xc3"};

const char* const kFormats[] = {"[$&|$1|$2|$3]", "$`<$'>", "$$-$0$12$9"};

constexpr size_t kMaxTokens = 12;
constexpr size_t kMaxTextPieces = 20;
constexpr size_t kTexts = 3;

std::string built_key(Choices& choices) {
    std::string key;
    const size_t count = 1 + choices.pick(kMaxTokens);
    int open = 0;
    for (size_t i = 0; i < count && !choices.empty(); ++i) {
        const std::string token = kTokens[choices.pick(sizeof kTokens / sizeof kTokens[0])];
        if (token == ")" && open == 0) {
            continue;
        }
        open += token == "(" || token == "(?:" ? 1 : token == ")" ? -1 : 0;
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
                 "PCRE2 and std::regex differ\n  key:      \"%s\"\n  format:   \"%s\"\n  text:     \"%s\"\n"
                 "  std::regex: \"%s\"\n  PCRE2:      \"%s\"\n",
                 shown(key).c_str(), shown(format).c_str(), shown(subject).c_str(), shown(expected).c_str(),
                 shown(got).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Choices choices(data, size);
    const std::string key = choices.byte() < 192 ? built_key(choices) : raw_key(choices);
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
    for (const char* format : kFormats) {
        RuleEntry entry(key, format);
        entry.compile();
        if (entry.engine() != KeyEngine::pcre2) {
            return 0;
        }
        for (const std::string& subject : texts) {
            std::string got = subject;
            TextSummary summary;
            summary.assign(got);
            try {
                entry.apply(got, summary);
            } catch (const MatchLimitReached&) {
                continue;  // both backtrack beyond reason: nothing to compare
            }
            const std::string expected = std::regex_replace(subject, oracle, format);
            if (got != expected) {
                differ(key, format, subject, expected, got);
            }
            const size_t matches = static_cast<size_t>(
                std::distance(std::sregex_iterator(subject.begin(), subject.end(), oracle), std::sregex_iterator()));
            if (entry.count_matches(subject) != matches) {
                differ(key, "(match count)", subject, std::to_string(matches),
                       std::to_string(entry.count_matches(subject)));
            }
        }
    }
    return 0;
}
