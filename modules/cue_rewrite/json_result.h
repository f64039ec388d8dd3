// The JSON result document of the modify modes.
#pragma once

#include <string>

#include <json/value.h>

// `document` laid out by jsoncpp's stream writer with two-blank indentation,
// non-ASCII text written as UTF-8 rather than as escapes.
std::string renderResultDocument(const Json::Value& document);
