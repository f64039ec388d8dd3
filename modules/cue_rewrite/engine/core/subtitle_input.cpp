// Decoding and checking a subtitle file's bytes.
#include "core/subtitle_input.h"

#include <utility>

#include "formats/line_counter.h"
#include "formats/subtitle_error.h"
#include "text/utf8_check.h"

namespace {

// "<source> is not ...: line L, byte offset N<detail>", with the place as data.
[[noreturn]] void refuse_utf8(std::string_view input, const std::string& source, size_t offset, const char* what,
                              const char* detail) {
    const size_t line = LineCounter(input).line_of(offset);
    throw SubtitleError(source + " is " + what + ": line " + std::to_string(line) + ", byte offset " +
                            std::to_string(offset) + detail,
                        {source, what, line, offset, std::nullopt});
}

}  // namespace

SubtitleText decode_subtitle_input(std::string_view input, const std::string& source) {
    const TextEncoding encoding = marked_encoding(input);
    if (encoding != TextEncoding::utf8) {
        try {
            return SubtitleText(encoding, decode_to_utf8(input, encoding, source));
        } catch (const UndecodableText& error) {
            throw SubtitleError(error.what(), {source, std::string("not valid ") + encoding_name(encoding), 0,
                                               error.offset(), std::nullopt});
        }
    }
    const size_t zero = input.find('\0');
    if (zero != std::string_view::npos) {
        // Valid UTF-8, yet surely UTF-16 or UTF-32 without its mark: no text to rewrite as one cue.
        refuse_utf8(input, source, zero, "not UTF-8 text",
                    " is a zero byte (UTF-16 or UTF-32 without a byte order mark?)");
    }
    const size_t offset = first_invalid_utf8(input);
    if (offset != std::string::npos) {
        refuse_utf8(input, source, offset, "not valid UTF-8", " (decode other encodings first)");
    }
    return SubtitleText(input);
}
