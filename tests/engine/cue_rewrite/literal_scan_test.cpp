// The literal automaton and the rule's plain keys found with it: compared
// with a plain search, and with the rule trying every key on every text.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "matching/ascii_bytes.h"
#include "matching/compiled_rule.h"
#include "matching/plain/literal_automaton.h"
#include "test_support.h"
#include "words/word_list.h"

namespace {

// Small alphabets make keys overlap, nest and recur; "\xc3\xa9" is é.
const std::string kTextAlphabet = "abAB _-\xc3\xa9\xc3\x89";
const std::string kKeyAlphabet = "abAB\xc3\xa9";

std::vector<uint32_t> naive_find(const std::vector<std::string>& literals, const std::string& text) {
    const std::string folded = fold_ascii(text);
    std::vector<uint32_t> found;
    for (size_t id = 0; id < literals.size(); ++id) {
        if (folded.find(literals[id]) != std::string::npos) {
            found.push_back(static_cast<uint32_t>(id));
        }
    }
    return found;
}

std::vector<uint32_t> distinct(std::vector<uint32_t> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// One to twelve distinct, non-empty, folded literals of at most `longest` bytes.
std::vector<std::string> random_literals(std::mt19937& random, unsigned longest) {
    std::vector<std::string> literals;
    for (unsigned n = 1 + random() % 12; literals.size() < n;) {
        std::string literal = fold_ascii(random_text(random, kKeyAlphabet, longest));
        if (!literal.empty() && std::find(literals.begin(), literals.end(), literal) == literals.end()) {
            literals.push_back(literal);
        }
    }
    return literals;
}

TEST(LiteralAutomaton, FindsWhatAPlainSearchFinds) {
    std::mt19937 random(28);
    for (int round = 0; round < 300; ++round) {
        const std::vector<std::string> literals = random_literals(random, 5);
        const std::vector<std::string_view> views(literals.begin(), literals.end());
        const LiteralAutomaton tabled(views);
        const LiteralAutomaton untabled(views, 0);
        for (int t = 0; t < 20; ++t) {
            const std::string text = random_text(random, kTextAlphabet, 24);
            std::vector<uint32_t> found;
            tabled.find(text, found);
            ASSERT_EQ(distinct(found), naive_find(literals, text)) << "text '" << text << "'";
            found.clear();
            untabled.find(text, found);
            ASSERT_EQ(distinct(found), naive_find(literals, text)) << "text '" << text << "' without a table";
        }
    }
}

TEST(LiteralAutomaton, ReportsEveryOccurrenceOfNestedLiterals) {
    const std::vector<std::string_view> literals = {"he", "she", "his", "hers", "e"};
    const LiteralAutomaton automaton(literals);
    std::vector<uint32_t> found;
    automaton.find("uSHErs", found);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<uint32_t>{0, 1, 3, 4}));
}

using Occurrences = std::vector<std::pair<uint32_t, size_t>>;  // (id, end), sorted

