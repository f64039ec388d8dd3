// The pairing tolerance: PAIR_MARGIN, read once while the library loads.
#include "margin.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "cue_align.h"

namespace {

constexpr int32_t default_margin = 1000;

// The value as it appears in the message: printable ASCII as is, every other
// byte as \xNN, so the message stays one line of valid text.
std::string quote_for_message(const char* value) {
    std::string quoted = "'";
    for (const char* p = value; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '\\' || byte == '\'') {
            quoted += '\\';
            quoted += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7f) {
            quoted += static_cast<char>(byte);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            quoted += escape;
        }
    }
    return quoted + "'";
}

struct MarginSetting {
    int32_t value = default_margin;
    std::string error;
};

MarginSetting read_pair_margin() {
    MarginSetting setting;
    const char* value = std::getenv("PAIR_MARGIN");
    if (value != nullptr) {
        parse_pair_margin(value, setting.value, setting.error);
    }
    return setting;
}

// A function-local static, so a caller that runs before this file's own
// initialisation still sees the value read from the environment.
const MarginSetting& margin_setting() {
    static const MarginSetting setting = read_pair_margin();
    return setting;
}

}  // namespace

bool parse_pair_margin(const char* value, int32_t& margin, std::string& error) {
    // strtol is what std::stoi uses underneath; checking its outcome here
    // instead of letting stoi throw keeps a bad value from aborting the load.
    char* rest = nullptr;
    errno = 0;
    const long number = std::strtol(value, &rest, 10);
    const bool no_digits = rest == value;
    const bool out_of_range =
        errno == ERANGE || number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max();
    if (no_digits || out_of_range) {
        error = "PAIR_MARGIN must be a decimal integer in the 32-bit range, got " + quote_for_message(value);
        return false;
    }
    margin = static_cast<int32_t>(number);
    return true;
}

// Initialised while the library loads: the environment is read then and
// never again.
extern const int32_t MARGIN = margin_setting().value;

int32_t pair_margin() { return margin_setting().value; }

const std::string& margin_error() { return margin_setting().error; }
