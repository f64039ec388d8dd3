// Replacement texts. Reals are formatted without the ".0" that newer jsoncpp
// releases append to integral values: the words file's number is what is
// inserted, whichever way it was written.
#include "words/replacement_text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

std::string real_text(double value) {
    if (!std::isfinite(value)) {
        throw std::domain_error("the value is not a finite number");
    }
    char buffer[32];
    // Locale-independent "%.17g".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

struct TextOf {
    std::string operator()(std::nullptr_t) const { return ""; }
    std::string operator()(bool value) const { return value ? "true" : "false"; }
    std::string operator()(int64_t value) const { return std::to_string(value); }
    std::string operator()(uint64_t value) const { return std::to_string(value); }
    std::string operator()(double value) const { return real_text(value); }
    std::string operator()(const std::string& value) const { return value; }
};

}  // namespace

std::string replacement_text(const WordValue& value) { return std::visit(TextOf{}, value); }

std::string replacement_text(const Json::Value& value) {
    // The reader makes no other than finite reals.
    if (value.type() == Json::realValue && std::isfinite(value.asDouble())) {
        return real_text(value.asDouble());
    }
    return value.asString();
}
