// Byte order marks, UTF-16 and UTF-32 to UTF-8 and back.
#include "text/text_encoding.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "files/regular_file.h"
#include "text/utf8_check.h"

namespace {

// Holds only for UTF-16 and UTF-32: utf8 would get 2 as well, so each caller here deals with utf8
// before asking.
size_t unit_size(TextEncoding encoding) {
    return encoding == TextEncoding::utf32le || encoding == TextEncoding::utf32be ? 4 : 2;
}

bool little_endian(TextEncoding encoding) {
    return encoding == TextEncoding::utf16le || encoding == TextEncoding::utf32le;
}

// Builds the value from its lowest byte up: the bytes 3D D8 give 0xD83D when little, 0x3DD8
// otherwise. The caller must have made sure that `size` bytes are there.
uint32_t read_unit(const unsigned char* bytes, size_t size, bool little) {
    uint32_t value = 0;
    for (size_t k = 0; k < size; ++k) {
        // Widened before the shift, since a byte of 0x80 or more moved up by 24 bits would not fit
        // a signed int.
        value |= static_cast<uint32_t>(bytes[little ? k : size - 1 - k]) << (8 * k);
    }
    return value;
}

// The inverse of read_unit: 0xFEFF in two bytes goes out as FF FE when little, as FE FF otherwise.
void write_unit(std::string& out, uint32_t value, size_t size, bool little) {
    for (size_t k = 0; k < size; ++k) {
        size_t shift = 8 * (little ? k : size - 1 - k);
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

}  // namespace

const char* encoding_name(TextEncoding encoding) {
    if (encoding == TextEncoding::utf8) {
        return "UTF-8";
    }
    return unit_size(encoding) == 4 ? "UTF-32" : "UTF-16";
}

// Nothing is checked here: a surrogate would come out as three bytes that first_invalid_utf8
// refuses, so decode_to_utf8 rejects it before calling. U+00E9 takes the second branch and becomes
// C3 A9.
void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// The code point of the well-formed sequence at `i`, whose length is `length`.
uint32_t utf8_code_point(const unsigned char* s, size_t i, size_t length) {
    // Indexed by sequence length, so entry 0 is only a filler. For C3 A9 the mask 0x1F leaves 3,
    // and (3 << 6) | 0x29 is 0xE9.
    static const unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t c = s[i] & kLeadMask[length];
    for (size_t k = 1; k < length; ++k) {
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    return c;
}

// Right only for the lead byte of well-formed text: a continuation byte would count as a lead of
// two.
size_t utf8_length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

}  // namespace

TextEncoding marked_encoding(std::string_view bytes) {
    // The size is passed along because some marks hold zero bytes, at which a C string's length
    // would stop.
    auto starts = [&](const char* mark, size_t size) {
        return bytes.size() >= size && std::memcmp(bytes.data(), mark, size) == 0;
    };
    if (starts("\xFF\xFE\x00\x00", 4)) {
        return TextEncoding::utf32le;
    }
    if (starts("\x00\x00\xFE\xFF", 4)) {
        return TextEncoding::utf32be;
    }
    if (starts("\xFF\xFE", 2)) {
        return TextEncoding::utf16le;
    }
    if (starts("\xFE\xFF", 2)) {
        return TextEncoding::utf16be;
    }
    return TextEncoding::utf8;
}

// The mark is the single code point U+FEFF, which takes exactly one unit in either width.
size_t mark_size(TextEncoding encoding) { return encoding == TextEncoding::utf8 ? 0 : unit_size(encoding); }

TextEncoding marked_file_encoding(const std::string& path) {
    RegularFile file(path);
    if (!file.is_open()) {
        return TextEncoding::utf8;
    }
    char start[4];
    size_t got = 0;
    // A read may return fewer bytes than asked for, so it goes on until four are there or nothing
    // more comes. A shorter file is fine: marked_encoding compares sizes first.
    while (got < sizeof start) {
        ssize_t n = ::read(file.descriptor(), start + got, sizeof start - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    return marked_encoding(std::string_view(start, got));
}

std::string decode_to_utf8(std::string_view bytes, TextEncoding encoding, const std::string& subfile) {
    if (encoding == TextEncoding::utf8) {
        return std::string(bytes);
    }
    const size_t unit = unit_size(encoding);
    const bool little = little_endian(encoding);
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    auto fail = [&](size_t offset) {
        throw UndecodableText(std::string("Subtitle file is not valid ") + encoding_name(encoding) + ": " + subfile +
                                  " (first invalid byte at offset " + std::to_string(offset) + ")",
                              offset);
    };
    std::string text;
    // Room for text that grows by half (UTF-16 kana and kanji); ASCII shrinks.
    text.reserve(bytes.size() + bytes.size() / 2);
    // Starts behind the mark without checking that it is there; offsets in failures still count
    // from the start of the file.
    for (size_t i = mark_size(encoding); i < bytes.size(); i += unit) {
        if (bytes.size() - i < unit) {
            fail(i);
        }
        uint32_t c = read_unit(s + i, unit, little);
        if (unit == 2 && c >= 0xD800 && c <= 0xDBFF) {
            // With fewer than four bytes left, the 0 stands for a missing second half and fails
            // the range check below.
            uint32_t low = bytes.size() - i >= 4 ? read_unit(s + i + 2, 2, little) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                fail(i);
            }
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is
            // U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            // Skips the second half; the loop's own step skips the first.
            i += 2;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            // In UTF-16 only a low surrogate without a high one before it gets here; in UTF-32,
            // any surrogate or too large a value.
            fail(i);
        }
        append_utf8(text, c);
    }
    return text;
}

std::string encode_from_utf8(std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::utf8) {
        return std::string(text);
    }
    std::string bytes;
    // Enough for any text, as no UTF-8 byte yields more than one unit; the extra unit is the mark.
    bytes.reserve((text.size() + 1) * unit_size(encoding));
    write_unit(bytes, 0xFEFF, unit_size(encoding), little_endian(encoding));
    append_encoded(bytes, text, encoding);
    return bytes;
}

void append_encoded(std::string& out, std::string_view text, TextEncoding encoding) {
    // Checked before anything is appended, so `out` is untouched when this throws. The loop below
    // relies on it too: it takes lengths from lead bytes and reads on without bounds checks.
    if (first_invalid_utf8(text) != std::string::npos) {
        throw std::invalid_argument("text to encode is not valid UTF-8");
    }
    if (encoding == TextEncoding::utf8) {
        out += text;
        return;
    }
    const size_t unit = unit_size(encoding);
    const bool little = little_endian(encoding);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        size_t length = utf8_length(s[i]);
        uint32_t c = utf8_code_point(s, i, length);
        i += length;
        if (unit == 2 && c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower
            // ten, 0x200, give DE00.
            write_unit(out, 0xD800 + ((c - 0x10000) >> 10), 2, little);
            write_unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2, little);
        } else {
            write_unit(out, c, unit, little);
        }
    }
}

