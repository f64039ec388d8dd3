// The SubRip cue record and the dialogue analysis done when a cue is made.
#include "subrip.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// The cast matters for bytes of 0x80 and above: where char is signed they are negative, which
// std::isupper does not accept. The same holds for isSpace.
bool isUpper(char c)
{
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Replaces each bracketed span (nesting counted) by tildes; a closer at depth 0 stays.
void maskBracketed(std::string& text, char opener, char closer)
{
    // Masking overwrites in place, so positions do not shift during the scan: "a<b>c" becomes
    // "a~~~c". An opener that is never closed masks everything to the end of the text.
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

// A comma counts too, so in "Well, JOHN: hi" the name starts after the comma.
bool endsSentence(char c)
{
    return c == '.' || c == '!' || c == ',' || c == '?';
}

// First position of the speaker name whose label ends with the colon at
// `colon`, or -1 when that colon is no speaker label.
long speakerNameStart(const std::string& text, long colon)
{
    // Steps over one blank before the colon, as in "JOHN :". The index goes negative only for a
    // text starting with " :", where the name starts at 0.
    long j = (colon > 0 && text[colon - 1] == ' ') ? colon - 2 : colon;
    if (j < 0) {
        return 0;
    }
    long lastCapitalBlank = -1;  // last blank passed that precedes an uppercase letter
    for (;; --j) {
        char c = text[j];
        if (j == 0) {
            // In "hey John: hi" the walk passes the blank at 3 and reaches a lowercase 'h', so the
            // result is 3 and the name is " John", blank included.
            return (lastCapitalBlank < 0 || isUpper(text[0])) ? 0 : lastCapitalBlank;
        }
        if (endsSentence(c)) {
            return j + 1;
        }
        if (c == '\n') {
            return lastCapitalBlank >= 0 ? lastCapitalBlank : 0;
        }
        if (c == ' ') {
            // A lowercase word after a blank rules the label out: "see this: now" gives -1.
            if (!isUpper(text[j + 1])) {
                return -1;
            }
            lastCapitalBlank = j;
        }
    }
}

// The same six bytes that std::isspace accepts in the "C" locale.
const char* const kTrimmedBytes = " \t\n\r\f\v";

}  // namespace

SubtitleItem::SubtitleItem(int subNo, std::string startTime, std::string endTime, std::string text,
                           bool ignore, std::string justDialogue, int speakerCount,
                           int nonDialogueCount, int styleTagCount, int wordCount,
                           std::vector<std::string> speaker, std::vector<std::string> nonDialogue,
                           std::vector<std::string> styleTags, std::vector<std::string> word)
    : _startTime(timeMSec(startTime)),
      _endTime(timeMSec(endTime)),
      _text(std::move(text)),
      _subNo(subNo),
      _startTimeString(std::move(startTime)),
      _endTimeString(std::move(endTime)),
      _ignore(ignore),
      _justDialogue(std::move(justDialogue)),
      _speakerCount(speakerCount),
      _speaker(std::move(speaker)),
      _nonDialogueCount(nonDialogueCount),
      _nonDialogue(std::move(nonDialogue)),
      _wordCount(wordCount),
      _word(std::move(word)),
      _styleTagCount(styleTagCount),
      _styleTag(std::move(styleTags))
{
    extractInfo(false, false, false);
}

// Works on a copy, so the cue text stays as it was. Brackets go first, so a colon inside a tag or
// an aside is not taken for a speaker label. "<i>(sighs) JOHN: Hello</i>" shrinks to " JOHN:
// Hello", then the speaker " JOHN" is cut out, and trimming leaves "Hello" as dialogue and as the
// single word.
void SubtitleItem::extractInfo(bool keepHTML, bool doNotIgnoreNonDialogues,
                               bool doNotRemoveSpeakerNames)
{
    std::string output = _text;
    if (!keepHTML) {
        maskBracketed(output, '<', '>');
    }
    if (!doNotIgnoreNonDialogues) {
        maskBracketed(output, '(', ')');
    }
    output.erase(std::remove(output.begin(), output.end(), '~'), output.end());

    if (!doNotRemoveSpeakerNames) {
        for (long i = 0; i < static_cast<long>(output.size()) && output[i] != '\0';) {
            if (output[i] != ':') {
                ++i;
                continue;
            }
            long nameStart = speakerNameStart(output, i);
            if (nameStart < 0) {
                ++i;
                continue;
            }
            ++_speakerCount;
            _speaker.push_back(output.substr(nameStart, i - nameStart));
            bool blankFollows = i + 1 < static_cast<long>(output.size()) && output[i + 1] == ' ';
            output.erase(nameStart, i - nameStart + (blankFollows ? 1 : 0));
            // Resumes one past nameStart: a colon with no blank after it still stands at
            // nameStart, and scanning it again would match it without end.
            i = nameStart + 1;
        }
    }

    // Runs of white space shrink to their first byte.
    for (char c : output) {
        // Compares with the last byte kept, not the last byte read, so "a\n  b" becomes "a\nb".
        if (isSpace(c) && !_justDialogue.empty() && isSpace(_justDialogue.back())) {
            continue;
        }
        _justDialogue += c;
    }

    size_t first = _justDialogue.find_first_not_of(kTrimmedBytes);
    if (first == std::string::npos) {
        _justDialogue.clear();
    } else {
        size_t last = _justDialogue.find_last_not_of(kTrimmedBytes);
        _justDialogue = _justDialogue.substr(first, last - first + 1);
    }

    // With no dialogue left, the cue is marked ignored and the word list and count keep their
    // earlier values.
    if (_justDialogue.empty()) {
        _ignore = true;
    } else {
        split(_justDialogue, ' ', _word);
        // split appends, so the count is taken from the whole list and covers words that were
        // there before this call.
        _wordCount = static_cast<int>(_word.size());
    }
}
