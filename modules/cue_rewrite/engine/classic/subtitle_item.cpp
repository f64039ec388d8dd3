// The SubRip cue record and the dialogue analysis it derives on first use.
#include "classic/subtitle_item.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "formats/split.h"
#include "formats/subrip/subrip_text.h"

// The split at colons leaves seconds and milliseconds together as the third field, which the comma
// then divides: "01:02:03,456" gives 3600000 + 120000 + 3000 + 456 = 3723456.
int64_t timeMSec(const std::string& value) {
    std::string_view seconds = getline_field(value, ':', 2);
    auto field = [](std::string_view text, char delim, size_t index) {
        return static_cast<uint32_t>(leading_integer(getline_field(text, delim, index)));
    };
    // Unsigned arithmetic wraps like the 32-bit signed sum would, without
    // overflow being undefined.
    uint32_t total = field(value, ':', 0) * 3600000u + field(value, ':', 1) * 60000u + field(seconds, ',', 0) * 1000u +
                     field(seconds, ',', 1);
    // The sum is read as a signed 32-bit value before it widens, so 600 hours (2160000000) come
    // out as -2134967296.
    return static_cast<int32_t>(total);
}

namespace {

// The cast matters for bytes above 0x7f: where char is signed they are negative, and the cctype
// functions are undefined for such values.
bool is_upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Replaces each bracketed span (nesting counted) by tildes; a closer at depth 0 stays.
void mask_bracketed(std::string& text, char opener, char closer) {
    // With parentheses, "a(b(c)d)e" becomes "a~~~~~~~e": the inner closer only lowers the depth to
    // 1, so masking goes on to the outer one. An opener that is never closed masks the rest of the
    // text.
    int depth = 0;
    for (char& c : text) {
        if (c == opener) {
            ++depth;
            c = '~';
        } else if (depth > 0) {
            if (c == closer) {
                --depth;
            }
            c = '~';
        }
    }
}

bool ends_sentence(char c) { return c == '.' || c == '!' || c == ',' || c == '?'; }

// First position of the speaker name whose label ends with the colon at
// `colon`, or -1 when that colon is no speaker label.
long speaker_name_start(const std::string& text, long colon) {
    // A blank right before the colon, as in "Bob : hi", is stepped over; the walk would otherwise
    // stop there, since no capital follows it.
    long j = (colon > 0 && text[colon - 1] == ' ') ? colon - 2 : colon;
    if (j < 0) {
        return 0;
    }
    long last_capital_blank = -1;  // last blank passed that precedes an uppercase letter
    for (;; --j) {
        char c = text[j];
        if (j == 0) {
            // At the start of the text, "John Smith: hi" gives 0, while "then Bob: hi" gives 4,
            // the blank before the capital, because the text opens in lower case.
            return (last_capital_blank < 0 || is_upper(text[0])) ? 0 : last_capital_blank;
        }
        if (ends_sentence(c)) {
            return j + 1;
        }
        if (c == '\n') {
            return last_capital_blank >= 0 ? last_capital_blank : 0;
        }
        if (c == ' ') {
            // Each word after a blank must begin with a capital, so the colon in "at 10:30" is
            // rejected at the blank before "10".
            if (!is_upper(text[j + 1])) {
                return -1;
            }
            last_capital_blank = j;
        }
    }
}

const char* const kTrimmedBytes = " \t\n\r\f\v";

// Exactly as large as the three texts: a cue's block lives as long as the file's cues.
std::string back_to_back(const std::string& first, const std::string& second, const std::string& third) {
    std::string all;
    all.reserve(first.size() + second.size() + third.size());
    all.append(first).append(second).append(third);
    return all;
}

uint32_t time_text_length(const std::string& time_text) {
    // The header keeps both time lengths in 32 bits to cut _texts apart again; a longer time text
    // would be truncated and shift every later slice.
    if (time_text.size() > UINT32_MAX) {
        throw std::length_error("time text too long");
    }
    return static_cast<uint32_t>(time_text.size());
}

}  // namespace

