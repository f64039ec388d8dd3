// The values a cue derives from its text when it is made: speakers, the bare
// dialogue, its words and whether the cue is ignorable.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classic/subrip.h"

namespace {

SubtitleItem cue_with_text(const std::string& text) {
    return SubtitleItem(1, "00:00:01,000", "00:00:02,000", text, false, "", 0, 0, 0, 0, {}, {}, {}, {});
}

struct InfoCase {
    std::string text;
    std::vector<std::string> speakers;
    std::string dialogue;
    std::vector<std::string> words;
};

class ExtractInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(ExtractInfoTest, DerivesDialogue) {
    const InfoCase& c = GetParam();
    SCOPED_TRACE("text: '" + c.text + "'");
    SubtitleItem cue = cue_with_text(c.text);
    EXPECT_EQ(cue.getSpeakerNames(), c.speakers);
    EXPECT_EQ(cue.getSpeakerCount(), static_cast<int>(c.speakers.size()));
    EXPECT_EQ(cue.getDialogue(), c.dialogue);
    EXPECT_EQ(cue.getIndividualWords(), c.words);
    EXPECT_EQ(cue.getWordCount(), static_cast<int>(c.words.size()));
    EXPECT_EQ(cue.getIgnore(), c.dialogue.empty());
    EXPECT_EQ(cue.getText(), c.text) << "the cue text itself is never changed";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtractInfoTest,
    ::testing::Values(InfoCase{"<i>JOHN: Hello (laughs) there</i>", {"JOHN"}, "Hello there", {"Hello", "there"}},
                      // A colon after a blank that precedes a digit is no label.
                      InfoCase{"It is 10:30 now", {}, "It is 10:30 now", {"It", "is", "10:30", "now"}},
                      InfoCase{"(music)", {}, "", {}}, InfoCase{"<i></i>", {}, "", {}}, InfoCase{"", {}, "", {}},
                      InfoCase{" \t\n ", {}, "", {}}, InfoCase{"Hello", {}, "Hello", {"Hello"}},
                      // Capitalised words back to the start of the text belong to the name.
                      InfoCase{"Mr Smith: Go", {"Mr Smith"}, "Go", {"Go"}},
                      // After lower-case text the name starts at the blank before the capitals.
                      InfoCase{"hello JOHN: hi", {" JOHN"}, "hello hi", {"hello", "hi"}},
                      // Sentence punctuation ends the backward scan; the blank after it is kept.
                      InfoCase{"JOHN: Hi. MARY: Bye", {"JOHN", " MARY"}, "Hi. Bye", {"Hi.", "Bye"}},
                      InfoCase{"Dr. Who: hello", {" Who"}, "Dr. hello", {"Dr.", "hello"}},
                      // A line feed ends the scan at the last capitalised blank.
                      InfoCase{"ok\n Sam: hi", {" Sam"}, "ok\nhi", {"ok\nhi"}},
                      InfoCase{"Hi\nBOB: yes", {"Hi\nBOB"}, "yes", {"yes"}},
                      // Blank before the colon: the scan starts two bytes back.
                      InfoCase{"JOHN : hi", {"JOHN "}, "hi", {"hi"}},
                      // Without a blank after it the colon stays.
                      InfoCase{"JOHN:hi", {"JOHN"}, ":hi", {":hi"}}, InfoCase{":hi", {""}, ":hi", {":hi"}},
                      InfoCase{"a b:c", {}, "a b:c", {"a", "b:c"}},
                      // Tags nest; a closer outside any tag stays; tildes in the text are lost.
                      InfoCase{"<<b>x> y", {}, "y", {"y"}}, InfoCase{"a > b", {}, "a > b", {"a", ">", "b"}},
                      InfoCase{"a~b (c (d) e) f", {}, "ab f", {"ab", "f"}},
                      // White-space runs shrink to their first byte, ends are trimmed.
                      InfoCase{"\t a \t  b \n", {}, "a b", {"a", "b"}}, InfoCase{"a\t\tb", {}, "a\tb", {"a\tb"}}));

TEST(SubtitleItemTest, ConstructorKeepsGivenFieldsAndComputesTimes) {
    SubtitleItem cue(3, "00:01:02,500", "00:01:03,000", "Hi there", false, "", 0, 4, 5, 0, {}, {"aside"}, {"<i>"}, {});
    EXPECT_EQ(cue.getSubNo(), 3);
    EXPECT_EQ(cue.getStartTimeString(), "00:01:02,500");
    EXPECT_EQ(cue.getEndTimeString(), "00:01:03,000");
    EXPECT_EQ(cue.getStartTime(), 62500);
    EXPECT_EQ(cue.getEndTime(), 63000);
    EXPECT_EQ(cue.getNonDialogueCount(), 4);
    EXPECT_EQ(cue.getNonDialogueWords(), std::vector<std::string>{"aside"});
    EXPECT_EQ(cue.getStyleTagCount(), 5);
    EXPECT_EQ(cue.getStyleTags(), std::vector<std::string>{"<i>"});
    EXPECT_TRUE(cue.getWordStartTimes().empty());
    EXPECT_TRUE(cue.getWordEndTimes().empty());
    EXPECT_TRUE(cue.getWordDurations().empty());
    EXPECT_EQ(cue.getIndividualWords(), (std::vector<std::string>{"Hi", "there"}));
}

TEST(SubtitleItemTest, ConstructorAppendsToGivenAnalysis) {
    SubtitleItem cue(1, "", "", "BOB: yes", true, "earlier ", 2, 0, 0, 7, {"ANN"}, {}, {}, {"w"});
    EXPECT_EQ(cue.getSpeakerNames(), (std::vector<std::string>{"ANN", "BOB"}));
    EXPECT_EQ(cue.getSpeakerCount(), 3);
    EXPECT_EQ(cue.getDialogue(), "earlier yes");
    EXPECT_EQ(cue.getIndividualWords(), (std::vector<std::string>{"w", "earlier", "yes"}));
    EXPECT_EQ(cue.getWordCount(), 3);
    EXPECT_TRUE(cue.getIgnore()) << "a given ignore flag is never cleared";
    EXPECT_EQ(cue.getStartTime(), 0);
}

TEST(SubtitleItemTest, FlagsKeepTagsAsidesAndSpeakers) {
    SubtitleItem cue = cue_with_text("<i>JOHN: hi (x)</i>");
    EXPECT_EQ(cue.getDialogue(), "hi");
    cue.extractInfo(true, true, true);
    // A second analysis appends to the first.
    EXPECT_EQ(cue.getDialogue(), "hi<i>JOHN: hi (x)</i>");
    EXPECT_EQ(cue.getSpeakerNames(), std::vector<std::string>{"JOHN"});

    SubtitleItem keep_tags = cue_with_text("x");
    keep_tags.extractInfo(true, false, false);
    EXPECT_EQ(keep_tags.getDialogue(), "xx");
}

TEST(SubtitleItemTest, ExplicitAnalysisBeforeAnyGetterFollowsTheDefaultOne) {
    // The default analysis is pending until first asked for; a caller's own
    // extractInfo must still come after it, as if it had run in the constructor.
    SubtitleItem cue = cue_with_text("<i>JOHN: hi</i>");
    cue.extractInfo(true, true, true);
    EXPECT_EQ(cue.getDialogue(), "hi<i>JOHN: hi</i>");
    EXPECT_EQ(cue.getSpeakerNames(), std::vector<std::string>{"JOHN"});
    EXPECT_EQ(cue.getIndividualWords(), (std::vector<std::string>{"hi", "hi<i>JOHN:", "hi</i>"}));
}

TEST(SubtitleItemTest, CopiesCarryTheAnalysisWhetherDoneOrPending) {
    SubtitleItem analysed = cue_with_text("ANN: one two");
    ASSERT_EQ(analysed.getWordCount(), 2);
    SubtitleItem pending = cue_with_text("ANN: one two");

    SubtitleItem copies[] = {analysed, pending};
    for (const SubtitleItem& copy : copies) {
        EXPECT_EQ(copy.getText(), "ANN: one two");
        EXPECT_EQ(copy.getStartTimeString(), "00:00:01,000");
        EXPECT_EQ(copy.getSpeakerNames(), std::vector<std::string>{"ANN"});
        EXPECT_EQ(copy.getIndividualWords(), (std::vector<std::string>{"one", "two"}));
    }
    SubtitleItem twice = cue_with_text("ANN: one two");
    twice.extractInfo();
    copies[0].extractInfo();
    EXPECT_EQ(copies[0].getIndividualWords(), twice.getIndividualWords());
    EXPECT_EQ(analysed.getWordCount(), 2) << "a copy's analysis is its own";

    SubtitleItem assigned = cue_with_text("x");
    assigned = copies[0];
    EXPECT_EQ(assigned.getIndividualWords(), twice.getIndividualWords());
    EXPECT_EQ(assigned.getText(), "ANN: one two");
}

struct TextsCase {
    std::string start;
    std::string end;
    std::string text;
};

class CueTextsTest : public ::testing::TestWithParam<TextsCase> {};

TEST_P(CueTextsTest, KeepsEachTextApart) {
    // The three texts share one block; each must come back whole, however
    // long or empty its neighbours are.
    const TextsCase& c = GetParam();
    SubtitleItem cue(9, c.start, c.end, c.text, false, "", 0, 0, 0, 0, {}, {}, {}, {});
    EXPECT_EQ(cue.getStartTimeString(), c.start);
    EXPECT_EQ(cue.getEndTimeString(), c.end);
    EXPECT_EQ(cue.getText(), c.text);
    EXPECT_EQ(cue.getStartTime(), timeMSec(c.start));
    EXPECT_EQ(cue.getEndTime(), timeMSec(c.end));
}

INSTANTIATE_TEST_SUITE_P(Table, CueTextsTest,
                         ::testing::Values(TextsCase{"", "", ""}, TextsCase{"00:00:01,000", "", "x"},
                                           TextsCase{"", "00:00:02,000", ""},
                                           TextsCase{"00:00:01,000", "00:00:02,000", "00:00:03,000"},
                                           TextsCase{std::string("0\0:1", 4), "1:2:3,4", std::string(300, 'w')},
                                           TextsCase{std::string(40, '9'), std::string(17, ':'), "a\0b"}));

}  // namespace
