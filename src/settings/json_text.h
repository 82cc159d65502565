#pragma once
// Reading the settings file's JSON into a document that the loading rules
// walk. Internal to the settings library; exposed for its tests.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Objects keep their keys in file order, and every occurrence of a repeated
// key, so that the loading rules can take keys in the order they were
// written and let a later one override an earlier one.
using JsonDoc = nlohmann::ordered_json;

// Prepares a file's text for the strict reader, changing only what it would
// otherwise refuse although the damage is local to one value:
// - inside strings, bytes that are not valid UTF-8 become U+FFFD, and a
//   \u escape of an unpaired surrogate becomes \ufffd;
// - a number too large or too small for a double becomes null, so the field
//   it belongs to keeps its value instead of the whole file being refused.
// Everything else (bad syntax, control characters in strings) is left for
// the reader to refuse.
std::string readableJson(std::string_view text);

// Where the reader stopped in a text that is not well-formed JSON: line and
// column from 1, the column counted in bytes.
struct JsonPlace {
  size_t line = 0;
  size_t column = 0;
};

// The document of a file's text, after readableJson; nothing when the text
// is not well-formed JSON, and then *where (when given) says where the
// reader stopped. Any nesting depth is read without recursion; arrays and
// objects more than 8 levels deep are kept as null (no setting lies deeper
// than 3).
std::optional<JsonDoc> parseJson(std::string_view text, JsonPlace* where = nullptr);

// True when two keys are the same but for the letter case of ASCII letters,
// as the settings file's keys are matched.
bool sameJsonKey(std::string_view a, std::string_view b);

// text with one member of its top-level object set to `value` (a JSON
// value, written as it is): every member whose key is `key` (sameJsonKey)
// gets it; without one, "key": value is added after the last member. Every
// other byte of text stays as it was (spacing, key order, members the
// settings do not know). Nothing when text is not a JSON object.
std::optional<std::string> withMember(std::string_view text, std::string_view key, std::string_view value);

// Appends s as a JSON string literal: quote, backslash and control
// characters escaped as usual, <, > and & as \u003c, \u003e and \u0026,
// bytes that are not valid UTF-8 as U+FFFD (so the file stays readable).
void appendJsonString(std::string& out, std::string_view s);

// Appends the shortest decimal form that reads back as the same double
// (16 as 16, 10.5 as 10.5); null for an infinite or NaN value, which JSON
// cannot hold.
void appendJsonNumber(std::string& out, double v);

}  // namespace qv