// Everything a cue holds beyond its number, times and text.
struct SubtitleItem::Analysis {
    bool _ignore = false;
    std::string _justDialogue;
    int _speakerCount = 0;
    std::vector<std::string> _speaker;
    int _nonDialogueCount = 0;
    std::vector<std::string> _nonDialogue;
    int _wordCount = 0;
    std::vector<std::string> _word;
    std::vector<int64_t> _wordStartTime;
    std::vector<int64_t> _wordEndTime;
    std::vector<int64_t> _wordDuration;
    int _styleTagCount = 0;
    std::vector<std::string> _styleTag;

    // Adds to the fields without resetting them, so results of earlier runs and values given to
    // the constructor stay. The text comes by value because the steps edit it in place.
    void extract(std::string output, bool keepHTML, bool doNotIgnoreNonDialogues, bool doNotRemoveSpeakerNames);
};

SubtitleItem::SubtitleItem(int subNo, std::string startTime, std::string endTime, std::string text, bool ignore,
                           std::string justDialogue, int speakerCount, int nonDialogueCount, int styleTagCount,
                           int wordCount, std::vector<std::string> speaker, std::vector<std::string> nonDialogue,
                           std::vector<std::string> styleTags, std::vector<std::string> word)
    : _texts(back_to_back(startTime, endTime, text)), _startLength(time_text_length(startTime)),
      _endLength(time_text_length(endTime)), _subNo(subNo) {
    // Cues from the parser pass only defaults and so allocate no Analysis until a getter asks for
    // one.
    bool all_default = !ignore && justDialogue.empty() && speakerCount == 0 && nonDialogueCount == 0 &&
                       styleTagCount == 0 && wordCount == 0 && speaker.empty() && nonDialogue.empty() &&
                       styleTags.empty() && word.empty();
    if (all_default) {
        return;
    }
    // _analysed stays false here, so the first getter still runs the default extraction on top of
    // these values: a speakerCount of 2 and one label found in the text give 3.
    _analysis = std::make_unique<Analysis>();
    _analysis->_ignore = ignore;
    _analysis->_justDialogue = std::move(justDialogue);
    _analysis->_speakerCount = speakerCount;
    _analysis->_speaker = std::move(speaker);
    _analysis->_nonDialogueCount = nonDialogueCount;
    _analysis->_nonDialogue = std::move(nonDialogue);
    _analysis->_wordCount = wordCount;
    _analysis->_word = std::move(word);
    _analysis->_styleTagCount = styleTagCount;
    _analysis->_styleTag = std::move(styleTags);
}

SubtitleItem::SubtitleItem(const SubtitleItem& other)
    : _texts(other._texts), _startLength(other._startLength), _endLength(other._endLength), _subNo(other._subNo),
      _analysed(other._analysed), _analysis(other._analysis ? std::make_unique<Analysis>(*other._analysis) : nullptr) {}

SubtitleItem& SubtitleItem::operator=(const SubtitleItem& other) {
    // The copy is complete before the noexcept move touches this cue, so a failed allocation
    // leaves it unchanged, and self-assignment works.
    SubtitleItem copy(other);
    return *this = std::move(copy);
}

// Defaulted here and not in the header, because the unique_ptr needs the complete Analysis type to
// delete it.
SubtitleItem::SubtitleItem(SubtitleItem&&) noexcept = default;
SubtitleItem& SubtitleItem::operator=(SubtitleItem&&) noexcept = default;
SubtitleItem::~SubtitleItem() = default;

SubtitleItem::Analysis& SubtitleItem::analysis() const {
    // Even the const getters write through mutable members on first use, so threads sharing a cue
    // need a lock around them.
    if (!_analysis) {
        _analysis = std::make_unique<Analysis>();
    }
    if (!_analysed) {
        _analysis->extract(getText(), false, false, false);
        _analysed = true;
    }
    return *_analysis;
}

void SubtitleItem::extractInfo(bool keepHTML, bool doNotIgnoreNonDialogues, bool doNotRemoveSpeakerNames) {
    // analysis() runs the default extraction first if it is still due, and this run appends to it:
    // for the text "Hi", one call leaves the dialogue as "HiHi".
    analysis().extract(getText(), keepHTML, doNotIgnoreNonDialogues, doNotRemoveSpeakerNames);
}

