// Rendering of the modify modes' result documents.
#include "json_result.h"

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
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            text_ += traits_type::to_char_type(c);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        text_.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    std::string& text_;
};

// The rendered size of a document of strings, with room for some escapes:
// growing by doubling would hold the old and the new buffer at once.
size_t expectedSize(const Json::Value& document)
{
    size_t size = 8;
    for (auto member = document.begin(); member != document.end(); ++member) {
        const char* begin = nullptr;
        const char* end = nullptr;
        size_t valueSize = member->getString(&begin, &end) ? static_cast<size_t>(end - begin) : 0;
        size += member.name().size() + valueSize + 12;  // `  "key" : "value",\n`
    }
    return size + size / 16;
}

}  // namespace

std::string renderResultDocument(const Json::Value& document)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::string text;
    text.reserve(expectedSize(document));
    StringSink sink(text);
    std::ostream out(&sink);
    out.exceptions(std::ios::badbit);  // a failed append must not pass for a whole document
    writer->write(document, &out);
    return text;
}
