// The encoding Debian's uchardet library takes a text to be in.
#pragma once

#include <string>
#include <string_view>

// uchardet's name for the encoding of `data` ("WINDOWS-1250", "SHIFT_JIS",
// "ASCII", ...), or "" when it cannot tell. std::bad_alloc when the detector
// cannot be made or cannot take the data.
std::string uchardet_charset(std::string_view data);
