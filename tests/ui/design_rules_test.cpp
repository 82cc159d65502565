// The design files of the window: its title, dropped files, the recent
// list and its menu captions, and the reading order of the form.
#include "ui/design_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using namespace std::string_literals;

TEST(DesignRules, TitleNamesAnyFileButTheDefault) {
  const std::string program = "Phần mềm in số thứ tự Tavik – Cài đặt & nạp mẫu phiếu";
  const std::pair<std::string, std::string> cases[] = {
      {"", program},
      {"D:\\Quay\\quay-hai.json", "quay-hai.json – " + program},
      {"/srv/quầy 2/quay-hai.json", "quay-hai.json – " + program},
      {"quay-hai.json", "quay-hai.json – " + program},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(windowTitle(path), title) << path;
}

TEST(DesignRules, DroppedFilesAreTakenByExtension) {
  const std::pair<std::string, Dropped> cases[] = {
      {"D:\\Quay\\quay-1.json", Dropped::Design},
      {"a/QUAY.JSON", Dropped::Design},
      {"logo.png", Dropped::Logo},
      {"D:\\anh\\Logo.JPEG", Dropped::Logo},
      {"x.jpg", Dropped::Logo},
      {"x.Bmp", Dropped::Logo},
      {"x.gif", Dropped::Other},
      {"x.json.txt", Dropped::Other},
      {"D:\\thu.muc\\json", Dropped::Other},
      {"", Dropped::Other},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(droppedKind(path), kind) << path;
}

TEST(DesignRules, RecentListKeepsFiveMostRecentFirstWithoutRepeats) {
  const SamePath ignoringCase = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  };
  std::vector<std::string> list;
  for (const char* p : {"a.json", "b.json", "c.json", "d.json", "e.json", "f.json"})
    list = addRecent(list, p, ignoringCase);
  EXPECT_EQ(list, (std::vector<std::string>{"f.json", "e.json", "d.json", "c.json", "b.json"}));
  list = addRecent(list, "C.JSON", ignoringCase);
  EXPECT_EQ(list, (std::vector<std::string>{"C.JSON", "f.json", "e.json", "d.json", "b.json"}));
  list = dropRecent(list, "e.json", ignoringCase);
  EXPECT_EQ(list, (std::vector<std::string>{"C.JSON", "f.json", "d.json", "b.json"}));

  EXPECT_EQ(parseRecent(recentText(list)), list);
  EXPECT_EQ(parseRecent("D:\\a.json\r\n\r\n\nb.json\nwith\0nul\nc\nd\ne\nf\n"s),
            (std::vector<std::string>{"D:\\a.json", "b.json", "c", "d", "e"}));
  EXPECT_EQ(parseRecent("x\n\0bad\ny"s), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(parseRecent("").empty());
}

TEST(DesignRules, RecentCaptionsNumberAndShortenPaths) {
  const std::string longFolder = "D:\\Phòng khám đa khoa Tâm An\\Các quầy tiếp đón bệnh nhân\\Tầng 2";
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\Quay\\quay-1.json", "&1 D:\\Quay\\quay-1.json"},
      {"D:\\Ăn & uống\\quầy.json", "&1 D:\\Ăn && uống\\quầy.json"},
      {longFolder + "\\quay-tiep-don.json", "&1 D:\\Phòng khám đa khoa Tâm An\\Các quầy…\\quay-tiep-don.json"},
  };
  for (const auto& [path, caption] : cases) EXPECT_EQ(recentCaption(0, path), caption) << path;
  EXPECT_EQ(recentCaption(4, "a.json"), "&5 a.json");
  const std::string longName(80, 'x');
  const std::string cut = recentCaption(0, "D:\\" + longName + ".json");
  EXPECT_EQ(cut, "&1 D:\\…" + std::string(51, 'x') + ".json") << "a long name keeps its end";
}

TEST(DesignRules, ReadingOrderGoesRowByRowLeftToRight) {
  // Model Sira's form: the encoding row stands under the text row but its
  // controls come later in the table; Model Tuvo's copies beside the digit
  // size.
  const std::vector<Box> boxes = {
      {118, 218, 452, 28},   // 0 text
      {118, 370, 80, 28},    // 1 start number
      {24, 218, 90, 28},     // 2 its label
      {266, 370, 56, 28},    // 3 copies
      {24, 406, 600, 28},    // 4 auto reload
      {118, 254, 452, 320},  // 5 encoding box, its open list's height
      {426, 253, 100, 30},   // 6 a button one unit higher
      {24, 254, 90, 28},     // 7 its label
      {444, 260, 400, 18},   // 8 a grey note beside it
      {24, 254, 90, 28},     // 9 a label in the same place (shown instead of 7)
      {24, 822, 816, 44},    // 10 status
      {876, 812, 300, 40},   // 11 preview note
      {24, 290, 722, 40},    // 12 hint under the encoding row
  };
  EXPECT_EQ(readingOrder(boxes), (std::vector<size_t>{2, 0, 7, 9, 5, 6, 8, 12, 1, 3, 4, 10, 11}));
  EXPECT_TRUE(readingOrder({}).empty());
}

}  // namespace
}  // namespace qv
