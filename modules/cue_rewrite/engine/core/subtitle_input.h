// A subtitle file's bytes as the UTF-8 text the format readers work on.
#pragma once

#include <string>
#include <string_view>

#include "text/text_encoding.h"

struct SubtitleText {
    TextEncoding encoding = TextEncoding::utf8;
    std::string decoded;    // the text of a UTF-16 or UTF-32 input; empty for UTF-8
    std::string_view text;  // the UTF-8 text: `decoded`, or the input itself
};

// Decodes `input` by its UTF-16 or UTF-32 mark, or takes it as UTF-8 (a UTF-8
// mark stays part of the text). Throws std::invalid_argument naming `source`,
// the line and the byte offset of the first byte that is not UTF-8 or cannot
// be decoded; a zero byte in a file without such a mark is refused too. The
// result may view `input`, which must outlive it.
SubtitleText decode_subtitle_input(std::string_view input, const std::string& source);
