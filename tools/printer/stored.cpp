/*
 * Turns a Stored into the state file's JSON and back, and names its model and character table.
 * storedJson writes every field, with byte strings as hex. storedFromJson parses without
 * exceptions, then reads every field through Reader, whose accessors throw on a missing key, a
 * wrong type or a value out of range. A Refused message is returned as it is; any other exception
 * is prefixed with "damaged:".
 */
#include "stored.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "base/hex.h"

namespace qv::printer {

using nlohmann::json;

const char* modelName(std::optional<Model> m) {
  if (!m) return "no model";
  switch (*m) {
    case Model::Pelo:
      return "Model Pelo";
    case Model::Sira:
      return "Model Sira";
    case Model::Tuvo:
      return "Model Tuvo";
  }
  std::unreachable();
}

Table activeTable(const Stored& s) {
  if (s.utf8) return Table::Utf8;
  // For example, with utf8 off and codePage 0x15 the table is Cp1258; any other codePage gives
  // Ascii.
  return s.codePage == 0x15 ? Table::Cp1258 : Table::Ascii;
}

// Howard Hinnant's days_from_civil and civil_from_days.
std::int64_t dayNumber(const Date& d) {
  // Years are counted from March, so a leap day falls at the end of the year. For example,
  // 1970-03-01 gives y=1970, era=4, yoe=370, mp=0, doy=0 and doe=135139, so the result is
  // 584388+135139-719468 = 59.
  const std::int64_t y = d.month <= 2 ? d.year - 1 : d.year;
  // Subtracting 399 from a negative y makes the division round down, so years before 0 fall in the
  // right era.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = d.month > 2 ? d.month - 3 : d.month + 9;
  const std::int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date dateOfDay(std::int64_t z) {
  // This is the inverse of dayNumber. For example, 59 gives z=719527, era=4, doe=135139, yoe=370,
  // doy=0 and mp=0, which is day 1, month 3, year 1970.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

namespace {

const char* modelKey(std::optional<Model> m) {
  // The empty key for no model is what readModel turns back into nothing.
  if (!m) return "";
  switch (*m) {
    case Model::Pelo:
      return "pelo";
    case Model::Sira:
      return "sira";
    case Model::Tuvo:
      return "tuvo";
  }
  std::unreachable();
}

json dateJson(const Date& d) { return json::array({d.year, d.month, d.day}); }

// A number is taken only as an integer within its range: a fraction, or a
// number too large for an int (nlohmann reads it as a double or an unsigned),
// would otherwise be converted with undefined or wrapped results.
std::int64_t integerIn(const json& v, const std::string& what, std::int64_t lo, std::int64_t hi) {
  // A number such as 3.0 is stored as a floating-point value, so it is refused here even though it
  // is whole. An unsigned value is compared with hi before get<std::int64_t>, which could not hold
  // it.
  if (!v.is_number_integer()) throw std::invalid_argument(what + " is not an integer");
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
    throw std::invalid_argument(what + " is out of range");
  const auto n = v.get<std::int64_t>();
  if (n < lo || n > hi) throw std::invalid_argument(what + " is out of range");
  return n;
}

// Reading: every accessor throws json::exception on a wrong type or a
// missing key, which storedFromJson turns into its error.
struct Reader {
  // Reader only refers to its object, which must outlive it.
  const json& j;
  std::int64_t integer(const char* key, std::int64_t lo, std::int64_t hi) const {
    return integerIn(j.at(key), key, lo, hi);
  }
  bool flag(const char* key) const { return j.at(key).get<bool>(); }
  std::string text(const char* key) const { return j.at(key).get<std::string>(); }
  Bytes bytes(const char* key) const {
    auto b = fromHex(text(key));
    if (!b) throw std::invalid_argument(std::string(key) + " is not hex");
    return *b;
  }
  Date date(const char* key) const {
    const json& v = j.at(key);
    // The three parts may be any int values; whether they form a real calendar date is not
    // checked.
    if (!v.is_array() || v.size() != 3) throw std::invalid_argument(std::string(key) + " is not a date");
    constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const std::string what = std::string(key) + " date";
    return {static_cast<int>(integerIn(v[0], what, lo, hi)), static_cast<int>(integerIn(v[1], what, lo, hi)),
            static_cast<int>(integerIn(v[2], what, lo, hi))};
  }
};

}  // namespace

std::string storedJson(const Stored& s) {
  json images = json::array();
  for (const NvImage& im : s.images) images.push_back({{"x", im.x}, {"y", im.y}, {"data", toHex(im.data)}});
  // nlohmann::json keeps object keys sorted, so the file lists them alphabetically whatever the
  // order written here.
  json j = {
      {"format", "quorvan-printer state 1"},
      {"utf8", s.utf8},
      {"codePage", s.codePage},
      {"model", modelKey(s.model)},
      {"numbering", s.numbering},
      {"images", images},
      {"pelo",
       {{"set", s.pelo.set},
        {"before", toHex(s.pelo.before)},
        {"after", toHex(s.pelo.after)},
        {"qr", toHex(s.pelo.qr)},
        {"next", s.pelo.next}}},
      {"sira",
       {{"set", s.sira.set},
        {"next", s.sira.next},
        {"copies", s.sira.copies},
        {"date", dateJson(s.sira.date)},
        {"setDay", s.sira.setDay},
        {"ip", s.sira.ip},
        {"text", toHex(s.sira.text)},
        {"setupN", s.sira.setupN},
        {"setupM", s.sira.setupM}}},
      {"tuvo",
       {{"set", s.tuvo.set},
        {"counter", s.tuvo.counter},
        {"date", dateJson(s.tuvo.date)},
        {"setDay", s.tuvo.setDay},
        {"copies", s.tuvo.copies},
        {"template", toHex(s.tuvo.templ)}}},
  };
  // The text is indented by two spaces and ends with a newline.
  return j.dump(2) + "\n";
}

namespace {

// A value the state file may not hold; its message is the error as it is.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// setDay must lie within ±2^40 days.
constexpr std::int64_t kDays = std::int64_t{1} << 40;

std::optional<Model> readModel(const std::string& model) {
  if (model == "pelo") return Model::Pelo;
  if (model == "sira") return Model::Sira;
  if (model == "tuvo") return Model::Tuvo;
  // Only the empty string means no model; any other unknown name refuses the file.
  if (!model.empty()) throw Refused("unknown model " + model);
  return std::nullopt;
}

std::vector<NvImage> readImages(const json& images) {
  std::vector<NvImage> out;
  std::int64_t memory = 0;
  // The first image that breaks a rule refuses the file. For example, x=2, y=3 needs exactly 48
  // bytes. memory sums all images, and the file is refused once the total passes kImageMemory.
  for (const json& im : images) {
    const Reader ri{im};
    NvImage n;
    n.x = static_cast<int>(ri.integer("x", 1, kMaxImageX));
    n.y = static_cast<int>(ri.integer("y", 1, kMaxImageY));
    n.data = ri.bytes("data");
    memory += static_cast<std::int64_t>(n.data.size());
    if (static_cast<std::int64_t>(n.data.size()) != std::int64_t{8} * n.x * n.y || memory > kImageMemory)
      throw Refused("a stored image has the wrong size");
    out.push_back(std::move(n));
  }
  // The count is checked only after every image has been read.
  if (out.size() > 255) throw Refused("too many stored images");
  return out;
}

Stored::Pelo readPelo(const Reader& p) {
  Stored::Pelo pelo;
  pelo.set = p.flag("set");
  pelo.before = p.bytes("before");
  pelo.after = p.bytes("after");
  pelo.qr = p.bytes("qr");
  pelo.next = p.text("next");
  // An empty next is accepted, because find_first_not_of on an empty string gives npos.
  if (pelo.next.size() > 1024 || pelo.next.find_first_not_of("0123456789") != std::string::npos)
    throw Refused("the next Model Pelo number is not digits");
  return pelo;
}

// This takes the json rather than a Reader because the ip array is read from it directly.
Stored::Sira readSira(const json& j) {
  const Reader sr{j};
  Stored::Sira sira;
  sira.set = sr.flag("set");
  sira.next = static_cast<int>(sr.integer("next", 0, 65535));
  sira.copies = static_cast<int>(sr.integer("copies", 0, 255));
  sira.date = sr.date("date");
  sira.setDay = sr.integer("setDay", -kDays, kDays);
  const json& ip = j.at("ip");
  if (!ip.is_array() || ip.size() != 4) throw Refused("the Model Sira IP field is not 4 bytes");
  for (size_t i = 0; i < 4; ++i)
    sira.ip[i] = static_cast<std::uint8_t>(integerIn(ip[i], "a byte of the Model Sira IP field", 0, 255));
  sira.text = sr.bytes("text");
  if (sira.text.size() > 255) throw Refused("the Model Sira text is too long");
  // -1 stands for a set-up command never received, so it is allowed besides 0..255.
  sira.setupN = static_cast<int>(sr.integer("setupN", -1, 255));
  sira.setupM = static_cast<int>(sr.integer("setupM", -1, 255));
  return sira;
}

Stored::Tuvo readTuvo(const Reader& t) {
  Stored::Tuvo tuvo;
  tuvo.set = t.flag("set");
  tuvo.counter = static_cast<int>(t.integer("counter", 0, 65535));
  tuvo.date = t.date("date");
  tuvo.setDay = t.integer("setDay", -kDays, kDays);
  tuvo.copies = static_cast<int>(t.integer("copies", 0, 255));
  tuvo.templ = t.bytes("template");
  if (tuvo.templ.size() > 65536) throw Refused("the Model Tuvo template is too long");
  return tuvo;
}

}  // namespace

Result<Stored> storedFromJson(std::string_view text) {
  // Passing false for allow_exceptions makes a syntax error return a discarded value instead of
  // throwing.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not JSON");
  try {
    // A format that is not a string compares unequal, so it gives this message too.
    if (j.at("format") != "quorvan-printer state 1") return fail("not a quorvan-printer state file");
    Stored s;
    const Reader r{j};
    s.utf8 = r.flag("utf8");
    s.codePage = static_cast<int>(r.integer("codePage", 0, 255));
    s.model = readModel(r.text("model"));
    s.numbering = r.flag("numbering");
    s.images = readImages(j.at("images"));
    s.pelo = readPelo(Reader{j.at("pelo")});
    s.sira = readSira(j.at("sira"));
    s.tuvo = readTuvo(Reader{j.at("tuvo")});
    return s;
  } catch (const Refused& e) {
    return fail(e.what());
  } catch (const std::exception& e) {
    return fail(std::string("damaged: ") + e.what());
  }
}

}  // namespace qv::printer
