// Loading the word file and the replacement rule: order, chaining, formats,
// case folding and the timing of invalid expressions.
#include <filesystem>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matching/replacement_words.h"
#include "test_support.h"
#include "words/word_list.h"

namespace {

class LoadWordsTest : public WorkDirTest {};

struct LoadCase {
    std::string name;
    std::string document;
    WordMap expected;
};

// Pins how each JSON value becomes text: a string stays as it is, null becomes an empty string,
// and a real takes its %.17g form, so 2.0 loads as "2" but 0.1 as "0.10000000000000001". The
// document "null" loads as an empty map, just like "{}".
TEST_F(LoadWordsTest, ReadsMembersIntoByteOrderedMap) {
    const std::vector<LoadCase> cases = {
        {"empty object", "{}", {}},
        {"null document", "null", {}},
        {"strings", R"({"colour": "color", "B": "y", "b": "x"})", {{"B", "y"}, {"b", "x"}, {"colour", "color"}}},
        {"non-string values",
         R"({"n": null, "t": true, "f": false, "i": 12, "neg": -3})",
         {{"f", "false"}, {"i", "12"}, {"n", ""}, {"neg", "-3"}, {"t", "true"}}},
        {"reals by their %.17g text",
         R"({"two": 2.0, "hundred": 1e2, "tenth": 0.1, "big": 123456789012345678901234567890})",
         {{"big", "1.2345678901234568e+29"}, {"hundred", "100"}, {"tenth", "0.10000000000000001"}, {"two", "2"}}},
        {"repeated member keeps the last", R"({"a": "1", "a": "2"})", {{"a", "2"}}},
        {"escapes arrive as UTF-8", R"({"caf\u00e9": "tab\there"})", {{"caf\xC3\xA9", "tab\there"}}},
    };
    for (const LoadCase& c : cases) {
        // Each case reuses the one file name, so write_file has to replace the former contents.
        write_file("words.json", c.document);
        EXPECT_EQ(loadReplacementWords("words.json"), c.expected) << c.name;
    }
    // The map order is plain byte order, whatever the file order.
    write_file("words.json", R"({"abc": "1", "a": "2", "ab": "3", "B": "4"})");
    // Comparing the maps above can't show the order, so the keys are collected by iteration. "B"
    // (0x42) comes before "a" (0x61), and a prefix comes before the longer key, so "a" precedes
    // "ab".
    std::vector<std::string> keys;
    for (const auto& entry : loadReplacementWords("words.json")) {
        keys.push_back(entry.first);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "abc"}));
}

// A missing file, a directory and an empty path must all give the same message. The directory is
// the subtle one: on POSIX systems opening one for reading can succeed, with only the first read
// failing.
TEST_F(LoadWordsTest, UnopenableFileThrowsFixedMessage) {
    ASSERT_TRUE(std::filesystem::create_directory("dir.json"));
    for (const std::string path : {"missing.json", "dir.json", ""}) {
        try {
            loadReplacementWords(path);
            // ADD_FAILURE records the failure without leaving the test, so the remaining paths are
            // still tried.
            ADD_FAILURE() << "no exception for " << path;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Failed to open replacement words file") << path;
        }
    }
}

// Here the file opens but its content is no usable word map. An empty file belongs to this group,
// unlike the document "null". Valid JSON also fails when it isn't an object or when a member holds
// an array or object.
TEST_F(LoadWordsTest, InvalidDocumentsPassJsonErrorsOn) {
    const std::vector<std::string> documents = {
        "", "{", "{bad}", "[1, 2]", "\"text\"", "12", "true", R"({"a": [1]})", R"({"a": {}})",
    };
    for (const std::string& document : documents) {
        write_file("words.json", document);
        try {
            loadReplacementWords("words.json");
            // Only std::exception is expected, so the test doesn't tie the loader to one error
            // type. It asks that the message is not empty and differs from the one for unopenable
            // files.
            ADD_FAILURE() << "no exception for " << document;
        } catch (const std::exception& error) {
            EXPECT_STRNE(error.what(), "Failed to open replacement words file") << document;
            EXPECT_STRNE(error.what(), "") << document;
        }
    }
}

struct RuleCase {
    std::string name;
    WordMap words;
    std::string text;
    std::string expected;
};

class ModesRuleTest : public ::testing::TestWithParam<RuleCase> {};

// Runs each case through the one-shot function and through a compiled rule. The rule is applied
// twice because the first call compiles the expressions and the second reuses them; both must give
// the same text.
TEST_P(ModesRuleTest, RewritesText) {
    const RuleCase& c = GetParam();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(applyReplacementWords(c.text, c.words), c.expected);
    CompiledRule rule(c.words, "test", CompilePolicy::on_first_use);
    EXPECT_EQ(rule.apply(c.text), c.expected);
    EXPECT_EQ(rule.apply(c.text), c.expected) << "second use of the compiled rule";
}

