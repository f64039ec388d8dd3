// Naming results after their input, and telling formats by their ending.
#pragma once

#include <cstddef>
#include <string>

// Whether `fullString` ends with `ending`, byte for byte.
bool endsWith(const std::string& fullString, const std::string& ending);

// "[Vernified] " + subfile, with everything from the last full stop on
// replaced by `extension` (".srt", ".ass" or ".json").
std::string result_name(const std::string& subfile, const std::string& extension);