Occurrences naive_occurrences(const std::vector<std::string>& literals, const std::string& text) {
    const std::string folded = fold_ascii(text);
    Occurrences found;
    for (size_t id = 0; id < literals.size(); ++id) {
        for (size_t at = folded.find(literals[id]); at != std::string::npos; at = folded.find(literals[id], at + 1)) {
            found.emplace_back(static_cast<uint32_t>(id), at + literals[id].size());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

Occurrences occurrences(const LiteralAutomaton& automaton, const std::string& text) {
    Occurrences found;
    automaton.for_each_match(text, [&](uint32_t id, size_t end) { found.emplace_back(id, end); });
    std::sort(found.begin(), found.end());
    return found;
}

// Each occurrence once with where it ends, also across the middle of the
// text, where a table's two walks meet.
TEST(LiteralAutomaton, ReportsEachOccurrenceOnceWhereItEnds) {
    std::mt19937 random(29);
    for (int round = 0; round < 300; ++round) {
        const std::vector<std::string> literals = random_literals(random, 7);
        const std::vector<std::string_view> views(literals.begin(), literals.end());
        const LiteralAutomaton tabled(views);
        const LiteralAutomaton untabled(views, 0);
        for (int t = 0; t < 20; ++t) {
            const std::string text = random_text(random, kTextAlphabet, 40);
            ASSERT_EQ(occurrences(tabled, text), naive_occurrences(literals, text)) << "text '" << text << "'";
            ASSERT_EQ(occurrences(untabled, text), naive_occurrences(literals, text)) << "text '" << text << "'";
        }
    }
}

// More rows than 16-bit numbers can name: the table's entries are wider.
TEST(LiteralAutomaton, FindsWithMoreRowsThanSixteenBitsName) {
    std::mt19937 random(30);
    std::vector<std::string> literals;
    for (std::set<std::string> seen; literals.size() < 9000;) {
        std::string literal = random_text(random, "abcdefghijklmnopqrstuvwxyz", 12);
        if (literal.size() >= 9 && seen.insert(literal).second) {
            literals.push_back(literal);
        }
    }
    const std::vector<std::string_view> views(literals.begin(), literals.end());
    const LiteralAutomaton automaton(views);
    for (int t = 0; t < 50; ++t) {
        const std::string& some = literals[random() % literals.size()];
        const std::string text = "x" + some.substr(2) + " " + literals[random() % literals.size()] + some;
        ASSERT_EQ(occurrences(automaton, text), naive_occurrences(literals, text)) << "text '" << text << "'";
    }
}

// Up to `max_tokens` whole characters from `alphabet`.
std::string random_utf8(std::mt19937& random, const std::vector<std::string>& alphabet, unsigned max_tokens) {
    std::string text;
    for (unsigned n = random() % (max_tokens + 1); n > 0; --n) {
        text += alphabet[random() % alphabet.size()];
    }
    return text;
}

const std::vector<std::string> kTextTokens = {"a", "b", "A", "B", " ", "_", "-", "\xc3\xa9", "\xc3\x89"};
const std::vector<std::string> kKeyTokens = {"a", "b", "A", "B", "\xc3\xa9"};

// A random key: mostly plain words (some with "\b", some with escaped
// punctuation), now and then an expression.
std::string random_key(std::mt19937& random) {
    const std::string first = kKeyTokens[random() % kKeyTokens.size()];
    const std::string word = first + random_utf8(random, kKeyTokens, 3);
    switch (random() % 8) {
        case 0:
            return "\\b" + word + "\\b";
        case 1:
            return "\\b" + word;
        case 2:
            return word + "\\b";
        case 3:
            return word + "\\-";
        case 4:
            return word.substr(0, 1) + "+" + word.substr(1);
        default:
            return word;
    }
}

// Replacements that make or break later keys' matches.
std::string random_format(std::mt19937& random) {
    switch (random() % 5) {
        case 0:
            return "";
        case 1:
            return "$&$&";
        case 2:
            return "[$&]";
        default:
            return random_text(random, kTextAlphabet, 4);
    }
}

CompiledRule rule_with_scan(const WordList& words, LiteralScan scan) {
    CompiledRule rule = CompiledRule::in_order(words, "words.json");
    rule.set_literal_scan(scan);
    return rule;
}

// What a rule makes of a text: the rewritten text, the keys that changed it,
// and the text with markup spots; or the error it throws.
std::string outcome(const CompiledRule& rule, const std::string& text) {
    try {
        std::string plain = text;
        std::vector<KeyChange> found;
        std::string result = rule.changes(plain, found) ? "changed " : "same ";
        result += plain + " |";
        for (const KeyChange& change : found) {
            result += " " + std::to_string(change.index) + "x" + std::to_string(change.matches);
        }
        // An empty spot and a one-byte stand-in, each at a character's start.
        const size_t middle = text.size() / 2;
        const auto starts_character = [&](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80; };
        MarkupSpots spots;
        if (text.size() > 2 && starts_character(1) && static_cast<unsigned char>(text[middle]) < 0x80) {
            spots.add(1, 1);
            spots.add(middle, middle + 1);
        }
        std::string marked = text;
        result += rule.rewrite_around(marked, spots, nullptr) ? " | changed " : " | same ";
        return result + marked;
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

// The same texts through both ways of choosing keys.
void expect_same_results(const WordList& words, const std::vector<std::string>& texts) {
    const CompiledRule scanned = rule_with_scan(words, LiteralScan::always);
    const CompiledRule every_key = rule_with_scan(words, LiteralScan::never);
    for (const std::string& text : texts) {
        EXPECT_EQ(outcome(scanned, text), outcome(every_key, text)) << "text '" << text << "'";
    }
}

TEST(LiteralScan, GivesTheResultsOfTryingEveryKey) {
    std::mt19937 random(2028);
    for (int round = 0; round < 200; ++round) {
        WordList words;
        for (unsigned n = 1 + random() % 40; words.size() < n;) {
            words.emplace_back(random_key(random), random_format(random));
        }
        std::vector<std::string> texts;
        for (int t = 0; t < 15; ++t) {
            texts.push_back(random_utf8(random, kTextTokens, 30));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expect_same_results(words, texts);
    }
}

TEST(LiteralScan, LaterKeysSeeWhatEarlierKeysLeft) {
    const WordList words = {{"cat", "dog"}, {"\\bdog\\b", "wolf"}, {"wolf", ""}, {"\\bcow", "cat"}, {"cat", "x"}};
    for (LiteralScan scan : {LiteralScan::always, LiteralScan::never}) {
        const CompiledRule rule = rule_with_scan(words, scan);
        std::string text = "Cat cows, catalogue";
        EXPECT_TRUE(rule.rewrite(text));
        EXPECT_EQ(text, " xs, dogalogue");
    }
}

TEST(LiteralScan, ExampleWordsOverExampleSubtitles) {
    const WordList words = [] {
        WordList list;
        for (const auto& pair : loadReplacementWords(CV_SOURCE_DIR "/examples/words.json")) {
            list.push_back(pair);
        }
        return list;
    }();
    std::vector<std::string> texts;
    for (const char* name : {"ep01.srt", "ep01.ja.srt", "ep01.ass"}) {
        std::istringstream lines(read_file(std::string(CV_SOURCE_DIR "/examples/") + name));
        for (std::string line; std::getline(lines, line);) {
            texts.push_back(line);
        }
    }
    ASSERT_GT(texts.size(), 20u);
    expect_same_results(words, texts);
}

// Longer texts, so that a change is rescanned over part of the text only.
TEST(LiteralScan, GivesTheResultsOfTryingEveryKeyOnLongTexts) {
    std::mt19937 random(2029);
    for (int round = 0; round < 100; ++round) {
        WordList words;
        for (unsigned n = 1 + random() % 40; words.size() < n;) {
            words.emplace_back(random_key(random), random_format(random));
        }
        std::vector<std::string> texts;
        for (int t = 0; t < 10; ++t) {
            texts.push_back(random_utf8(random, kTextTokens, 150));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expect_same_results(words, texts);
    }
}

// What a change makes just inside the reach of the rescan around it (the
// longest literal's length either side), in the middle of a long text.
TEST(LiteralScan, FindsWhatAChangeMakesAtTheEdgesOfItsRescan) {
    struct Case {
        WordList words;
        std::string text;
        std::string expected;
    };
    const std::string far(60, ' ');
    const std::vector<Case> cases = {
        // a deletion makes the boundary before or after a literal
        {{{"x", ""}, {"\\bcat\\b", "dog"}}, "xcat", "dog"},
        {{{"x", ""}, {"\\bcat\\b", "dog"}}, "catx", "dog"},
        {{{"xx", ""}, {"\\bcat\\b", "dog"}}, "caxxt", "dog"},
        // a replacement completes the longest literal at its last or first byte
        {{{"q", "t"}, {"longcat", "X"}}, "longcaq", "X"},
        {{{"q", "l"}, {"longcat", "X"}}, "qongcat", "X"},
        // ... whose boundary looks one byte beyond the literal's length
        {{{"q", "t"}, {"\\blongcat\\b", "X"}}, "-longcaq-", "-X-"},
        {{{"q", "t"}, {"\\blongcat\\b", "X"}}, "alongcaq", "alongcat"},
        // one key's changes far apart
        {{{"q", "t"}, {"\\bcat\\b", "dog"}}, "caq" + far + "caq", "dog" + far + "dog"},
        // an expression's change
        {{{"c[a]t", "cow"}, {"\\bcow\\b", "ox"}}, "cat", "ox"},
        // a replacement the same folded, then a key of the same literal
        {{{"cat", "CAT"}, {"\\bcat\\b", "dog"}}, "cat", "dog"},
        // a change that undoes a later key's match
        {{{"cat", "cot"}, {"\\bcat\\b", "dog"}, {"\\bcot", "cut"}}, "cat", "cut"},
    };
    for (const Case& test : cases) {
        const std::string text = "le " + far + test.text + far + " ri";
        const std::string expected = "le " + far + test.expected + far + " ri";
        for (LiteralScan scan : {LiteralScan::always, LiteralScan::never}) {
            std::string rewritten = text;
            rule_with_scan(test.words, scan).rewrite(rewritten);
            EXPECT_EQ(rewritten, expected) << "text '" << test.text << "'";
        }
        expect_same_results(test.words, {text});
    }
}

}  // namespace
