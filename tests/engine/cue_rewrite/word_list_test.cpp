// Word lists: the words file read with a diagnosis and leniently, word values
// given in memory, and the replacement text of each kind of value.
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "matching/replacement_words.h"
#include "test_support.h"
#include "words/json_extensions.h"
#include "words/word_list.h"
#include "words/words_error.h"

namespace {

// The tests write under the relative name words.json and reuse it from case to case, so a case has
// to write its own document before it reads, or it would see the one before.
class WordListTest : public WorkDirTest {};

// The json text is pasted into the document unquoted, so the parser meets the number exactly as
// spelled here.
struct NumberCase {
    std::string json;
    std::string text;
};

TEST_F(WordListTest, NumbersInsertTheirSeventeenDigitText) {
    // A real gets up to 17 significant digits with no trailing zeros: 1.5 stays short because it
    // is exact in binary, while 0.1 shows its rounding. Integers must not pass through a double:
    // 18446744073709551615 is the largest unsigned 64-bit value and would become
    // 18446744073709551616. The 30-digit number fits no 64-bit type, yet its digits are expected
    // back unchanged.
    const std::vector<NumberCase> cases = {
        {"2.0", "2"},   {"1e2", "100"},
        {"-0.0", "-0"}, {"0.1", "0.10000000000000001"},
        {"1.5", "1.5"}, {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"12", "12"},   {"18446744073709551615", "18446744073709551615"},
        {"-3", "-3"},   {"2.5e-5", "2.5000000000000001e-05"},
    };
    for (const NumberCase& c : cases) {
        write_file("words.json", "{\"n\": " + c.json + "}");
        EXPECT_EQ(load_checked_words("words.json").at("n"), c.text) << c.json;
    }
}

TEST_F(WordListTest, ProblemsNameTheFileAndWhereThereIsOneTheKey) {
    struct Case {
        std::string document;
        std::string reason;
        std::string key;  // empty: the whole file
        // Counted over the keys in byte order, not as written: in the case that writes b before a,
        // the bad key a has index 0. Not compared when the key is empty.
        size_t index;
    };
    const std::vector<Case> cases = {
        {"", "line 1, column 1: Syntax error: value, object or array expected.", "", 0},
        {"{\n \"a\": 1,\n x}", "line 3, column 2: Missing '}' or object member name", "", 0},
        {"[1]", "the top-level value is an array, not an object", "", 0},
        {"\"x\"", "the top-level value is a string, not an object", "", 0},
        {"{\"b\": 1, \"a\": [1]}", "the value is an array, not a string, number, boolean or null", "a", 0},
        {"{\"a\": 1, \"c\": {}}", "the value is an object, not a string, number, boolean or null", "c", 1},
    };
    for (const Case& c : cases) {
        write_file("words.json", c.document);
        try {
            load_checked_words("words.json");
            // ADD_FAILURE records the failure and goes on, so one document that is wrongly
            // accepted does not hide the results of the later ones.
            ADD_FAILURE() << "no exception for " << c.document;
        } catch (const WordsError& error) {
            EXPECT_EQ(error.reason(), c.reason) << c.document;
            EXPECT_EQ(error.key().value_or(""), c.key) << c.document;
            // Key and index come together: an error about the whole file has neither, an error
            // about one value has both.
            EXPECT_EQ(error.index().has_value(), !c.key.empty()) << c.document;
            if (error.index()) {
                EXPECT_EQ(*error.index(), c.index) << c.document;
            }
            // Searching backwards from position 0 can match only there, so this is a test for the
            // prefix.
            EXPECT_EQ(std::string(error.what()).rfind("words file words.json: ", 0), 0u) << error.what();
        }
    }
}

TEST_F(WordListTest, UnreadableFilesGiveTheSystemsReason) {
    // Asserted because without the directory the second case would meet a missing file and fail
    // with a misleading reason.
    ASSERT_TRUE(std::filesystem::create_directory("dir.json"));
    // The last path needs its explicit length of 7: built from the bare literal, the string would
    // stop at the null byte and name a file called w.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing.json", "No such file or directory"},
        {"dir.json", "Is a directory"},
        {std::string("w\0.json", 7), "embedded null byte"},
    };
    for (const auto& [path, reason] : cases) {
        try {
            load_checked_words(path);
            ADD_FAILURE() << "no exception for " << path;
        } catch (const WordsError& error) {
            EXPECT_EQ(error.reason(), reason);
            EXPECT_FALSE(error.key().has_value());
        }
    }
}

