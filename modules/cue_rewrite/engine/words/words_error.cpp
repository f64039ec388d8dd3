// Messages: "<source>: <reason>" and
// "<source>: key "<key>" (index <n> in application order): <reason>".
#include "words/words_error.h"

// reason_ keeps the bare reason apart from the labelled what() text; key() and index() stay empty
// for a problem of the whole source.
WordsError::WordsError(const std::string& source, const std::string& reason)
    : std::invalid_argument(source + ": " + reason), reason_(reason) {}

WordsError::WordsError(const std::string& source, const std::string& reason, const std::string& key, size_t index)
    : std::invalid_argument(source + ": key " + quoted_key(key) + " (index " + std::to_string(index) +
                            " in application order): " + reason),
      reason_(reason), key_(key), index_(index) {}

// A key of a, a double quote and a tab comes out as "a\"\x09". Bytes from 0x80 up pass unchanged,
// which keeps UTF-8 keys legible.
std::string quoted_key(const std::string& key) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char byte : key) {
        // Where char is signed, such bytes would otherwise be negative and taken for control bytes
        // below 0x20.
        const unsigned char c = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += byte;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += byte;
        }
    }
    return out + "\"";
}
