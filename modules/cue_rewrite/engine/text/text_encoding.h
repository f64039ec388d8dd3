// The encodings a subtitle file may announce with a byte order mark, and the
// conversions between them and the UTF-8 the format paths work in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The UTF-8 byte order mark: it stays part of a UTF-8 text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Whether `text` begins with the UTF-8 byte order mark.
inline bool starts_with_byte_order_mark(std::string_view text) {
    return text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
}

// UTF-8 stands for every file without a UTF-16 or UTF-32 mark: UTF-8 with or
// without its mark, and legacy 8-bit text, which the paths read as bytes.
enum class TextEncoding { utf8, utf16le, utf16be, utf32le, utf32be };

// Appends code point `c` (at most U+10FFFF, no surrogate) to `out` in UTF-8.
void append_utf8(std::string& out, uint32_t c);

// The encoding whose byte order mark `bytes` starts with (a UTF-32 LE mark
// also starts like a UTF-16 LE one, and wins), utf8 when there is none.
TextEncoding marked_encoding(std::string_view bytes);

// The mark's length in bytes (0 for utf8, whose mark stays part of the text).
size_t mark_size(TextEncoding encoding);

// The encoding marked at the start of the file at `path`; utf8 when it has no
// such mark or cannot be read.
TextEncoding marked_file_encoding(const std::string& path);

// Bytes that cannot be decoded: the message names the file and the offset,
// which `offset()` gives as a number.
class UndecodableText : public std::invalid_argument {
public:
    UndecodableText(const std::string& message, size_t offset) : std::invalid_argument(message), offset_(offset) {}
    size_t offset() const { return offset_; }

private:
    size_t offset_;
};

// The encoding's name in messages: "UTF-8", "UTF-16", "UTF-32".
const char* encoding_name(TextEncoding encoding);

// Decodes a UTF-16 or UTF-32 file's bytes, its mark first, into UTF-8 without
// the mark. Throws UndecodableText naming `subfile` and the offset of the
// first byte that cannot be decoded (a cut-off unit, a lone surrogate, a value
// beyond U+10FFFF).
std::string decode_to_utf8(std::string_view bytes, TextEncoding encoding, const std::string& subfile);

// `text`, UTF-8, in `encoding` with its mark in front. Throws
// std::invalid_argument when `text` is not UTF-8.
std::string encode_from_utf8(std::string_view text, TextEncoding encoding);

// Appends `text`, UTF-8, to `out` in `encoding`, without a mark. Throws
// std::invalid_argument when `text` is not UTF-8.
void append_encoded(std::string& out, std::string_view text, TextEncoding encoding);

// Throws std::invalid_argument naming `subfile` and the offset of the first zero
// byte of `bytes`, the file's text without a UTF-16 or UTF-32 mark: such a file
// is almost surely UTF-16 without its mark.
void refuse_zero_bytes(const std::string& subfile, std::string_view bytes);

// The same refusal for the file at `subfile`, read in blocks; a file that
// cannot be read is left to the caller's own read.
void refuse_zero_bytes_in_file(const std::string& subfile);

// The message of that refusal for a zero byte at `offset`.
std::string zero_byte_message(const std::string& subfile, size_t offset);
