// SubRip cue record and parser family.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Appends the `delim`-separated fields of `s` to `elems` (std::getline rules:
// "" gives no field, a trailing delimiter opens no empty field).
std::vector<std::string>& split(const std::string& s, char delim, std::vector<std::string>& elems);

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

class SubtitleParser {
public:
    virtual void parse(std::string fileName) = 0;
    // The same cue pointers; they stay valid while the parser lives.
    virtual std::vector<SubtitleItem*> getSubtitles();
    virtual ~SubtitleParser();

    // Hands every cue over to the caller and leaves the parser with none, so
    // that a caller done with each cue in turn can free it at once.
    std::vector<std::unique_ptr<SubtitleItem>> takeSubtitles();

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
    // Parses `content` as the bytes of a file, adding its cues to the list.
    void parseText(std::string_view content);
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
