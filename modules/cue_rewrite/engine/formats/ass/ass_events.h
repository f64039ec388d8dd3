// Rewriting the dialogue texts of an ASS script held in memory.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "matching/compiled_rule.h"

// The script with the text field of every dialogue line of its events section
// rewritten; every other line is copied byte for byte. Each line keeps its
// line end (LF, CRLF or CR); a last line without one gets a line feed. The
// position of each events Format line's first field is printed on `messages`.
// With `require_utf8`, a rewritten text must be UTF-8 (to be encoded back), or
// std::invalid_argument names `subfile` and its dialogue line, counted in the
// section.
std::string rewrite_events(const std::string& script, CompiledRule& rule, const std::string& subfile, bool require_utf8,
                           std::ostream& messages);

// Where the text field of a dialogue line (after "Dialogue:") begins, given the
// events format (after "Format:"); std::string::npos when it cannot tell.
size_t find_nth(const std::string& master, const std::string& word);

// find_nth over views, allocating nothing: what the readers call per line.
size_t text_field_offset(std::string_view master, std::string_view word);
