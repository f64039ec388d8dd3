// A subtitle file's bytes as the UTF-8 text the format readers work on.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "text/text_encoding.h"

// Safe to copy and move: the text is `decoded` itself or the caller's input,
// never a view kept into this object's own storage.
class SubtitleText {
public:
    // UTF-8 input: the text is `input` itself, which must outlive this.
    explicit SubtitleText(std::string_view input) : input_(input) {}
    // UTF-16 or UTF-32 input: the text is its decoding, held here.
    SubtitleText(TextEncoding encoding, std::string decoded) : encoding_(encoding), decoded_(std::move(decoded)) {}

    TextEncoding encoding() const { return encoding_; }
    std::string_view text() const { return encoding_ == TextEncoding::utf8 ? input_ : std::string_view(decoded_); }

private:
    TextEncoding encoding_ = TextEncoding::utf8;
    std::string decoded_;     // the text of a UTF-16 or UTF-32 input; empty for UTF-8
    std::string_view input_;  // UTF-8 input, viewed
};

// Decodes `input` by its UTF-16 or UTF-32 mark, or takes it as UTF-8 (a UTF-8
// mark stays part of the text). Throws SubtitleError naming `source`, the line
// and the byte offset of the first byte that is not UTF-8 or cannot be
// decoded; a zero byte in a file without such a mark is refused too. The
// result may view `input`, which must outlive it.
SubtitleText decode_subtitle_input(std::string_view input, const std::string& source);
