// Strict UTF-8 validation for the modify modes, which must never write a JSON
// document that a UTF-8 reader rejects.
#include "text/utf8_check.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Length of the well-formed sequence starting at `i`, or 0 when it is not one.
size_t sequence_length(const unsigned char* s, size_t i, size_t size) {
    unsigned char lead = s[i];
    if (lead < 0x80) {
        return 1;
    }
    size_t length;
    unsigned char low = 0x80;   // range of the second byte, which excludes
    unsigned char high = 0xBF;  // overlong forms, surrogates and > U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (size - i < length || s[i + 1] < low || s[i + 1] > high) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (s[i + k] < 0x80 || s[i + k] > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

size_t first_invalid_utf8(std::string_view bytes) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0;
    while (i < bytes.size()) {
        // Eight ASCII bytes at a time: most subtitle text is ASCII.
        uint64_t block;
        if (bytes.size() - i >= sizeof block) {
            std::memcpy(&block, s + i, sizeof block);
            if ((block & 0x8080808080808080u) == 0) {
                i += sizeof block;
                continue;
            }
        }
        size_t length = sequence_length(s, i, bytes.size());
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return std::string::npos;
}

void require_utf8_subtitle(const std::string& subfile, const std::string& bytes) {
    size_t offset = first_invalid_utf8(bytes);
    if (offset != std::string::npos) {
        throw std::invalid_argument("Subtitle file is not valid UTF-8: " + subfile + " (first invalid byte at offset " +
                                    std::to_string(offset) + ")");
    }
}

void require_utf8_cue_text(const std::string& subfile, const std::string& cue, const std::string& text) {
    size_t offset = first_invalid_utf8(text);
    if (offset != std::string::npos) {
        throw std::invalid_argument("Rewritten text of cue " + cue + " of " + subfile +
                                    " is not valid UTF-8 (first invalid byte at offset " + std::to_string(offset) +
                                    " of the text)");
    }
}