// Keys run one after another in map order, each on the result of the one before. In "no swap",
// "ab" becomes "bb" through the first key and "aa" through the second. In "uppercase key first",
// "B" sorts before "b" and ignores case, so "ab" becomes "ay" and nothing is left for "b"; the
// reverse order would give "ax". Matching works on bytes, so "^.{2}" takes just the two bytes of
// the first accented letter.
INSTANTIATE_TEST_SUITE_P(
    Table, ModesRuleTest,
    ::testing::Values(
        RuleCase{"no words", {}, "The Colour", "The Colour"}, RuleCase{"chaining", {{"a", "b"}, {"b", "c"}}, "a", "c"},
        RuleCase{"no swap", {{"a", "b"}, {"b", "a"}}, "ab", "aa"},
        RuleCase{"uppercase key first, ignoring case", {{"b", "x"}, {"B", "y"}}, "ab", "ay"},
        RuleCase{"case-insensitive match, value as written", {{"colour", "color"}}, "COLOUR Colour", "color color"},
        RuleCase{"matches inside words", {{"cat", "dog"}}, "concatenate", "condogenate"},
        RuleCase{"word boundary in key", {{"\\bcat\\b", "dog"}}, "cat concatenate", "dog concatenate"},
        RuleCase{"full stop matches any byte but line ends", {{"a.c", "X"}}, "abc a\nc a\rc", "X a\nc a\rc"},
        RuleCase{"whole match", {{"hi", "$&!"}}, "hi there", "hi! there"},
        RuleCase{"escaped dollar", {{"price", "$$5"}}, "price", "$5"},
        RuleCase{"missing group is empty", {{"sale", "$5 off"}}, "sale", " off"},
        RuleCase{"groups", {{"(\\w+) (\\w+)", "$2 $1"}}, "hello world", "world hello"},
        RuleCase{"prefix and suffix", {{"b", "[$`|$']"}}, "abc", "a[a|c]c"},
        RuleCase{"lone dollar copied", {{"x", "$ and $"}}, "x", "$ and $"},
        RuleCase{"null value deletes", {{"um ", ""}}, "um well um ok", "well ok"},
        RuleCase{"empty key matches between bytes", {{"", "-"}}, "ab", "-a-b-"},
        RuleCase{"empty key on empty text", {{"", "-"}}, "", "-"},
        RuleCase{"key spans joined cue lines", {{"red colour", "blue"}}, "Red colour", "blue"},
        RuleCase{"non-ASCII matches only itself", {{"\xC3\xA9", "e"}}, "\xC3\xA9 \xC3\x89", "e \xC3\x89"},
        RuleCase{"multibyte character is several expression characters",
                 {{"^.{2}", "#"}},
                 "\xC3\xA9t\xC3\xA9",
                 "#t\xC3\xA9"}));

TEST(ModesRuleFailure, InvalidKeyThrowsOnFirstTextOnly) {
    for (const std::string key : {"(", "[a", "a{2", "*"}) {
        const WordMap words = {{"a", "b"}, {key, "x"}};
        EXPECT_THROW(applyReplacementWords("text", words), std::regex_error) << key;

        // This stands outside EXPECT_THROW, so a constructor that compiled the keys at once would
        // fail the test here.
        CompiledRule rule(words, "test", CompilePolicy::on_first_use);  // compiles nothing yet
        EXPECT_THROW(rule.apply("text"), std::regex_error) << key;
        // A failed compilation must not leave the rule looking ready: the second call has to throw
        // again rather than run with the keys that did compile.
        EXPECT_THROW(rule.apply("again"), std::regex_error) << key;
        // Texts that no key could match still compile every key first.
        EXPECT_THROW(CompiledRule(words, "test", CompilePolicy::on_first_use).apply(""), std::regex_error) << key;
    }
}

// The per-call rule compiles each expression once and skips work where it
// can; it must give exactly the results of std::regex_replace with each
// expression compiled afresh for every text.
std::string reference_rewrite(std::string text, const WordMap& words) {
    // Each pass overwrites text, so the next key sees the earlier replacements. The loop has to
    // follow the map's order, since chained results depend on it.
    for (const auto& [pattern, format] : words) {
        text = std::regex_replace(text, std::regex(pattern, std::regex_constants::icase), format);
    }
    return text;
}

TEST(ModesRuleConsistency, CompiledRuleMatchesFreshStdRegexOnRandomTexts) {
    // The maps stress keys that affect each other. In the first, "a" is replaced before "ca" is
    // tried, so "ca" can no longer match. In the second, the empty key runs first and turns even
    // an empty text into ".". In the third, "ab" becomes "<ba>", then "<a>", then "<C>".
    const std::vector<WordMap> word_maps = {
        {{"a", "b"}, {"b", "c"}, {"ca", "$&$&"}},
        {{"", "."}, {"A", "$'"}, {"\\.", "$`"}},
        {{"(a)(b)?", "<$2$1>"}, {"B+", ""}, {"c|a", "C"}},
    };
    std::mt19937 random(20240611);
    const std::string alphabet = "abcAB. $";
    for (const WordMap& words : word_maps) {
        // One rule serves all 200 texts of a map, so anything it wrongly keeps from one text shows
        // up in a later one.
        CompiledRule rule(words, "test", CompilePolicy::on_first_use);
        for (int n = 0; n < 200; ++n) {
            const std::string text = random_text(random, alphabet, 8);
            ASSERT_EQ(rule.apply(text), reference_rewrite(text, words)) << text;
        }
    }
}

}  // namespace
