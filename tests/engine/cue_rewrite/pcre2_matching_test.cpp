// Keys served by PCRE2: which keys it takes, that they give std::regex's
// results (libstdc++'s quirks included), that long texts get through on a
// normal stack, and that a key backtracking beyond reason fails, naming the
// key and the text, instead of running on.
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "matching/pcre2/pcre2_replace.h"
#include "matching/pcre2/pcre2_syntax.h"
#include "matching/prefilter/literal_filter.h"
#include "matching/rule_entry.h"
#include "test_support.h"

namespace {

KeyEngine engine_of(const std::string& key) {
    RuleEntry entry(key, "");
    entry.compile();
    return entry.engine();
}

// The rule entry's result for `text`, `text` itself when it says unchanged.
std::string applied(const std::string& key, const std::string& format, const std::string& text) {
    RuleEntry entry(key, format);
    entry.compile();
    std::string out = text;
    TextSummary summary;
    summary.assign(out);
    entry.apply(out, summary);
    return out;
}

std::string oracle(const std::string& key, const std::string& format, const std::string& text) {
    return std::regex_replace(text, std::regex(key, std::regex_constants::icase), format);
}

TEST(Pcre2Matching, TakesTheSubsetAndLeavesTheRestToStdRegex) {
    const std::vector<std::tuple<std::string, KeyEngine>> cases = {
        {"sensei", KeyEngine::plain},
        {"\\bsensei\\b", KeyEngine::plain},
        {"(^|\\W)onii-chan\\b", KeyEngine::pcre2},
        {"-(san|chan|kun)\\b", KeyEngine::pcre2},
        {"\\b(\\w+)-san\\b", KeyEngine::pcre2},
        {"[Tt]anaka\\b", KeyEngine::pcre2},
        {"colou?r", KeyEngine::pcre2},
        {"a{2,3}?.*$", KeyEngine::pcre2},
        {"(?:ab|c)+", KeyEngine::pcre2},
        {"\\x41\\.\\n\\t[^\\s\\d]", KeyEngine::pcre2},
        {"caf\xc3\xa9|[\xc3\xa9]", KeyEngine::pcre2},
        {"(a)\\1", KeyEngine::pcre2},            // back-reference
        {"(\\w)\\1+", KeyEngine::pcre2},
        {"a(?=b)", KeyEngine::pcre2},            // lookahead
        {"^(\\w+\\s?)*(?=:)", KeyEngine::pcre2},
        {"a(?!\\w)", KeyEngine::pcre2},
        {"\\cJ", KeyEngine::pcre2},              // "\c" and the letter after it
        {"\\u0041", KeyEngine::pcre2},           // code point, cut to a byte
        {"[\\cA\\u0062]", KeyEngine::pcre2},
        {"a(?=)", KeyEngine::std_regex},         // lookahead that can match nothing
        {"a(?=b?)", KeyEngine::std_regex},
        {"a(?=^b)", KeyEngine::std_regex},       // "^", "\b" or a capture in a lookahead
        {"a(?=\\bb)", KeyEngine::std_regex},
        {"a(?=(b))", KeyEngine::std_regex},
        {"a**", KeyEngine::std_regex},           // stacked quantifiers
        {"xa+*", KeyEngine::std_regex},
        {"a]", KeyEngine::std_regex},            // "]" outside a bracket
        {"a}", KeyEngine::std_regex},            // "}" outside a count
        {"[[:alpha:]]", KeyEngine::std_regex},   // class name
        {"\\q", KeyEngine::std_regex},           // escaped letter
        {"(a*)*", KeyEngine::std_regex},         // repetition that can match nothing
        {"(?:a{0,40}|b)*x", KeyEngine::std_regex},
        {"(\\b)+", KeyEngine::std_regex},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(engine_of(key), expected) << key;
    }
}

TEST(Pcre2Matching, InvalidKeysFailAsStdRegexHasThem) {
    for (const std::string key : {"a{,2}", "(", "[b-a]", "a{2", "\\x4"}) {
        EXPECT_THROW(engine_of(key), std::regex_error) << key;
        EXPECT_FALSE(pcre2_pattern(key).has_value() && engine_of(key) == KeyEngine::pcre2) << key;
    }
}

TEST(Pcre2Matching, GivesStdRegexResults) {
    // key, text: each with every format below.
    const std::vector<std::tuple<std::string, std::string>> cases = {
        {"(^|\\W)onii-chan\\b", "Onii-chan, onii-chan! xonii-chan"},
        {"-(san|chan|kun)\\b", "Tanaka-san, Rin-chan-kun -sane"},
        {"\\b(\\w+)-san\\b", "Tanaka-san and mr-san-san"},
        {"^a|\\B", "ba"},        // "^" after an empty match at the start of a search
        {"\\b|x", " ax b"},      // empty matches at boundaries
        {"a*", "baaac"},         // empty and non-empty matches in turn
        {"a*?", "aab"},
        {"", "ab"},
        {"$", "ab"},
        {"^", "ab"},
        {"(a|b)*c", "xababcabc"},
        {"(a)|(b)", "abc"},
        {".", "a\nb\rc\vd\xc3\xa9"},
        {"\\s+", "a \t\n\v\f\rb"},
        {"[Z-a]", "zZaA_^`[\\]"},
        {"[\xc3-a]", "\xc3\xa9 a b z ~"},  // a range over signed bytes
        {"\\W", "a\xc3\xa9-_"},
        {"[^\\d\\s]x", "1x x ax"},
        {"(?:ab){2,3}", "abababababab"},
        {"b{0}c", "bc"},
        {"(a){0}b|(a){2}", "aaab"},
        {"(?:a|b){0,2}?c", "abc"},
        {"caf\xc3\xa9s?", "CAF\xc3\xa9 CAF\xc3\x89"},  // only ASCII letters fold
        {"(a)\\1", "aa aA Aa ab"},                   // back-references fold ASCII letters
        {"(?:(a)|b)\\1c", "bc aac"},                 // a group that took no part matches nothing
        {"(a)?\\1b", "b ab aab"},
        {"(?:(a)|(b))+\\1\\2", "abab ab"},            // captures of earlier repetitions stay
        {"(\\w)\\1+", "soooo good"},
        {"a(?=b)|b(?!a)", "ab ba bb"},
        {"\\w+(?=:)", "Name: text:"},
        {"a(?=\\w+$)", "a a ab"},
        {"\\cJ\\ca", "ja JA \n\x01"},              // libstdc++ reads "\cX" as X
        {"\\u0141|\\u00e9", "aA\xc3\xa9\xe9"},      // and "\uXXXX" as its low byte
    };
    const std::vector<std::string> formats = {"[$&|$1|$2]", "$`<$'>", "$$-$0$12$9"};
    for (const auto& [key, text] : cases) {
        ASSERT_EQ(engine_of(key), KeyEngine::pcre2) << key;
        for (const std::string& format : formats) {
            EXPECT_EQ(applied(key, format, text), oracle(key, format, text)) << key << " / " << format << " / " << text;
        }
    }
}

TEST(Pcre2Matching, GivesStdRegexResultsOnRandomTexts) {
    const std::vector<std::string> keys = {
        "\\b(a|ab)(c|bcd)?\\b", "(a+)+b", "[ab]+?c|^b", "\\Bb*", "(?:a|\\W)(b)?$", "(a)*|(b)+", ".{1,3}c",
    };
    std::mt19937 random(20261216);
    for (const std::string& key : keys) {
        ASSERT_EQ(engine_of(key), KeyEngine::pcre2) << key;
        for (int n = 0; n < 200; ++n) {
            const std::string text = random_text(random, "abcAB -\n", 12);
            ASSERT_EQ(applied(key, "<$&$1$2>", text), oracle(key, "<$&$1$2>", text)) << key << " / " << text;
        }
    }
}

TEST(Pcre2Matching, RunawayKeyFailsNamingTheKeyAndTheText) {
    RuleEntry entry("(a+)+$", "x");
    entry.compile();
    ASSERT_EQ(entry.engine(), KeyEngine::pcre2);
    std::string text = std::string(40, 'a') + "b";
    TextSummary summary;
    summary.assign(text);
    try {
        entry.apply(text, summary);
        FAIL() << "no exception";
    } catch (const MatchLimitReached& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The regular expression \"(a+)+$\" reached its match limit on the text \"" + std::string(40, 'a') +
                      "b\" (41 bytes): it backtracks too much there");
    }
    EXPECT_THROW(entry.count_matches(text), MatchLimitReached);
}

