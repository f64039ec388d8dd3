// Rewritten cue texts that would change their file's structure: which are,
// and what rewriting does with them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cue_structure.h"
#include "subtitle_rewrite.h"

namespace {

// One row of the table: `breaks` says whether structure_break gives a non-null result for a cue
// whose text goes from `before` to `after`; null means the new text can stay.
struct BreakCase {
    SubtitleFormat format;
    std::string before;
    std::string after;
    bool breaks;
};

TEST(CueStructure, WhatAReaderWouldTakeForTheEndOfACue) {
    CueSpan last_field;
    CueSpan middle_field;
    middle_field.ends_at_comma = true;
    // Blank lines depend on the format: a line of spaces and tabs ends a SubRip cue, while "a\n
    // \nb" stays one WebVTT cue. The text before counts too, so "a\n\nb" may become "a\n\nc".
    const std::vector<BreakCase> cases = {
        {SubtitleFormat::subrip, "a", "a\n\nb", true},
        {SubtitleFormat::subrip, "a", "a\n \t\nb", true},
        {SubtitleFormat::subrip, "a", "a\n", true},  // the file's own line end follows
        {SubtitleFormat::subrip, "a", "\na", true},
        {SubtitleFormat::subrip, "a", "a\r\rb", true},
        {SubtitleFormat::subrip, "a", "x --> y", true},
        {SubtitleFormat::subrip, "a", "a\n00:00:01,000 - > 00:00:02,000", true},
        {SubtitleFormat::subrip, "a", "a\nb", false},
        {SubtitleFormat::subrip, "a\n\nb", "a\n\nc", false},  // a blank line it had
        {SubtitleFormat::subrip, "a", "00:00:01,000", false},
        {SubtitleFormat::webvtt, "a", "a\n\nb", true},
        {SubtitleFormat::webvtt, "a", "a-->b", true},
        {SubtitleFormat::webvtt, "a", "a\n \nb", false},
        {SubtitleFormat::ass, "a", "a\rb", true},
        {SubtitleFormat::ass, "a", "a\nb", false},  // written as \N
        {SubtitleFormat::ass, "a", "a,b", false},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.after);
        EXPECT_EQ(structure_break(c.format, last_field, c.before, c.after) != nullptr, c.breaks);
    }
    // With ends_at_comma set, a new comma would end the field early, so "a" to "a,b" is a break. A
    // text that already held a comma may keep one, as "a,b" to "c,d" shows.
    EXPECT_NE(structure_break(SubtitleFormat::ass, middle_field, "a", "a,b"), nullptr);
    EXPECT_EQ(structure_break(SubtitleFormat::ass, middle_field, "a,b", "c,d"), nullptr);
}

SubtitleResult rewrite_in_order(const std::string& input, SubtitleFormat format, const WordList& words) {
    return rewrite_subtitle(input, format, CompiledRule::in_order(words, "test"), RewriteOptions());
}

// In cue 1 the first key makes "B", then "a" brings in the blank line. The whole cue goes back to
// its old text, the harmless "B" included, while cue 2 is still rewritten.
TEST(CueStructure, ACueThatWouldBreakKeepsItsTextAndNamesTheKey) {
    const std::string input = "1\n00:00:01,000 --> 00:00:02,000\n<i>a</i> b\n\n2\n00:00:03,000 --> 00:00:04,000\nb\n";
    const SubtitleResult result =
        rewrite_in_order(input, SubtitleFormat::subrip, {{"b", "B"}, {"a", "x\n\ny"}, {"y", "z"}});
    EXPECT_EQ(result.data, "1\n00:00:01,000 --> 00:00:02,000\n<i>a</i> b\n\n2\n00:00:03,000 --> 00:00:04,000\nB\n");
    EXPECT_EQ(result.cues[0].after, result.cues[0].before);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(
        result.notes[0],
        "cue 1 (number 1, line 2): not rewritten: key \"a\" puts a blank line in it, where a reader ends the cue");
    // Only the cue written counts its matches.
    ASSERT_EQ(result.key_counts.size(), 1u);
    // Key 0 is "b". It matched in both cues, but the count is 1 because cue 1 was not written.
    EXPECT_EQ(result.key_counts[0].index, 0u);
    EXPECT_EQ(result.key_counts[0].count, 1u);
}

// The first key gives "b -", which is still sound; the second turns that into "b -->". The note
// must name "-", the key after which the text first breaks.
TEST(CueStructure, AKeyThatOnlyALaterKeyMakesBreakingIsNotNamed) {
    const SubtitleResult result =
        rewrite_in_order("1\n00:00:01,000 --> 00:00:02,000\na\n", SubtitleFormat::subrip, {{"a", "b -"}, {"-", "-->"}});
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_NE(result.notes[0].find("key \"-\" puts a line in it that reads as a time line"), std::string::npos);
    EXPECT_FALSE(result.changed);
}

TEST(CueStructure, ZeroBytesWithoutAMarkAreNoText) {
    try {
        // The length 4 is needed: without it the string would stop at the first zero byte and hold
        // only "1".
        rewrite_in_order(std::string("1\0\n\0", 4), SubtitleFormat::subrip, {{"a", "b"}});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(
            std::string(error.what()),
            "subtitle data is not UTF-8 text: line 1, byte offset 1 is a zero byte (UTF-16 or UTF-32 without a byte "
            "order mark?)");
    }
}

}  // namespace
