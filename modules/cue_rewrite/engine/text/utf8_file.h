// Checking a whole file for well-formed UTF-8 without holding all of it.
#pragma once

#include <string>

// True when `path` is a regular file whose bytes are all UTF-8 as
// first_invalid_utf8 accepts it. Read in blocks, so that a large file costs
// one block of memory. False when the file cannot be read to its end.
bool is_utf8_file(const std::string& path);
