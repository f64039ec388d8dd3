// Rendering of the modify modes' result documents.
#include "json_result.h"

#include <memory>
#include <sstream>

#include <json/writer.h>

std::string renderResultDocument(const Json::Value& document)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::ostringstream out;
    writer->write(document, &out);
    return out.str();
}
