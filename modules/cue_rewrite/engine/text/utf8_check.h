// Checking that texts bound for a JSON result document are well-formed UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Offset of the first byte of the first ill-formed sequence in `bytes`, or
// std::string::npos when all of it is UTF-8 as a strict decoder (Python's)
// accepts it: no overlong forms, no surrogates, nothing above U+10FFFF, no
// cut-off sequences.
size_t first_invalid_utf8(std::string_view bytes);

// Throw std::invalid_argument naming the subtitle file and the offset of the
// first invalid byte: of the file as given, or of one rewritten cue text.
void require_utf8_subtitle(const std::string& subfile, const std::string& bytes);
void require_utf8_cue_text(const std::string& subfile, const std::string& cue, const std::string& text);
