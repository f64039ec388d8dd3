// Public interface of the subtitle rewriting engine. Knows nothing of Python.
#pragma once

#include <string>

#include "lookup.h"

// Modify mode: writes "[Vernified] <subfile>" with a ".json" extension, mapping
// each cue to its rewritten text. Returns the result name, or "" for no result.
std::string cueRewrite(const std::string& subfile, const std::string& replacementFile);

// Overwrite mode: writes "[Vernified] <subfile>", a subtitle file of the input's
// format with every cue text rewritten. Returns the result name, or "".
std::string overwriteSubs(const std::string& subfile, const std::string& replacementFile);
