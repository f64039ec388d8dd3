#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <json/json.h>

#include "cue_rewrite.h"
#include "formats/line_scanner.h"
#include "text/text_encoding.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines as std::getline reads them: the empty text after a final line feed is no line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

struct ScriptLine {
    std::string text;
    std::string end;
};

// Lines ending at LF, CRLF or CR, each with its line end.
std::vector<ScriptLine> script_lines(const std::string& text) {
    std::vector<ScriptLine> lines;
    LineScanner scanner(text);
    std::string_view line, line_end;
    while (scanner.next(line, line_end)) {
        lines.push_back({std::string(line), std::string(line_end)});
    }
    return lines;
}

// Lines split at every line feed, the empty text after a final one included.
std::vector<std::string> pieces_of(const std::string& text) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

Json::Value parse_json_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &root, &errors)) {
        fail_check("result does not parse as JSON (" + errors + ")", read_file(path));
    }
    return root;
}

// Strict UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool is_valid_utf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra;
        unsigned min;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            min = 0x80;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            min = 0x800;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

bool is_cue_number(const std::string& s) {
    size_t digits = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (digits == s.size()) {
        return false;
    }
    for (size_t i = digits; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
    }
    return true;
}

void expect_result(const std::string& got, const std::string& expected, const std::string& mode) {
    if (got != expected) {
        fail_check(mode + " returned \"" + got + "\", expected \"" + expected + "\"", "");
    }
    if (!fs::exists(expected)) {
        fail_check(mode + " returned a name but wrote no file", expected);
    }
}

// The number -> text map of an overwrite result, checking its shape on the way.
std::map<std::string, std::string> srt_overwrite_cues(const std::string& path, TextEncoding encoding) {
    // A UTF-16 or UTF-32 input is written back in its encoding.
    std::string written = decode_to_utf8(read_file(path), encoding, path);
    // A byte order mark of the input is written back in front of the cues.
    if (written.rfind("\xEF\xBB\xBF", 0) == 0) {
        written.erase(0, 3);
    }
    std::map<std::string, std::string> cues;
    if (written.empty()) {
        return cues;
    }
    std::vector<std::string> lines = pieces_of(written);
    if (lines.size() % 4 != 3) {
        fail_check("overwrite result does not have four lines per cue", written);
    }
    for (size_t k = 0; k < lines.size(); k += 4) {
        if (!is_cue_number(lines[k]) || lines[k + 1].find(" --> ") == std::string::npos ||
            (k + 3 < lines.size() && !lines[k + 3].empty())) {
            fail_check("overwrite result has a malformed cue at line " + std::to_string(k + 1), written);
        }
        cues[lines[k]] = lines[k + 2];
    }
    return cues;
}

}  // namespace

void enter_private_work_dir() {
    std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string pattern = base + "/cv-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    fs::current_path(buffer.data());
    setenv("TMPDIR", buffer.data(), 1);
    // Removed at exit; a crash leaves it for inspection.
    static std::string dir(buffer.data());
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    });
}

void clear_work_dir(const std::string& keep) {
    std::set<std::string> kept;
    for (const std::string& name : lines_of(keep)) {
        kept.insert(name);
    }
    for (const auto& entry : fs::directory_iterator(".")) {
        if (!kept.count(entry.path().filename().string())) {
            fs::remove_all(entry.path());
        }
    }
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::perror(path.c_str());
        std::abort();
    }
}

void fail_check(const std::string& reason, const std::string& detail) {
    std::cerr << "fuzz check failed: " << reason << "\n--- detail ---\n" << detail << "\n---" << std::endl;
    std::abort();
}

