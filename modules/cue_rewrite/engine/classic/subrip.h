// The SubRip parser family. The Python modules do not call it: the rewriting
// modes read SubRip text with formats/subrip/subrip_text.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classic/subtitle_item.h"

class SubtitleParser {
public:
    virtual void parse(std::string fileName) = 0;
    // The same cue pointers; they stay valid while the parser lives.
    virtual std::vector<SubtitleItem*> getSubtitles();
    virtual ~SubtitleParser();

    // Hands every cue over to the caller and leaves the parser with none, so
    // that a caller done with each cue in turn can free it at once.
    std::vector<std::unique_ptr<SubtitleItem>> take_subtitles();

    // Whether the file began with a UTF-8 byte order mark (skipped by parse).
    bool had_byte_order_mark() const { return _byteOrderMark; }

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
    void parse_text(std::string_view content);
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