std::string zero_byte_message(const std::string& subfile, size_t offset) {
    return "Subtitle file is not valid UTF-8: " + subfile + " (zero byte at offset " + std::to_string(offset) +
           ", as in UTF-16 or UTF-32 without a byte order mark)";
}

// A check of its own is needed because a zero byte is well-formed UTF-8, which first_invalid_utf8
// accepts.
void refuse_zero_bytes(const std::string& subfile, std::string_view bytes) {
    size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) {
        throw std::invalid_argument(zero_byte_message(subfile, zero));
    }
}

// What is sought is a single byte, so nothing has to be carried from one block to the next as in
// is_utf8_file.
void refuse_zero_bytes_in_file(const std::string& subfile) {
    RegularFile file(subfile);
    if (!file.is_open()) {
        return;  // the caller's own read reports it
    }
    char block[65536];
    size_t offset = 0;
    for (;;) {
        ssize_t n = ::read(file.descriptor(), block, sizeof block);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        const void* zero = std::memchr(block, '\0', static_cast<size_t>(n));
        if (zero != nullptr) {
            throw std::invalid_argument(
                zero_byte_message(subfile, offset + static_cast<size_t>(static_cast<const char*>(zero) - block)));
        }
        // Keeps the reported offset relative to the file: after one full block, a zero at index 10
        // of the next is reported at 65546.
        offset += static_cast<size_t>(n);
    }
}
