// SubRip cue record and parser family.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends the `delim`-separated fields of `s` to `elems` (std::getline rules:
// "" gives no field, a trailing delimiter opens no empty field).
std::vector<std::string>& split(const std::string& s, char delim, std::vector<std::string>& elems);

// "hh:mm:ss,mmm" in milliseconds; missing fields read as 0.
int64_t timeMSec(const std::string& value);

// One cue. The millisecond times and the extractInfo results are derived once,
// in the constructor.
class SubtitleItem {
public:
    SubtitleItem(int subNo, std::string startTime, std::string endTime, std::string text,
                 bool ignore, std::string justDialogue, int speakerCount, int nonDialogueCount,
                 int styleTagCount, int wordCount, std::vector<std::string> speaker,
                 std::vector<std::string> nonDialogue, std::vector<std::string> styleTags,
                 std::vector<std::string> word);

    // Strips tags, parenthesised asides and speaker labels from the text into
    // `_justDialogue`, collecting speakers and words on the way.
    void extractInfo(bool keepHTML = false, bool doNotIgnoreNonDialogues = false,
                     bool doNotRemoveSpeakerNames = false);

    int64_t getStartTime() const { return _startTime; }
    int64_t getEndTime() const { return _endTime; }
    std::string getText() const { return _text; }
    int getSubNo() const { return _subNo; }
    std::string getStartTimeString() const { return _startTimeString; }
    std::string getEndTimeString() const { return _endTimeString; }
    bool getIgnore() const { return _ignore; }
    std::string getDialogue() const { return _justDialogue; }
    int getSpeakerCount() const { return _speakerCount; }
    std::vector<std::string> getSpeakerNames() const { return _speaker; }
    int getNonDialogueCount() const { return _nonDialogueCount; }
    std::vector<std::string> getNonDialogueWords() const { return _nonDialogue; }
    int getWordCount() const { return _wordCount; }
    std::vector<std::string> getIndividualWords() const { return _word; }
    std::vector<int64_t> getWordStartTimes() const { return _wordStartTime; }
    std::vector<int64_t> getWordEndTimes() const { return _wordEndTime; }
    std::vector<int64_t> getWordDurations() const { return _wordDuration; }
    int getStyleTagCount() const { return _styleTagCount; }
    std::vector<std::string> getStyleTags() const { return _styleTag; }

private:
    int64_t _startTime;
    int64_t _endTime;
    std::string _text;
    int _subNo;
    std::string _startTimeString;
    std::string _endTimeString;
    bool _ignore;
    std::string _justDialogue;
    int _speakerCount;
    std::vector<std::string> _speaker;
    int _nonDialogueCount;
    std::vector<std::string> _nonDialogue;
    int _wordCount;
    std::vector<std::string> _word;
    std::vector<int64_t> _wordStartTime;
    std::vector<int64_t> _wordEndTime;
    std::vector<int64_t> _wordDuration;
    int _styleTagCount;
    std::vector<std::string> _styleTag;
};

class SubtitleParser {
public:
    virtual void parse(std::string fileName) = 0;
    // The same cue pointers; they stay valid while the parser lives.
    virtual std::vector<SubtitleItem*> getSubtitles();
    virtual ~SubtitleParser();

    // Whether the file began with a UTF-8 byte order mark (skipped by parse).
    bool hadByteOrderMark() const { return _byteOrderMark; }

protected:
    SubtitleParser() = default;
    SubtitleParser(const SubtitleParser&) = delete;
    SubtitleParser& operator=(const SubtitleParser&) = delete;

    std::vector<SubtitleItem*> _subtitles;
    std::string _fileName;
    bool _byteOrderMark = false;
};

// Parses in its constructor and owns the cues it made.
class SubRipParser : public SubtitleParser {
public:
    explicit SubRipParser(std::string fileName);
    void parse(std::string fileName) override;
    ~SubRipParser() override;
};

class SubtitleParserFactory {
public:
    explicit SubtitleParserFactory(std::string fileName);
    // A new SubRipParser for the file; the caller owns it.
    SubtitleParser* getParser();

private:
    std::string _fileName;
};