void check_srt_modes(const std::string& subfile, const std::string& words) {
    std::string name = "[Vernified] " + subfile;
    std::string input = read_file(subfile);
    TextEncoding encoding = marked_encoding(input);
    // Refused by both modes: UTF-16 or UTF-32 that cannot be decoded, zero
    // bytes without such a mark, and rewritten texts that cannot be encoded back.
    bool refusable = encoding != TextEncoding::utf8 || input.find('\0') != std::string::npos;
    try {
        expect_result(overwriteSubs(subfile, words), name, "overwrite mode");
    } catch (const std::invalid_argument& refusal) {
        if (!refusable) {
            fail_check("overwrite mode refused a file without reason", refusal.what());
        }
        try {
            cueRewrite(subfile, words);
        } catch (const std::invalid_argument&) {
            return;
        }
        fail_check("modify mode accepted what the overwrite mode refused", refusal.what());
    }
    std::map<std::string, std::string> cues = srt_overwrite_cues(name, encoding);

    // The modify mode refuses a file that is not UTF-8, or a rewritten text
    // that is not (a value holding stray bytes, a key taking half a
    // character), since the result document could not hold its texts
    // unchanged; the overwrite mode copies bytes.
    std::string json_name = name.substr(0, name.rfind('.')) + ".json";
    bool utf8 = encoding != TextEncoding::utf8 || is_valid_utf8(input);
    for (const auto& cue : cues) {
        utf8 = utf8 && is_valid_utf8(cue.second);
    }
    std::string got;
    try {
        got = cueRewrite(subfile, words);
    } catch (const std::invalid_argument& refusal) {
        if (utf8) {
            fail_check("modify mode refused UTF-8 input and texts", refusal.what());
        }
        return;
    }
    if (!utf8) {
        fail_check("modify mode accepted input or texts that are not UTF-8", read_file(subfile));
    }
    expect_result(got, json_name, "modify mode");
    Json::Value root = parse_json_file(json_name);
    if (cues.empty() != root.isNull() || !(root.isNull() || root.isObject()) || root.size() != cues.size()) {
        fail_check("modify result has other cues than the overwrite result", read_file(json_name));
    }
    for (const auto& [number, text] : cues) {
        const Json::Value& member = root.get(number, Json::Value());
        if (!member.isString() || member.asString() != text) {
            fail_check("modes disagree on cue " + number, text);
        }
    }
    for (const auto& entry : fs::directory_iterator(".")) {
        if (entry.path().filename().string().rfind("cleaned_sub", 0) == 0) {
            fail_check("a scratch copy was left behind", entry.path().string());
        }
    }
}

void check_ass_modes(const std::string& subfile, const std::string& words) {
    std::string name = "[Vernified] " + subfile;
    std::string input = read_file(subfile);
    TextEncoding encoding = marked_encoding(input);
    std::string got;
    try {
        got = overwriteSubs(subfile, words);
    } catch (const std::invalid_argument& refusal) {
        // Only a rewritten text that UTF-16 or UTF-32 cannot hold is refused
        // by an exception; input failures give "".
        if (encoding == TextEncoding::utf8) {
            fail_check("overwrite mode refused a script by an exception", refusal.what());
        }
    }
    if (!got.empty()) {
        expect_result(got, name, "overwrite mode");
        std::vector<ScriptLine> before = script_lines(decode_to_utf8(input, encoding, subfile));
        std::vector<ScriptLine> after = script_lines(decode_to_utf8(read_file(name), encoding, name));
        if (before.size() != after.size()) {
            fail_check("overwrite result has other lines than the script", read_file(name));
        }
        for (size_t i = 0; i < before.size(); ++i) {
            // Each line keeps its line end; a last one without gets a line feed.
            bool same_end = after[i].end == (before[i].end.empty() ? "\n" : before[i].end);
            // A rewritten dialogue line keeps everything up to "Dialogue:".
            size_t dialogue = before[i].text.find("Dialogue:");
            bool kept = after[i].text == before[i].text ||
                        (dialogue != std::string::npos &&
                         after[i].text.compare(0, dialogue + 9, before[i].text, 0, dialogue + 9) == 0);
            if (!same_end || !kept) {
                fail_check("overwrite result changed line " + std::to_string(i + 1), after[i].text + after[i].end);
            }
        }
    }

    std::string json_name = name.substr(0, name.rfind('.')) + ".json";
    got = cueRewrite(subfile, words);
    if (!got.empty()) {
        expect_result(got, json_name, "modify mode");
        Json::Value root = parse_json_file(json_name);
        if (!(root.isNull() || root.isObject())) {
            fail_check("modify result is neither null nor an object", read_file(json_name));
        }
        for (Json::ArrayIndex i = 1; i <= root.size(); ++i) {
            if (!root.isMember(std::to_string(i)) || !root[std::to_string(i)].isString()) {
                fail_check("modify result lacks event " + std::to_string(i), read_file(json_name));
            }
        }
    }
}
