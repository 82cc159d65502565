// NUL characters in the texts of a settings file ("\u0000"). The Model Pelo
// programme block separates its fields with 00 bytes: a NUL passed through
// into a line would shift the fields the printer reads, so that part of the
// ticket text became its start number and QR code. Printer text drops them,
// as the window's text boxes do.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/hex.h"
#include "fixtures.h"
#include "layout/preview.h"
#include "layout/ticket_rules.h"
#include "settings/config.h"
#include "ticket/kind_test.h"
#include "ticket/pelo.h"
#include "ticket/programmes.h"

namespace qv {
namespace {

using testing_ticket::kNow;
using testing_ticket::stepsText;

// The four 00-ended fields after 1F 5B.
std::vector<std::string> peloFields(const Bytes& block) {
  std::vector<std::string> fields;
  std::string_view rest(block);
  rest.remove_prefix(2);
  for (int i = 0; i < 4; ++i) {
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) break;
    fields.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return fields;
}

std::string settingsText(std::string_view kind, std::string_view a, std::string_view b, std::string_view label,
                         std::string_view qr) {
  return R"({"modelSet": true, "brand": 0, "mode": 1, "kind": )" + std::string(kind) + R"(, "start": "042", "lines": [
    {"text": ")" +
         std::string(a) + R"("}, {"text": ")" + std::string(b) + R"(", "top": false}, {"text": ""}, {"text": ""}],
    "label": {"text": ")" +
         std::string(label) + R"("}, "qr": ")" + std::string(qr) + R"("})";
}

TEST(NulInSettingsText, PrinterTextDropsItAndTheFieldsStayInPlace) {
  for (const char* kind : {"0", "1", "2"}) {
    const Config withNul = configFromText(
        settingsText(kind, "Ph\\u0000òng 1", "\\u0000\\u0000Quầy 2", "S\\u0000Ố", " https://q.vn/\\u0000a\\u0000 "),
        true);
    const Config clean = configFromText(settingsText(kind, "Phòng 1", "Quầy 2", "SỐ", " https://q.vn/a "), true);
    ASSERT_NE(withNul.Lines[0].Text, clean.Lines[0].Text) << "the file must hold the NUL characters";

    const auto upload = buildUpload(withNul, kNow, false);
    ASSERT_TRUE(upload.has_value()) << kind;
    const std::vector<std::string> fields = peloFields(upload->back().data);
    ASSERT_EQ(fields.size(), 4u) << kind;
    EXPECT_EQ(fields[2], "042") << kind;
    EXPECT_EQ(fields[3], "https://q.vn/a") << kind;

    // Byte for byte what the same settings give without the NUL characters,
    // for every job that prints the text.
    EXPECT_EQ(toHex(upload->back().data), toHex(buildUpload(clean, kNow, false)->back().data)) << kind;
    EXPECT_EQ(stepsText(*buildUpload(withNul, kNow, true)), stepsText(*buildUpload(clean, kNow, true))) << kind;
    EXPECT_EQ(stepsText(buildKindTest(withNul, kNow)), stepsText(buildKindTest(clean, kNow))) << kind;
  }
}

// A line of nothing but NUL characters is blank like an empty one: no line
// and no separator for it. A NUL inside a line is dropped from the preview of
// printer text too, so the preview shows what the printer prints.
TEST(NulInSettingsText, BlankWithoutItAndPreviewedAsSent) {
  for (const char* kind : {"0", "1", "2"}) {
    const Config withNul = configFromText(settingsText(kind, "Ph\\u0000òng 1", "\\u0000 \\u0000", "SỐ", ""), true);
    const Config clean = configFromText(settingsText(kind, "Phòng 1", "", "SỐ", ""), true);
    ASSERT_TRUE(withNul.Sep) << "the separator is on by default";
    EXPECT_EQ(toHex(buildUpload(withNul, kNow, false)->back().data),
              toHex(buildUpload(clean, kNow, false)->back().data))
        << kind;

    const Preview a = renderPreview(withNul, kNow), b = renderPreview(clean, kNow);
    ASSERT_GT(b.ticket.H, 0) << kind;
    EXPECT_EQ(a.ticket.W, b.ticket.W) << kind;
    EXPECT_EQ(a.ticket.H, b.ticket.H) << kind;
    EXPECT_TRUE(a.ticket.Pix == b.ticket.Pix) << kind;
  }
}

}  // namespace
}  // namespace qv
