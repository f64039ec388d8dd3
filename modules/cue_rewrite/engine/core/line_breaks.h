// A cue text's line ends, taken out for the rule and put back after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// `text` with each line end (LF, CRLF, a lone CR) as "\n"; the line ends as
// they were, in order, go to `ends`.
std::string unify_line_breaks(std::string_view text, std::vector<std::string_view>& ends);

// `text` with each "\n" given back a line end: the i-th of `ends` when the
// count is unchanged, otherwise `fallback` for every one.
std::string restore_line_breaks(std::string_view text, const std::vector<std::string_view>& ends,
                                std::string_view fallback);
