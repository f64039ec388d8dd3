// Decoding and checking a subtitle file's bytes.
#include "core/subtitle_input.h"

#include <stdexcept>

#include "formats/line_counter.h"
#include "text/utf8_check.h"

SubtitleText decode_subtitle_input(std::string_view input, const std::string& source) {
    SubtitleText result;
    result.encoding = marked_encoding(input);
    if (result.encoding != TextEncoding::utf8) {
        result.decoded = decode_to_utf8(input, result.encoding, source);
        result.text = result.decoded;
        return result;
    }
    const size_t zero = input.find('\0');
    if (zero != std::string_view::npos) {
        // Valid UTF-8, yet surely UTF-16 or UTF-32 without its mark: no text to rewrite as one cue.
        const size_t line = LineCounter(input).line_of(zero);
        throw std::invalid_argument(source + " is not UTF-8 text: line " + std::to_string(line) + ", byte offset " +
                                    std::to_string(zero) +
                                    " is a zero byte (UTF-16 or UTF-32 without a byte order mark?)");
    }
    const size_t offset = first_invalid_utf8(input);
    if (offset != std::string::npos) {
        const size_t line = LineCounter(input).line_of(offset);
        throw std::invalid_argument(source + " is not valid UTF-8: line " + std::to_string(line) + ", byte offset " +
                                    std::to_string(offset) + " (decode other encodings first)");
    }
    result.text = input;
    return result;
}
