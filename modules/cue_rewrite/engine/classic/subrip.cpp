// SubRip parser: reads a .srt file into cues, one per block of number, time
// line and text lines.
#include "classic/subrip.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <utility>

#include "formats/subrip/subrip_text.h"

std::vector<SubtitleItem*> SubtitleParser::getSubtitles() { return _subtitles; }

std::vector<std::unique_ptr<SubtitleItem>> SubtitleParser::take_subtitles() {
    std::vector<std::unique_ptr<SubtitleItem>> cues;
    cues.reserve(_subtitles.size());
    for (SubtitleItem* cue : _subtitles) {
        cues.emplace_back(cue);
    }
    std::vector<SubtitleItem*>().swap(_subtitles);  // clear() would keep the buffer
    return cues;
}

SubtitleParser::~SubtitleParser() = default;

SubRipParser::SubRipParser(std::string fileName) {
    _fileName = fileName;
    parse(std::move(fileName));
}

SubRipParser::~SubRipParser() {
    for (SubtitleItem* cue : _subtitles) {
        delete cue;
    }
}

void SubRipParser::parse(std::string fileName) {
    std::string content;
    std::ifstream infile(fileName, std::ios::binary);
    char chunk[65536];
    while (infile.read(chunk, sizeof chunk) || infile.gcount() > 0) {
        content.append(chunk, static_cast<size_t>(infile.gcount()));
    }
    parse_text(content);
}

void SubRipParser::parse_text(std::string_view content) {
    // Cues are owned here until the whole text is read, so an exception
    // half-way leaks none of them.
    std::vector<std::unique_ptr<SubtitleItem>> cues;
    bool mark =
        parse_subrip_text(content, [&](int subNo, std::string_view start, std::string_view end, std::string& text) {
            cues.push_back(std::make_unique<SubtitleItem>(
                subNo, std::string(start), std::string(end), text, false, "", 0, 0, 0, 0, std::vector<std::string>(),
                std::vector<std::string>(), std::vector<std::string>(), std::vector<std::string>()));
        });
    _byteOrderMark = _byteOrderMark || mark;

    _subtitles.reserve(_subtitles.size() + cues.size());
    for (auto& cue : cues) {
        _subtitles.push_back(cue.release());
    }
}

SubtitleParserFactory::SubtitleParserFactory(std::string fileName) : _fileName(std::move(fileName)) {}

SubtitleParser* SubtitleParserFactory::getParser() { return new SubRipParser(_fileName); }