TEST(Pcre2Matching, LongTextsNeedNoLargeStack) {
    // A thread with a small stack of its own: nothing may recurse per byte.
    const std::string long_text = std::string(5 << 20, 'a').replace(1, 1, "b") + "cx";
    std::string alternation, dot, words;
    std::thread worker([&] {
        alternation = applied("(a|b)*c", "<$1>", long_text);
        dot = applied(".*x", "$&", long_text);
        words = applied("\\b(\\w+)x", "[$1]", long_text);
    });
    worker.join();
    EXPECT_EQ(alternation, "<a>x");
    EXPECT_EQ(dot, long_text);
    EXPECT_EQ(words, "[" + long_text.substr(0, long_text.size() - 1) + "]");
}

TEST(Pcre2Matching, OneKeyServesSeveralThreads) {
    RuleEntry entry("\\b(\\w+)-(san|kun)\\b", "$1");
    entry.compile();
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 500; ++n) {
                std::string text = "Rin-san, Kazuma-kun" + std::to_string(t);
                TextSummary summary;
                summary.assign(text);
                entry.apply(text, summary);
                results[t] = text;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (size_t t = 0; t < results.size(); ++t) {
        EXPECT_EQ(results[t], "Rin, Kazuma-kun" + std::to_string(t));
    }
}

}  // namespace
