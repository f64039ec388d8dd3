// The SubRip paths: overwrite mode (a rewritten .srt) and modify mode (a JSON
// document of rewritten texts by cue number).
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include "blank_trim.h"
#include "format_paths.h"
#include "json_result.h"
#include "replacement_words.h"
#include "subrip.h"
#include "utf8_check.h"
#include "whole_file.h"

namespace {

const char* const kByteOrderMark = "\xEF\xBB\xBF";

// Writes the finished result, or reports why not and gives "".
std::string deliverResult(const std::string& name, const std::string& bytes)
{
    if (!writeWholeFile(name, bytes)) {
        std::cerr << "Could not open the output file: " << name << std::endl;
        return "";
    }
    return name;
}

// The result's size before rewriting, with room for rewrites that lengthen
// the texts a little: growing by doubling would hold the old and the new
// buffer at once.
size_t expectedResultSize(const std::vector<SubtitleItem*>& cues)
{
    size_t size = 0;
    for (const SubtitleItem* cue : cues) {
        size += std::to_string(cue->getSubNo()).size() + cue->getStartTimeString().size() +
                cue->getEndTimeString().size() + cue->getText().size() + 8;
    }
    return size + size / 16;
}

}  // namespace

std::string srtSubtitles(const std::string& subfile, const std::string& replacementFile)
{
    ScratchFileGuard scratch(removeBlankLinesFromStartAndEnd(subfile));
    if (scratch.path().empty()) {
        return "";
    }
    std::string name = resultName(subfile, ".srt");
    ReplacementRule rule(loadReplacementWords(replacementFile));

    SubtitleParserFactory factory(scratch.path());
    std::unique_ptr<SubtitleParser> parser(factory.getParser());
    std::vector<SubtitleItem*> cues = parser->getSubtitles();

    // The whole result is built before the file is touched, so an exception
    // leaves any existing file at `name` as it was.
    std::string result = parser->hadByteOrderMark() ? kByteOrderMark : "";
    result.reserve(expectedResultSize(cues));
    for (size_t k = 0; k < cues.size(); ++k) {
        const SubtitleItem& cue = *cues[k];
        result += std::to_string(cue.getSubNo()) + "\n";
        result += cue.getStartTimeString() + " --> " + cue.getEndTimeString() + "\n";
        result += rule.apply(cue.getText());
        if (k + 1 < cues.size()) {
            result += "\n\n";
        }
    }
    return deliverResult(name, result);
}

std::string modifySrt(const std::string& subfile, const std::string& replacementFile)
{
    // Read once here: the bytes are checked before anything is written, and
    // offsets are those of the file as given, before trimming.
    std::string content;
    if (readWholeFile(subfile, content) != ReadOutcome::ok) {
        std::cerr << "Error opening input file." << std::endl;
        return "";
    }
    requireUtf8Subtitle(subfile, content);
    ScratchFileGuard scratch(writeTrimmedCopy(content));
    if (scratch.path().empty()) {
        return "";
    }
    std::string().swap(content);  // assigning "" would keep the buffer
    std::string name = resultName(subfile, ".json");
    ReplacementRule rule(loadReplacementWords(replacementFile));

    // Stays null when there are no cues; a repeated number keeps the later text.
    Json::Value document;
    {
        // The cues go before the document is rendered.
        SubtitleParserFactory factory(scratch.path());
        std::unique_ptr<SubtitleParser> parser(factory.getParser());
        for (std::unique_ptr<SubtitleItem>& cue : parser->takeSubtitles()) {
            std::string number = std::to_string(cue->getSubNo());
            std::string text = rule.apply(cue->getText());
            cue.reset();  // its memory serves the document's next entries
            // A key can cut a multi-byte character, a value can hold stray bytes.
            requireUtf8CueText(subfile, number, text);
            document[number] = std::move(text);
        }
    }
    return deliverResult(name, renderResultDocument(document));
}
