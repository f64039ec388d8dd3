// What jsoncpp's default reader takes and JSON has not: comments and
// trailing commas.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The first comment ("//" or "/* */") or trailing comma (a comma that only
// blanks part from "}" or "]") outside the strings of `text`, a document the
// reader took, as "line L, column C: <what>"; none when it has neither.
std::optional<std::string> first_json_extension(std::string_view text);