TEST_F(WordListTest, TheFileGivesTheModesMap) {
    write_file("words.json", R"({"b": "x", "B": null, "a": 7, "caf\u00e9": 2.0})");
    // Both readers have to agree on one document first; the literal map below then pins what they
    // agree on, so a change made to both alike still fails.
    WordMap expected = loadReplacementWords("words.json");
    EXPECT_EQ(load_checked_words("words.json"), expected);
    EXPECT_EQ(expected, (WordMap{{"B", ""}, {"a", "7"}, {"b", "x"}, {"caf\xC3\xA9", "2"}}));
    // A key given twice: the modes take the last value, the diagnosing policy refuses it.
    write_file("words.json", R"({"a": true, "a": 7})");
    EXPECT_EQ(loadReplacementWords("words.json"), (WordMap{{"a", "7"}}));
    EXPECT_THROW(load_checked_words("words.json"), WordsError);
}

// What the rewriting modes' reader gave before it shared the diagnosing one's
// code: jsoncpp's stream extraction, then each member's text.
WordMap stream_extraction_words(const std::string& document) {
    std::istringstream stream(document);
    Json::Value root;
    stream >> root;
    WordMap words;
    for (const std::string& name : root.getMemberNames()) {
        words[name] = replacement_text(root[name]);
    }
    return words;
}

// The map, or the exception's type and message.
std::string outcome(const std::function<WordMap()>& read) {
    try {
        std::string listed;
        for (const auto& [key, value] : read()) {
            listed += key + "=" + value + ";";
        }
        return listed;
    } catch (const std::exception& error) {
        // Through a reference to a polymorphic class, typeid gives the type actually thrown, so
        // two exceptions with equal messages but different classes still compare unequal.
        return std::string(typeid(error).name()) + ": " + error.what();
    }
}

TEST_F(WordListTest, LenientFailuresAreThoseOfStreamExtraction) {
    // The last two documents both nest 1001 levels, one past jsoncpp's default limit of 1000:
    // first with arrays alone, then with one object around 1000 arrays.
    const std::vector<std::string> documents = {
        "",
        "   ",
        "{",
        "{bad}",
        "{\"a\": 1,}",
        "{\"a\": 1} x",
        "[1, 2]",
        "\"text\"",
        "12",
        "true",
        "null",
        "{}",
        R"({"a": [1]})",
        R"({"b": "x", "a": {}})",
        R"({"b": "x", "B": null, "a": true, "a": 7, "r": 0.1})",
        "/* note */ {\"a\": \"b\"} // end",
        "\xEF\xBB\xBF{\"a\": \"b\"}",
        std::string(1001, '[') + std::string(1001, ']'),
        "{\"k\": " + std::string(1000, '[') + std::string(1000, ']') + "}",
    };
    // The same bytes go through the file and through memory. A failure shows only the first 40
    // characters, as the nested documents run to over 2000.
    for (const std::string& document : documents) {
        write_file("words.json", document);
        EXPECT_EQ(outcome([] { return loadReplacementWords("words.json"); }),
                  outcome([&] { return stream_extraction_words(document); }))
            << document.substr(0, 40);
    }
}

TEST(WordValues, MakeTheMapInApplicationOrder) {
    // The value for u is 9223372036854775808, one more than a signed 64-bit integer can hold, so
    // it comes out right only if the unsigned type is kept.
    const std::vector<std::pair<std::string, WordValue>> values = {
        {"b", std::string("x")}, {"B", nullptr}, {"t", true}, {"i", int64_t{-4}}, {"u", uint64_t{1} << 63}, {"r", 1e2},
    };
    EXPECT_EQ(words_from_values(values, "word mapping"),
              (WordMap{{"B", ""}, {"b", "x"}, {"i", "-4"}, {"r", "100"}, {"t", "true"}, {"u", "9223372036854775808"}}));
    // Two values are not finite, n and a. The error must name a, although n is given first,
    // because the values are checked in key order: a, n, z puts a at index 0.
    const std::vector<std::pair<std::string, WordValue>> bad = {
        {"z", std::string("x")}, {"n", std::nan("")}, {"a", std::numeric_limits<double>::infinity()}};
    try {
        words_from_values(bad, "word mapping");
        FAIL() << "no exception";
    } catch (const WordsError& error) {
        EXPECT_EQ(error.key().value_or(""), "a");
        // The fallback 9 differs from the expected index, so a missing index fails instead of
        // passing as 0.
        EXPECT_EQ(error.index().value_or(9), 0u);
        EXPECT_EQ(error.reason(), "the value is not a finite number");
    }
}

