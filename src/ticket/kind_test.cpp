#include "ticket/kind_test.h"

#include <string>

#include "text/vn.h"
#include "ticket/pelo.h"
#include "ticket/programmes.h"
#include "ticket/sira.h"
#include "ticket/text_body.h"

namespace qv {

using std::chrono::milliseconds;

namespace {

void append(Steps& to, const Steps& more) { to.insert(to.end(), more.begin(), more.end()); }

// Model Sira has no UTF-8 table: its sample in the two others.
Steps kindTestSira() {
  Steps steps = siraSetup();
  Bytes data = escInit + "=== KIEU 1: CP1258 ===\r\n" + encodeVN(siraSample, Encoding::Cp1258);
  data += "=== KIEU 3: KHONG DAU ===\r\n" + encodeVN(siraSample, Encoding::Plain) + feedCut;
  steps.push_back(step{std::move(data), milliseconds(300)});
  return steps;
}

}  // namespace

step kindSection(const Config& c, std::string_view label, Encoding kind, const LocalTime& now) {
  const TextParts p = textParts(c, kind, now);
  Bytes data = escInit + "=== " + std::string(label) + " ===\r\n";
  data += p.before + digitsOnly(c.Start) + p.after + feedCut;
  return step{std::move(data), milliseconds(300)};
}

Steps buildKindTest(Config c, const LocalTime& now) {
  switch (modelOf(c.Brand)) {
    case Model::Sira:
      return kindTestSira();
    case Model::Pelo:
    case Model::Tuvo:
      break;
  }
  // The unaccented section first: it is plain ASCII, readable in whatever
  // table the printer is in.
  Steps steps{kindSection(c, "KIEU 3: KHONG DAU", Encoding::Plain, now)};
  append(steps, cmdMode(Encoding::Cp1258));
  steps.push_back(kindSection(c, "KIEU 1: CP1258", Encoding::Cp1258, now));
  append(steps, cmdMode(Encoding::Utf8));
  steps.push_back(kindSection(c, "KIEU 2: UTF-8", Encoding::Utf8, now));
  append(steps, cmdMode(c.Kind));  // leave the printer in the configured table
  return steps;
}

}  // namespace qv
