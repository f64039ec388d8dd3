// SubRip parser: reads a .srt file into cues, one per block of number, time
// line and text lines.
#include "subrip.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <utility>

#include "subrip_text.h"

// The loop ends once start reaches the size, so "a,b," yields "a" and "b" with no empty third
// field, while ",a" yields "" and "a".
std::vector<std::string>& split(const std::string& s, char delim, std::vector<std::string>& elems) {
    size_t start = 0;
    while (start < s.size()) {
        size_t found = s.find(delim, start);
        if (found == std::string::npos) {
            elems.push_back(s.substr(start));
            break;
        }
        elems.push_back(s.substr(start, found - start));
        start = found + 1;
    }
    return elems;
}

// "00:01:02,345" splits on ':' into 0, 1 and "02,345"; the last part splits again on ',', giving
// 60000 + 2000 + 345 = 62345.
int64_t timeMSec(const std::string& value) {
    std::string_view seconds = getlineField(value, ':', 2);
    auto field = [](std::string_view text, char delim, size_t index) {
        return static_cast<uint32_t>(leadingInteger(getlineField(text, delim, index)));
    };
    // Unsigned arithmetic wraps like the 32-bit signed sum would, without
    // overflow being undefined.
    uint32_t total = field(value, ':', 0) * 3600000u + field(value, ':', 1) * 60000u + field(seconds, ',', 0) * 1000u +
                     field(seconds, ',', 1);
    // The sum is narrowed to 32 bits before widening, so "597:00:00,000" (2149200000 ms) comes
    // back as -2145767296.
    return static_cast<int32_t>(total);
}

std::vector<SubtitleItem*> SubtitleParser::getSubtitles() { return _subtitles; }

std::vector<std::unique_ptr<SubtitleItem>> SubtitleParser::takeSubtitles() {
    std::vector<std::unique_ptr<SubtitleItem>> cues;
    // Reserving first keeps emplace_back from reallocating; a throw half-way would leave cues
    // owned both here and by _subtitles.
    cues.reserve(_subtitles.size());
    for (SubtitleItem* cue : _subtitles) {
        cues.emplace_back(cue);
    }
    // The list must end up empty, since the destructor deletes whatever is still in it.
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
    // The last, short read sets the fail bit but still leaves its byte count in gcount, so the
    // tail is appended before the loop ends.
    while (infile.read(chunk, sizeof chunk) || infile.gcount() > 0) {
        content.append(chunk, static_cast<size_t>(infile.gcount()));
    }
    parseText(content);
}

void SubRipParser::parseText(std::string_view content) {
    // Cues are owned here until the whole text is read, so an exception
    // half-way leaks none of them.
    std::vector<std::unique_ptr<SubtitleItem>> cues;
    bool mark =
        parseSubRipText(content, [&](int subNo, std::string_view start, std::string_view end, std::string& text) {
            cues.push_back(std::make_unique<SubtitleItem>(
                subNo, std::string(start), std::string(end), text, false, "", 0, 0, 0, 0, std::vector<std::string>(),
                std::vector<std::string>(), std::vector<std::string>(), std::vector<std::string>()));
        });
    // Once set, the flag stays set when later texts without a mark are parsed.
    _byteOrderMark = _byteOrderMark || mark;

    // With the room reserved, push_back cannot throw after release() has given up ownership, so no
    // cue is lost between the two owners.
    _subtitles.reserve(_subtitles.size() + cues.size());
    for (auto& cue : cues) {
        _subtitles.push_back(cue.release());
    }
}

SubtitleParserFactory::SubtitleParserFactory(std::string fileName) : _fileName(std::move(fileName)) {}

SubtitleParser* SubtitleParserFactory::getParser() { return new SubRipParser(_fileName); }
