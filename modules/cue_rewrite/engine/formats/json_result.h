// The JSON result document of the modify modes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

// `document` laid out by jsoncpp's stream writer with two-blank indentation,
// non-ASCII text written as UTF-8 rather than as escapes, and control
// characters as escapes with upper-case hex digits (\u001B).
std::string render_result_document(const Json::Value& document);

// String members of a result document, in the order they are set.
using TextMembers = std::vector<std::pair<std::string, std::string>>;

// The bytes render_result_document gives for the document made by setting each
// member in turn (a later member replaces an earlier one of the same name; no
// member leaves it null), written directly rather than through a Json::Value,
// whose per-member tree nodes cost time and memory.
std::string render_text_members(const TextMembers& members);
