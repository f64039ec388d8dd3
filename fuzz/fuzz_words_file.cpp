// Words files (JSON) through a SubRip and an ASS rewrite of two small fixed
// subtitles. Invalid files and keys must end in an exception derived from
// std::exception; files that load must give results that pass the checks.
//
// Some keys hang by nature: the standard matcher backtracks, so nested or
// alternated repetitions take exponential time, counted repetitions are
// unrolled into as many states, and chained "$`"/"$'" values square the text
// per entry. Such files are skipped (and kept out of the corpus), so that a
// timeout or out-of-memory report always means a fault.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <json/json.h>

#include "fuzz_support.h"

namespace {

const char kSubRip[] = "1\n00:00:01,200 --> 00:00:03,400\nBig brother, wake up! Tanaka-san is here.\n\n"
                       "2\n00:00:04,000 --> 00:00:06,250\n<i>The colour</i>\nof the sky, Zzz.\n";

const char kScript[] = "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
                       "Format: Name, Fontname, Fontsize, PrimaryColour, Bold, Italic, Alignment\n"
                       "Style: Default,Arial,20,&H00FFFFFF,0,0,2\n\n[Events]\n"
                       "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                       "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Big brother, {\\i1}san{\\i0}!\\NColour\n"
                       "Comment: 0,0:00:02.00,0:00:03.00,Default,,0,0,0,,not rewritten\n"
                       "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,zz top\n";

constexpr size_t kMaxKeys = 6;
constexpr size_t kMaxKeyBytes = 24;
constexpr size_t kMaxValueBytes = 16;

bool is_quantifier(const std::string& key, size_t at) {
    char c = key[at];
    return c == '*' || c == '+' || c == '?' || c == '{';
}

// At most one repetition, no alternation beside it, no counted repetition.
bool key_is_tame(const std::string& key) {
    if (key.size() > kMaxKeyBytes) {
        return false;
    }
    size_t quantifiers = 0;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '{' && i + 1 < key.size() && key[i + 1] >= '0' && key[i + 1] <= '9') {
            return false;
        }
        quantifiers += is_quantifier(key, i) ? 1 : 0;
    }
    return quantifiers == 0 || (quantifiers == 1 && key.find('|') == std::string::npos);
}

bool value_is_tame(const Json::Value& value) {
    if (!value.isString()) {
        return true;
    }
    std::string text = value.asString();
    return text.size() <= kMaxValueBytes && text.find('\n') == std::string::npos &&
           text.find("$`") == std::string::npos && text.find("$'") == std::string::npos;
}

bool words_are_tame(const std::string& bytes) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, nullptr) || !root.isObject()) {
        return true;  // the engine refuses it before any expression is built
    }
    if (root.size() > kMaxKeys) {
        return false;
    }
    for (const std::string& key : root.getMemberNames()) {
        if (!key_is_tame(key) || !value_is_tame(root[key])) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enter_private_work_dir();
    write_file("s.srt", kSubRip);
    write_file("s.ass", kScript);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!words_are_tame(bytes)) {
        return -1;
    }
    write_file("words.json", bytes);
    try {
        check_srt_modes("s.srt", "words.json");
    } catch (const std::exception&) {
        // Refused words files and invalid keys: the modes report them so.
    }
    try {
        check_ass_modes("s.ass", "words.json");
    } catch (const std::exception&) {
    }
    clear_work_dir("s.srt\ns.ass");
    return 0;
}
