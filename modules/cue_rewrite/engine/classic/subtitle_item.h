// The SubRip cue record, with its dialogue analysis. The Python modules do not
// call it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// "hh:mm:ss,mmm" in milliseconds; missing fields read as 0.
int64_t timeMSec(const std::string& value);

// One cue. The rewriting paths read only its number, time texts and text, and
// a large file holds many cues at once, so everything else is derived when
// asked for: the millisecond times on each call, the dialogue analysis
// (extractInfo with its default flags) once, on first use of one of its getters.
class SubtitleItem {
public:
    SubtitleItem(int subNo, std::string startTime, std::string endTime, std::string text, bool ignore,
                 std::string justDialogue, int speakerCount, int nonDialogueCount, int styleTagCount, int wordCount,
                 std::vector<std::string> speaker, std::vector<std::string> nonDialogue,
                 std::vector<std::string> styleTags, std::vector<std::string> word);
    SubtitleItem(const SubtitleItem& other);
    SubtitleItem& operator=(const SubtitleItem& other);
    SubtitleItem(SubtitleItem&&) noexcept;
    SubtitleItem& operator=(SubtitleItem&&) noexcept;
    ~SubtitleItem();

    // Strips tags, parenthesised asides and speaker labels from the text into
    // `_justDialogue`, collecting speakers and words on the way. Appends to
    // what the analyses before it (the default one first) produced.
    void extractInfo(bool keepHTML = false, bool doNotIgnoreNonDialogues = false, bool doNotRemoveSpeakerNames = false);

    int64_t getStartTime() const { return timeMSec(getStartTimeString()); }
    int64_t getEndTime() const { return timeMSec(getEndTimeString()); }
    std::string getText() const { return _texts.substr(_startLength + _endLength); }
    int getSubNo() const { return _subNo; }
    std::string getStartTimeString() const { return _texts.substr(0, _startLength); }
    std::string getEndTimeString() const { return _texts.substr(_startLength, _endLength); }

    bool getIgnore() const;
    std::string getDialogue() const;
    int getSpeakerCount() const;
    std::vector<std::string> getSpeakerNames() const;
    int getNonDialogueCount() const;
    std::vector<std::string> getNonDialogueWords() const;
    int getWordCount() const;
    std::vector<std::string> getIndividualWords() const;
    std::vector<int64_t> getWordStartTimes() const;
    std::vector<int64_t> getWordEndTimes() const;
    std::vector<int64_t> getWordDurations() const;
    int getStyleTagCount() const;
    std::vector<std::string> getStyleTags() const;

private:
    struct Analysis;

    // The analysis, with the constructor's default extraction done.
    Analysis& analysis() const;

    // The start time text, the end time text and the text, back to back: one
    // block per cue rather than three strings.
    std::string _texts;
    uint32_t _startLength;
    uint32_t _endLength;
    int _subNo;
    mutable bool _analysed = false;  // the default extraction has been done
    // Null while every analysis field still holds its default; the parser's
    // cues stay so until asked.
    mutable std::unique_ptr<Analysis> _analysis;
};