bool SubtitleItem::getIgnore() const { return analysis()._ignore; }
std::string SubtitleItem::getDialogue() const { return analysis()._justDialogue; }
int SubtitleItem::getSpeakerCount() const { return analysis()._speakerCount; }
std::vector<std::string> SubtitleItem::getSpeakerNames() const { return analysis()._speaker; }
int SubtitleItem::getNonDialogueCount() const { return analysis()._nonDialogueCount; }
std::vector<std::string> SubtitleItem::getNonDialogueWords() const { return analysis()._nonDialogue; }
int SubtitleItem::getWordCount() const { return analysis()._wordCount; }
std::vector<std::string> SubtitleItem::getIndividualWords() const { return analysis()._word; }
std::vector<int64_t> SubtitleItem::getWordStartTimes() const { return analysis()._wordStartTime; }
std::vector<int64_t> SubtitleItem::getWordEndTimes() const { return analysis()._wordEndTime; }
std::vector<int64_t> SubtitleItem::getWordDurations() const { return analysis()._wordDuration; }
int SubtitleItem::getStyleTagCount() const { return analysis()._styleTagCount; }
std::vector<std::string> SubtitleItem::getStyleTags() const { return analysis()._styleTag; }

void SubtitleItem::Analysis::extract(std::string output, bool keepHTML, bool doNotIgnoreNonDialogues,
                                     bool doNotRemoveSpeakerNames) {
    // Tags are masked before parentheses, so a parenthesis inside a tag no longer counts as an
    // opener.
    if (!keepHTML) {
        mask_bracketed(output, '<', '>');
    }
    if (!doNotIgnoreNonDialogues) {
        mask_bracketed(output, '(', ')');
    }
    // The gaps close before labels are sought, which lets "John (angrily): hi" become "John : hi"
    // and still yield a speaker.
    output.erase(std::remove(output.begin(), output.end(), '~'), output.end());

    if (!doNotRemoveSpeakerNames) {
        // The size is read again on each pass because cutting a label shortens the text. A NUL
        // byte also ends the search.
        for (long i = 0; i < static_cast<long>(output.size()) && output[i] != '\0';) {
            if (output[i] != ':') {
                ++i;
                continue;
            }
            long name_start = speaker_name_start(output, i);
            if (name_start < 0) {
                ++i;
                continue;
            }
            ++_speakerCount;
            _speaker.push_back(output.substr(name_start, i - name_start));
            bool blank_follows = i + 1 < static_cast<long>(output.size()) && output[i + 1] == ' ';
            output.erase(name_start, i - name_start + (blank_follows ? 1 : 0));
            // In "Hello. John: hi" the name starts at 6 and is stored as " John"; six bytes go,
            // leaving "Hello. hi", and the scan resumes at 7. Moving one past the cut keeps the
            // loop advancing.
            i = name_start + 1;
        }
    }

    // Runs of white space shrink to their first byte.
    for (char c : output) {
        // The comparison is with the last byte kept, so "a \n b" becomes "a b": the first blank
        // stays, the line feed and second blank are dropped. The emptiness test guards back(),
        // which needs a byte to read.
        if (is_space(c) && !_justDialogue.empty() && is_space(_justDialogue.back())) {
            continue;
        }
        _justDialogue += c;
    }

    size_t first = _justDialogue.find_first_not_of(kTrimmedBytes);
    // Text of white space alone has no first position, and substr would throw for npos.
    if (first == std::string::npos) {
        _justDialogue.clear();
    } else {
        size_t last = _justDialogue.find_last_not_of(kTrimmedBytes);
        _justDialogue = _justDialogue.substr(first, last - first + 1);
    }

    // A cue such as "(door slams)" has nothing left at this point and is marked as ignored; its
    // word list is not touched.
    if (_justDialogue.empty()) {
        _ignore = true;
    } else {
        split(_justDialogue, ' ', _word);
        // Taken from the list itself, so it replaces a word count given to the constructor.
        _wordCount = static_cast<int>(_word.size());
    }
}
