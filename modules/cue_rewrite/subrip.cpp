// SubRip parser: reads a .srt file into cues, one per block of number, time
// line and text lines.
#include "subrip.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";

std::string fieldOrEmpty(const std::vector<std::string>& fields, size_t index)
{
    return index < fields.size() ? fields[index] : std::string();
}

uint32_t leadingInteger(const std::string& text)
{
    return static_cast<uint32_t>(std::atoi(text.c_str()));
}

}  // namespace

std::vector<std::string>& split(const std::string& s, char delim, std::vector<std::string>& elems)
{
    std::istringstream stream(s);
    std::string item;
    while (std::getline(stream, item, delim)) {
        elems.push_back(item);
    }
    return elems;
}

int64_t timeMSec(const std::string& value)
{
    std::vector<std::string> clock;
    split(value, ':', clock);
    std::vector<std::string> seconds;
    split(fieldOrEmpty(clock, 2), ',', seconds);
    // Unsigned arithmetic wraps like the 32-bit signed sum would, without
    // overflow being undefined.
    uint32_t total = leadingInteger(fieldOrEmpty(clock, 0)) * 3600000u
                     + leadingInteger(fieldOrEmpty(clock, 1)) * 60000u
                     + leadingInteger(fieldOrEmpty(seconds, 0)) * 1000u
                     + leadingInteger(fieldOrEmpty(seconds, 1));
    return static_cast<int32_t>(total);
}

std::vector<SubtitleItem*> SubtitleParser::getSubtitles()
{
    return _subtitles;
}

std::vector<std::unique_ptr<SubtitleItem>> SubtitleParser::takeSubtitles()
{
    std::vector<std::unique_ptr<SubtitleItem>> cues;
    cues.reserve(_subtitles.size());
    for (SubtitleItem* cue : _subtitles) {
        cues.emplace_back(cue);
    }
    std::vector<SubtitleItem*>().swap(_subtitles);  // clear() would keep the buffer
    return cues;
}

SubtitleParser::~SubtitleParser() = default;

SubRipParser::SubRipParser(std::string fileName)
{
    _fileName = fileName;
    parse(std::move(fileName));
}

SubRipParser::~SubRipParser()
{
    for (SubtitleItem* cue : _subtitles) {
        delete cue;
    }
}

void SubRipParser::parse(std::string fileName)
{
    std::ifstream infile(fileName);
    // Cues are owned here until the whole file is read, so an exception
    // half-way leaks none of them.
    std::vector<std::unique_ptr<SubtitleItem>> cues;
    std::string line, start, end, completeLine, timeLine;
    int subNo = 0;
    int turn = 0;  // lines of the current cue read so far; 0 between cues
    bool firstLine = true;

    auto addCue = [&] {
        cues.push_back(std::make_unique<SubtitleItem>(subNo, start, end, completeLine, false, "", 0, 0,
                                                      0, 0, std::vector<std::string>(),
                                                      std::vector<std::string>(),
                                                      std::vector<std::string>(),
                                                      std::vector<std::string>()));
    };

    while (std::getline(infile, line)) {
        if (firstLine) {
            firstLine = false;
            if (line.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
                line.erase(0, kByteOrderMark.size());
                _byteOrderMark = true;
            }
        }
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());

        if (!line.empty()) {
            if (turn == 0) {
                subNo = std::atoi(line.c_str());
                turn = 1;
                continue;
            }
            if (line.find("-->") != std::string::npos) {
                timeLine += line;
                std::vector<std::string> fields;
                split(timeLine, ' ', fields);
                start = fieldOrEmpty(fields, 0);
                end = fieldOrEmpty(fields, 2);
            } else {
                if (!completeLine.empty()) {
                    completeLine += ' ';
                }
                completeLine += line;
            }
            ++turn;
        } else {
            // Only a begun cue ends here: runs of empty lines add nothing.
            if (turn != 0) {
                addCue();
            }
            completeLine.clear();
            timeLine.clear();
            turn = 0;
        }

        if (infile.eof() && turn != 0) {
            addCue();
        }
    }

    _subtitles.reserve(_subtitles.size() + cues.size());
    for (auto& cue : cues) {
        _subtitles.push_back(cue.release());
    }
}

SubtitleParserFactory::SubtitleParserFactory(std::string fileName) : _fileName(std::move(fileName)) {}

SubtitleParser* SubtitleParserFactory::getParser()
{
    return new SubRipParser(_fileName);
}
