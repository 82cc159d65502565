#include "settings/json_text.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "base/utf8.h"

namespace qv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of "\uXXXX" at s[i], or -1.
int escapedUnit(std::string_view s, size_t i) {
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  int v = 0;
  for (size_t k = i + 2; k < i + 6; ++k) {
    int h = hexValue(s[k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? over the whole of s.
bool isJsonNumber(std::string_view s) {
  size_t i = 0;
  auto digits = [&] {
    size_t from = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    return i > from;
  };
  if (i < s.size() && s[i] == '-') ++i;
  if (i < s.size() && s[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

bool beyondDouble(std::string_view number) {
  double v;
  auto r = std::from_chars(number.data(), number.data() + number.size(), v);
  return r.ec == std::errc::result_out_of_range;
}

// Copies the string body starting at text[i] (just after the opening quote)
// up to and including the closing quote, mending its encoding.
size_t copyString(std::string_view text, size_t i, std::string& out) {
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      out += '"';
      return i + 1;
    }
    if (c == '\\') {
      int u = escapedUnit(text, i);
      if (u >= 0xD800 && u <= 0xDBFF) {
        int low = escapedUnit(text, i + 6);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          out.append(text.substr(i, 12));
          i += 12;
        } else {
          out += "\\ufffd";
          i += 6;
        }
      } else if (u >= 0xDC00 && u <= 0xDFFF) {
        out += "\\ufffd";
        i += 6;
      } else if (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0x80) {
        // Any other escape, well-formed or not, goes to the reader as it is;
        // copying both bytes keeps an escaped quote inside the string.
        out.append(text.substr(i, 2));
        i += 2;
      } else {
        out += '\\';
        ++i;
      }
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    appendUtf8(out, nextCodePoint(text, i));
  }
  return i;
}

// Builds the document from the reader's events. Unlike the library's own
// builder it keeps repeated keys, in file order, and it keeps containers
// nested deeper than kKeptDepth as null: no setting lies that deep, and
// growing an object copies its entries (a const key makes their move
// throwing), a copy that recurses once per level of what the entry holds.
class DocBuilder {
 public:
  using J = JsonDoc;
  static constexpr size_t kKeptDepth = 8;

  bool null() { return add(J(nullptr)); }
  bool boolean(bool v) { return add(J(v)); }
  bool number_integer(J::number_integer_t v) { return add(J(v)); }
  bool number_unsigned(J::number_unsigned_t v) { return add(J(v)); }
  bool number_float(J::number_float_t v, const J::string_t&) { return add(J(v)); }
  bool string(J::string_t& v) { return add(J(std::move(v))); }
  bool binary(J::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(J::object()); }
  bool key(J::string_t& k) {
    if (skipped_ == 0) key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(J::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string&, const J::exception&) {
    errorAt = position;
    return false;
  }

  J root;
  std::size_t errorAt = 0;  // characters read when the reader stopped

 private:
  // Only the innermost open container ever grows, so the pointers to the
  // enclosing ones on the stack stay valid.
  J* place(J v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    J& top = *stack_.back();
    if (top.is_array()) {
      auto& arr = top.get_ref<J::array_t&>();
      arr.push_back(std::move(v));
      return &arr.back();
    }
    auto& entries = static_cast<J::object_t::Container&>(top.get_ref<J::object_t&>());
    entries.emplace_back(std::move(key_), std::move(v));
    return &entries.back().second;
  }
  bool add(J v) {
    if (skipped_ == 0) place(std::move(v));
    return true;
  }
  bool open(J v) {
    if (skipped_ > 0 || stack_.size() >= kKeptDepth) {
      if (skipped_++ == 0) place(J(nullptr));
    } else {
      stack_.push_back(place(std::move(v)));
    }
    return true;
  }
  bool close() {
    if (skipped_ > 0) {
      --skipped_;
    } else {
      stack_.pop_back();
    }
    return true;
  }

  std::vector<J*> stack_;
  size_t skipped_ = 0;  // open containers below kKeptDepth
  J::string_t key_;
};

}  // namespace

std::string readableJson(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      out += c;
      i = copyString(text, i + 1, out);
    } else if (c == '-' || isDigit(c)) {
      size_t j = i;
      while (j < text.size() && (isDigit(text[j]) || text[j] == '-' || text[j] == '+' || text[j] == '.' ||
                                 text[j] == 'e' || text[j] == 'E')) {
        ++j;
      }
      std::string_view run = text.substr(i, j - i);
      if (isJsonNumber(run) && beyondDouble(run)) {
        out += "null";
      } else {
        out.append(run);
      }
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::optional<JsonDoc> parseJson(std::string_view text, JsonPlace* where) {
  DocBuilder b;
  const std::string readable = readableJson(text);
  if (JsonDoc::sax_parse(readable, &b)) return std::move(b.root);
  if (where) {
    // The reader counts the character it stopped at; readableJson keeps
    // every line break where it was.
    const std::string_view before = std::string_view(readable).substr(0, b.errorAt > 0 ? b.errorAt - 1 : 0);
    const size_t lastBreak = before.rfind('\n');
    where->line = 1 + static_cast<size_t>(std::ranges::count(before, '\n'));
    where->column = before.size() - (lastBreak == std::string_view::npos ? 0 : lastBreak + 1) + 1;
  }
  return std::nullopt;
}

bool sameJsonKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

namespace {

// Where the members of a top-level object lie in a text the reader has
// accepted: the scan below trusts that text to be well-formed JSON.
struct MemberSpan {
  size_t valueFrom = 0, valueTo = 0;
};

struct ObjectSpans {
  std::vector<MemberSpan> members;
  size_t close = 0;  // the closing brace
};

size_t skipSpace(std::string_view t, size_t i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
  return i;
}

// Past the string whose opening quote is at t[i].
size_t skipString(std::string_view t, size_t i) {
  for (++i; i < t.size() && t[i] != '"'; ++i)
    if (t[i] == '\\') ++i;
  return i + 1;
}

// Past the value starting at t[i]; containers are skipped by counting
// brackets outside strings, so any depth costs no recursion.
size_t skipValue(std::string_view t, size_t i) {
  if (t[i] == '"') return skipString(t, i);
  if (t[i] != '{' && t[i] != '[') return std::min(t.find_first_of(",}] \t\n\r", i), t.size());
  size_t depth = 0;
  do {
    if (t[i] == '"') {
      i = skipString(t, i);
      continue;
    }
    if (t[i] == '{' || t[i] == '[') ++depth;
    if (t[i] == '}' || t[i] == ']') --depth;
    ++i;
  } while (depth > 0 && i < t.size());
  return i;
}

ObjectSpans objectSpans(std::string_view t) {
  ObjectSpans out;
  size_t i = t.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // the reader skips a byte-order mark too
  i = skipSpace(t, i) + 1;                             // the opening brace
  for (;;) {
    i = skipSpace(t, i);
    if (t[i] == '}') break;
    i = skipSpace(t, skipString(t, i)) + 1;  // the key and its colon
    MemberSpan m;
    m.valueFrom = skipSpace(t, i);
    m.valueTo = skipValue(t, m.valueFrom);
    out.members.push_back(m);
    i = skipSpace(t, m.valueTo);
    if (t[i] == ',') ++i;
  }
  out.close = i;
  return out;
}

}  // namespace

std::optional<std::string> withMember(std::string_view text, std::string_view key, std::string_view value) {
  const std::optional<JsonDoc> doc = parseJson(text);
  if (!doc || !doc->is_object()) return std::nullopt;
  const auto& members = static_cast<const JsonDoc::object_t::Container&>(doc->get_ref<const JsonDoc::object_t&>());
  const ObjectSpans spans = objectSpans(text);
  assert(spans.members.size() == members.size());
  std::string out;
  size_t from = 0;
  bool found = false;
  for (size_t m = 0; m < members.size(); ++m) {
    if (!sameJsonKey(members[m].first, key)) continue;
    out.append(text.substr(from, spans.members[m].valueFrom - from));
    out.append(value);
    from = spans.members[m].valueTo;
    found = true;
  }
  if (!found) {
    const size_t end = members.empty() ? spans.close : spans.members.back().valueTo;
    out.append(text.substr(0, end));
    out += members.empty() ? "\n  " : ",\n  ";
    appendJsonString(out, key);
    out += ": ";
    out.append(value);
    if (members.empty()) out += '\n';
    from = end;
  }
  out.append(text.substr(from));
  return out;
}

namespace {

// The two-character escape of c, if JSON has one.
const char* shortEscape(unsigned char c) {
  static constexpr std::pair<char, const char*> kShort[] = {
      {'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"},
  };
  for (auto [ch, esc] : kShort) {
    if (static_cast<unsigned char>(ch) == c) return esc;
  }
  return nullptr;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      appendUtf8(out, nextCodePoint(s, i));
      continue;
    }
    ++i;
    if (const char* e = shortEscape(c)) {
      out += e;
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void appendJsonNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace qv
