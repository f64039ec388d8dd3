// Rendering of the modify modes' result documents.
#include "formats/json_result.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <streambuf>

#include <json/writer.h>

namespace {

// Appends what is written to a string: a string stream would hold the text
// twice, in its buffer and in the copy it hands out.
class StringSink : public std::streambuf {
public:
    explicit StringSink(std::string& text) : text_(text) {}

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            text_ += traits_type::to_char_type(c);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text_.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    std::string& text_;
};

// The rendered size of a document of strings, with room for some escapes:
// growing by doubling would hold the old and the new buffer at once.
size_t expected_size(const Json::Value& document) {
    size_t size = 8;
    for (auto member = document.begin(); member != document.end(); ++member) {
        const char* begin = nullptr;
        const char* end = nullptr;
        size_t value_size = member->getString(&begin, &end) ? static_cast<size_t>(end - begin) : 0;
        size += member.name().size() + value_size + 12;  // `  "key" : "value",\n`
    }
    return size + size / 16;
}

// Control bytes, the quote and the backslash: the bytes the writer escapes.
struct EscapeTable {
    bool escaped[256] = {};
    EscapeTable() {
        for (int c = 0; c < 0x20; ++c) {
            escaped[c] = true;
        }
        escaped[static_cast<unsigned char>('"')] = true;
        escaped[static_cast<unsigned char>('\\')] = true;
    }
};

bool needs_escape(unsigned char c) {
    static const EscapeTable table;
    return table.escaped[c];
}

// The length of `text` as a quoted JSON string, escaped as the writer escapes
// with UTF-8 output: bytes from 0x20 up go out as they are.
size_t quoted_size(const std::string& text) {
    size_t size = text.size() + 2;
    for (unsigned char c : text) {
        if (needs_escape(c)) {
            bool short_form = c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t';
            size += short_form ? 1 : 5;
        }
    }
    return size;
}

void append_quoted(std::string& out, const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    out += '"';
    size_t plain_from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!needs_escape(c)) {
            continue;
        }
        out.append(text, plain_from, i - plain_from);
        plain_from = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(text, plain_from, std::string::npos);
    out += '"';
}

// Writes the hex digits of every \u escape in upper case, as the writer the
// result format comes from does (\u000B, not \u000b). Outside strings a
// rendered document holds no backslash; inside, "\\" is an escaped one.
void upper_case_escapes(std::string& text) {
    for (size_t i = text.find('\\'); i != std::string::npos; i = text.find('\\', i)) {
        if (i + 1 < text.size() && text[i + 1] == 'u') {
            for (size_t k = i + 2; k < i + 6 && k < text.size(); ++k) {
                if (text[k] >= 'a' && text[k] <= 'f') {
                    text[k] = static_cast<char>(text[k] - 'a' + 'A');
                }
            }
        }
        i += 2;
    }
}

}  // namespace

std::string render_result_document(const Json::Value& document) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::string text;
    text.reserve(expected_size(document));
    StringSink sink(text);
    std::ostream out(&sink);
    out.exceptions(std::ios::badbit);  // a failed append must not pass for a whole document
    writer->write(document, &out);
    upper_case_escapes(text);
    return text;
}

std::string render_text_members(const TextMembers& members) {
    // The document keeps its members sorted by name in byte order, as
    // std::string compares; among equal names the last one set counts. Sorting
    // positions, ties by position, moves no strings.
    std::vector<size_t> order(members.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        int by_name = members[a].first.compare(members[b].first);
        return by_name != 0 ? by_name < 0 : a < b;
    });
    size_t kept = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        bool replaced = k + 1 < order.size() && members[order[k + 1]].first == members[order[k]].first;
        if (!replaced) {
            order[kept++] = order[k];
        }
    }
    order.resize(kept);
    if (order.empty()) {
        return "null";
    }

    // `{`, then per member `\n  "name" : "value"` and a comma but for the last, then `\n}`.
    size_t size = 3;
    for (size_t i : order) {
        size += 3 + quoted_size(members[i].first) + 3 + quoted_size(members[i].second) + 1;
    }
    std::string text;
    text.reserve(size);
    text += '{';
    for (size_t k = 0; k < order.size(); ++k) {
        text += "\n  ";
        append_quoted(text, members[order[k]].first);
        text += " : ";
        append_quoted(text, members[order[k]].second);
        if (k + 1 < order.size()) {
            text += ',';
        }
    }
    text += "\n}";
    return text;
}
