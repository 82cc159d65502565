// Recording an upload's date in the settings file as it is on disk: only
// the value of "lastUpload" changes, whatever else was saved there since the
// job started; a file that is gone, damaged or read-only is left as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "scratch_folder.h"
#include "settings/config.h"
#include "settings/fileio.h"
#include "settings/json_text.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct MemberCase {
  const char* name;
  std::string text;
  std::optional<std::string> want;  // nothing: not an object
};

// The value set is "D" (JSON text, written as it is).
const MemberCase kMemberCases[] = {
    {"canonical_file", "{\n  \"kind\": 0,\n  \"lastUpload\": \"\",\n  \"modelSet\": true\n}",
     "{\n  \"kind\": 0,\n  \"lastUpload\": \"D\",\n  \"modelSet\": true\n}"},
    {"compact", R"({"a":1,"lastUpload":"2024-01-01"})", R"({"a":1,"lastUpload":"D"})"},
    // Keys match without regard to letter case, as on loading; of two, the
    // later one counts there, so both get the value.
    {"other_case_twice", R"({"LASTUPLOAD": 5, "b": [], "lastupload" : null })",
     R"({"LASTUPLOAD": "D", "b": [], "lastupload" : "D" })"},
    {"missing_key_added_last", "{\"a\": 1}\n", "{\"a\": 1,\n  \"lastUpload\": \"D\"}\n"},
    {"empty_object", " {} ", " {\n  \"lastUpload\": \"D\"\n} "},
    // Nested keys of the same name, and brackets and quotes inside strings,
    // are not members of the settings object.
    {"nested_and_strings", R"({"note": "}\"{", "x": [{"lastUpload": 1}, "]"], "lastUpload": {"y": "}"}, "z": 1e9})",
     R"({"note": "}\"{", "x": [{"lastUpload": 1}, "]"], "lastUpload": "D", "z": 1e9})"},
    {"byte_order_mark", "\xEF\xBB\xBF\r\n{\t\"lastUpload\"\t:\t\"x\"\r\n}", "\xEF\xBB\xBF\r\n{\t\"lastUpload\"\t:\t\"D\"\r\n}"},
    {"escaped_key", R"({"last\u0055pload": "x"})", R"({"last\u0055pload": "D"})"},
    {"array", "[1, 2]", std::nullopt},
    {"cut_short", R"({"lastUpload": "x",)", std::nullopt},
    {"not_json", "lastUpload = x", std::nullopt},
};

class Member : public testing::TestWithParam<MemberCase> {};

TEST_P(Member, OnlyTheValueChanges) {
  const MemberCase& k = GetParam();
  EXPECT_EQ(withMember(k.text, "lastUpload", "\"D\""), k.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Member, testing::ValuesIn(kMemberCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

class Record : public testing::Test {
 protected:
  static void put(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
  }
  static std::string get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(root_.path()), fs::directory_iterator()));
  }
  test::ScratchFolder root_{"quorvan-record"};
  std::string path_ = (root_ / "fendral.json").string();
};

TEST_F(Record, ChangesOnlyTheDateOfTheFileAsItIsNow) {
  // The job was built from other settings; the file holds edits saved
  // since, which the record keeps.
  Config onDisk = defaultConfig();
  onDisk.ModelSet = true;
  onDisk.Start = "042";
  onDisk.QR = "https://vi.example/đặt-lịch";
  ASSERT_TRUE(saveConfigTo(onDisk, path_));
  const std::string before = get(path_);

  ASSERT_TRUE(recordLastUpload(path_, "2025-03-05").has_value());
  onDisk.LastUpload = "2025-03-05";
  EXPECT_EQ(get(path_), configJson(onDisk));
  EXPECT_EQ(loadConfigFrom(path_), onDisk);
  EXPECT_EQ(entries(), 1u) << "no temporary file is left";
  ASSERT_NE(before, get(path_));
}

TEST_F(Record, FileThatCannotTakeTheDateIsLeftAsItIs) {
  struct Case {
    const char* name;
    std::optional<std::string> content;  // nothing: no file
    bool readOnly;
    std::string message;
  };
  const Case cases[] = {
      {"gone", std::nullopt, false, "không còn file cài đặt %s – chưa ghi được ngày nạp"},
      {"damaged", R"({"start": "042",)", false,
       "file cài đặt %s hỏng (không phải một đối tượng JSON) – không ghi đè lên nó, chưa ghi được ngày nạp"},
      {"not_an_object", "[]", false,
       "file cài đặt %s hỏng (không phải một đối tượng JSON) – không ghi đè lên nó, chưa ghi được ngày nạp"},
      {"read_only", R"({"start": "042"})", true, "file %s chỉ đọc – không ghi đè lên nó"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove(path_);
    if (k.content) put(path_, *k.content);
    if (k.readOnly) fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Status done = recordLastUpload(path_, "2025-03-05");
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().msg, fillMsg(k.message, {path_}));
    EXPECT_EQ(fs::exists(path_), k.content.has_value()) << "no file is made";
    if (k.content) {
      EXPECT_EQ(get(path_), *k.content);
    }
    EXPECT_EQ(entries(), k.content ? 1u : 0u) << "nothing is kept or left beside it";
    if (k.readOnly) fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
  }
}

// The last look before the rename: another save that came after the text
// was read is not replaced.
TEST_F(Record, SaveExpectingTheOldTextIsRefusedOnceTheFileChanged) {
  put(path_, R"({"start": "001"})");
  const std::string read = R"({"start": "001"})";
  files::SaveRules rules;
  rules.unchangedFrom = &read;
  ASSERT_TRUE(files::saveFile(R"({"start": "001", "lastUpload": "D"})", path_, rules).has_value());

  put(path_, R"({"start": "042"})");  // saved by someone else meanwhile
  const Result<files::Saved> late = files::saveFile(R"({"start": "001", "lastUpload": "E"})", path_, rules);
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().msg, fillMsg("file %s vừa được lưu lại – không ghi đè lên nó", {path_}));
  EXPECT_EQ(get(path_), R"({"start": "042"})");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace qv
