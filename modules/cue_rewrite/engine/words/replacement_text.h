// The replacement text of each kind of value a words file or a word mapping
// may give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include <json/value.h>

// A replacement as given: null, a boolean, an integer, another number or text.
using WordValue = std::variant<std::nullptr_t, bool, int64_t, uint64_t, double, std::string>;

// Null deletes (the empty text), booleans are "true" and "false", integers
// their decimal digits, other numbers their shortest round-trip form of 17
// significant digits as "%.17g" gives it (2.0 and 1e2 insert "2" and "100").
// Throws std::domain_error for a number that is not finite.
std::string replacement_text(const WordValue& value);

// The same for a member value of a words file. An array or an object throws
// jsoncpp's own exception, as Json::Value::asString does.
std::string replacement_text(const Json::Value& value);
