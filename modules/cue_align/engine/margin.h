// Internal: the pairing tolerance and the parse of PAIR_MARGIN.
#pragma once

#include <cstdint>
#include <string>

// The pairing tolerance, read from PAIR_MARGIN while the library loads and
// constant afterwards. Meaningless when margin_error() is non-empty.
extern const int32_t MARGIN;

// Reads `value` as std::stoi does in base 10: leading white space, an optional
// sign, decimal digits, anything after them ignored. Never throws: on success
// stores the number in `margin` and returns true; otherwise leaves `margin`
// unchanged, stores a one-line message naming PAIR_MARGIN and the value in
// `error`, and returns false.
bool parse_pair_margin(const char* value, int32_t& margin, std::string& error);