TEST_F(WordListTest, StrictReadingRefusesWhatTheModesTakeNamingTheKey) {
    struct Case {
        std::string document;
        KeyOrder order;
        std::string reason;
        std::string key;  // empty with index npos: the whole file
        size_t index;
    };
    // Zero is a valid index, so absence needs a value of its own.
    const size_t none = std::string::npos;
    // Positions follow the order asked for: the empty key sorts first in byte order (index 0) but
    // stands second in the file (index 1). A repeated key is reported at its first place in that
    // order, so c, b, c sorts to b, c, c and gives 1. The last case shows that a key is reported
    // decoded, with a real newline.
    const std::vector<Case> cases = {
        {"{\"a\": 1}\n{\"b\": 2}", KeyOrder::bytes, "line 2, column 1: text after the top-level object", "", none},
        {"{\"a\": 1} ]", KeyOrder::file, "line 1, column 10: text after the top-level object", "", none},
        {"{\"b\": 1, \"\": 2}", KeyOrder::bytes, "the key is empty: it matches between every two characters", "", 0},
        {"{\"b\": 1, \"\": 2}", KeyOrder::file, "the key is empty: it matches between every two characters", "", 1},
        {"{\"c\": 1, \"b\": 2, \"c\": 3}", KeyOrder::bytes, "the key is given twice", "c", 1},
        {"{\"x'\\n\": 1, \"x'\\n\": 2}", KeyOrder::bytes, "the key is given twice", "x'\n", 0},
    };
    for (const Case& c : cases) {
        write_file("words.json", c.document);
        try {
            load_strict_words("words.json", c.order);
            ADD_FAILURE() << "no exception for " << c.document;
        } catch (const WordsError& error) {
            EXPECT_EQ(error.reason(), c.reason) << c.document;
            EXPECT_EQ(error.index().value_or(none), c.index) << c.document;
            if (error.index()) {
                // The fallback "?" keeps a missing key apart from the empty key, which is itself
                // an expected value here.
                EXPECT_EQ(error.key().value_or("?"), c.key) << c.document;
            }
        }
        EXPECT_NO_THROW(loadReplacementWords("words.json")) << c.document;  // the modes stay lenient
    }
}

TEST_F(WordListTest, StrictReadingGivesTheKeysInTheOrderAsked) {
    write_file("words.json", "{\"b\": \"x\", \"B\": null,\n \"a\": 7}\n");
    // Byte order puts capitals before small letters, hence B, a, b; file order keeps b, B, a.
    EXPECT_EQ(load_strict_words("words.json", KeyOrder::bytes), (WordList{{"B", ""}, {"a", "7"}, {"b", "x"}}));
    EXPECT_EQ(load_strict_words("words.json", KeyOrder::file), (WordList{{"b", "x"}, {"B", ""}, {"a", "7"}}));
    // A top-level null counts as an empty list even in strict reading, not as a wrong type.
    write_file("words.json", "null");
    EXPECT_TRUE(load_strict_words("words.json", KeyOrder::file).empty());
}

TEST(WordValues, StrictListsRefuseEmptyAndRepeatedKeysAndKeepTheOrderAsked) {
    const std::vector<std::pair<std::string, WordValue>> values = {{"b", std::string("x")}, {"a", int64_t{2}}};
    EXPECT_EQ(strict_words_from_values(values, "word mapping", KeyOrder::file), (WordList{{"b", "x"}, {"a", "2"}}));
    EXPECT_EQ(strict_words_from_values(values, "word mapping", KeyOrder::bytes), (WordList{{"a", "2"}, {"b", "x"}}));
    // With values from memory, KeyOrder::file means the order given. Both bad lists expect index
    // 0: the empty key sorts ahead of b although given second, and the repeated a is reported at
    // its first place.
    const std::vector<std::pair<std::vector<std::pair<std::string, WordValue>>, std::string>> bad = {
        {{{"b", nullptr}, {"", nullptr}}, "the key is empty: it matches between every two characters"},
        {{{"a", nullptr}, {"a", true}}, "the key is given twice"},
    };
    for (const auto& [words, reason] : bad) {
        try {
            strict_words_from_values(words, "word mapping", KeyOrder::bytes);
            ADD_FAILURE() << "no exception for " << reason;
        } catch (const WordsError& error) {
            EXPECT_EQ(error.reason(), reason);
            EXPECT_EQ(error.index().value_or(9), 0u);
        }
    }
}

}  // namespace

TEST(JsonExtensions, FindCommentsAndTrailingCommasOutsideStrings) {
    EXPECT_EQ(first_json_extension("{\"a\": \"b\",\n  }"),
              "line 1, column 10: a trailing comma, which JSON does not allow");
    EXPECT_EQ(first_json_extension("{\"a\": [1, 2 , ]}"),
              "line 1, column 13: a trailing comma, which JSON does not allow");
    EXPECT_EQ(first_json_extension("{\"a\": \"b\"} /* x */"),
              "line 1, column 12: a comment, which JSON does not allow");
    EXPECT_EQ(first_json_extension("{\n\"a\": 1 // x\n}"), "line 2, column 8: a comment, which JSON does not allow");
    // Inside strings, escaped quotes included, they are text.
    EXPECT_EQ(first_json_extension("{\"http://x\": \"a,}\", \"\\\",]//\": \"/*\"}"), std::nullopt);
    EXPECT_EQ(first_json_extension("{\"a\": 1, \"b\": [1, 2]}"), std::nullopt);
}
