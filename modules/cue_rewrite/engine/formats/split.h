// Splitting a line into fields.
#pragma once

#include <string>
#include <vector>

// Appends the `delim`-separated fields of `s` to `elems` (std::getline rules:
// "" gives no field, a trailing delimiter opens no empty field).
std::vector<std::string>& split(const std::string& s, char delim, std::vector<std::string>& elems);
