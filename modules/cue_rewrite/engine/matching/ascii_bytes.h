// ASCII byte classes, and case folding as std::regex's icase does it in the
// classic locale.
#pragma once

#include <string>
#include <string_view>

// Only A to Z fold; every other byte, UTF-8 bytes included, is itself.
inline unsigned char fold_ascii(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

inline std::string fold_ascii(std::string_view bytes) {
    std::string folded(bytes);
    for (char& byte : folded) {
        byte = static_cast<char>(fold_ascii(static_cast<unsigned char>(byte)));
    }
    return folded;
}

// Whether `byte` is ASCII punctuation: an escape of it in a pattern stands for
// the byte itself.
inline bool is_ascii_punctuation(char byte) {
    return (byte >= '!' && byte <= '/') || (byte >= ':' && byte <= '@') || (byte >= '[' && byte <= '`') ||
           (byte >= '{' && byte <= '~');
}
