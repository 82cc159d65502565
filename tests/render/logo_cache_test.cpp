// The kept logo: an unchanged file is decoded once; any change of the file
// (content with its size, or its modification time), another path, a file
// gone or not decodable, goes back to the file.
#include "render/logo_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "layout/blocks.h"
#include "render/png.h"
#include "render/render.h"
#include "scratch_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A w × h PNG of one colour.
void writeLogo(const fs::path& p, int w, int h, std::uint8_t grey) {
  Ticket t{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, grey)};
  ASSERT_TRUE(writeTicketPng(p.string(), t)) << p;
}

// writeLogo sets every byte of the raster to the same grey, so the first byte of the decoded
// picture reads back as that grey.
std::uint8_t firstBlue(const rgba& img) { return img.pix.at(0); }

class LogoCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kept logo is shared across tests through these free functions, so it is cleared before
    // each test and again after it, and no test starts from another test's decoded picture.
    clearLogoCache();
    path = dir / "logo.png";
  }
  void TearDown() override { clearLogoCache(); }
  // Loads through the cache and returns the shared pointer, or null on failure; pointer equality
  // between two calls is how the tests tell a reused decoding from a fresh one.
  std::shared_ptr<const rgba> load(const fs::path& p) {
    Result<std::shared_ptr<const rgba>> r = cachedLogo(p.string());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(r.has_value()) << p << ": " << (r ? "" : r.error().msg);
    return r ? *r : nullptr;
  }
  test::ScratchFolder dir{"quorvan-logo-cache"};
  fs::path path;
};

TEST_F(LogoCache, AnUnchangedFileIsDecodedOnce) {
  writeLogo(path, 40, 30, 0x20);
  const auto first = load(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->w, 40);
  EXPECT_EQ(firstBlue(*first), 0x20);
  EXPECT_EQ(load(path), first) << "the same decoded logo, not a second decoding";
  EXPECT_EQ(load(path), first);
}

// Each change of the file gives the new picture.
TEST_F(LogoCache, AChangedFileIsDecodedAgain) {
  struct Case {
    const char* what;
    int w, h;
    std::uint8_t grey;
    // When true, the file's earlier modification time is restored after the rewrite, so only the
    // change of content and size can reveal it.
    bool keepTime;  // put the old modification time back
  };
  const Case cases[] = {
      {"other content and size", 60, 10, 0x80, false},
      {"same size, later time", 60, 10, 0x90, false},
      {"other size, same time", 61, 10, 0xA0, true},
  };
  writeLogo(path, 40, 30, 0x20);
  auto kept = load(path);
  for (const auto& k : cases) {
    // Read before each rewrite, so the time set below is relative to the time the previous case
    // left behind.
    const auto time = fs::last_write_time(path);
    writeLogo(path, k.w, k.h, k.grey);
    fs::last_write_time(path, k.keepTime ? time : time + std::chrono::seconds(2));
    const auto got = load(path);
    ASSERT_TRUE(got) << k.what;
    EXPECT_NE(got, kept) << k.what;
    EXPECT_EQ(got->w, k.w) << k.what;
    EXPECT_EQ(firstBlue(*got), k.grey) << k.what;
    // Each case is compared against the logo from the case before it, so the three changes are
    // checked one after another on the same path.
    kept = got;
  }
}

TEST_F(LogoCache, AnotherPathIsItsOwnFile) {
  writeLogo(path, 8, 8, 0x10);
  const fs::path other = dir / "other.png";
  fs::copy_file(path, other);
  // Gives the copy the same bytes and the same modification time, so the path is the only thing
  // that differs between the two files.
  fs::last_write_time(other, fs::last_write_time(path));
  const auto a = load(path);
  const auto b = load(other);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
}

TEST_F(LogoCache, FailuresAreNotKeptAndAVanishedFileIsNotServed) {
  // SetUp writes no file, so this first call finds nothing at the path.
  Result<std::shared_ptr<const rgba>> r = cachedLogo(path.string());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().msg, "không mở được file logo logo.png");

  { std::ofstream(path, std::ios::binary) << "not a picture"; }
  // The file now exists but holds text, so opening it succeeds and decoding fails with a different
  // message.
  r = cachedLogo(path.string());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().msg, "không đọc được ảnh logo (dùng .bmp, .png hoặc .jpg)");

  writeLogo(path, 5, 5, 0x33);
  ASSERT_TRUE(load(path)) << "mended: loads";
  fs::remove(path);
  // The logo decoded just before the removal must not be returned once the file is gone.
  r = cachedLogo(path.string());
  ASSERT_FALSE(r.has_value()) << "the kept logo of a deleted file is not served";
  EXPECT_EQ(r.error().msg, "không mở được file logo logo.png");

  // Puts a folder where the file was, which must fail as well.
  fs::create_directories(path);
  r = cachedLogo(path.string());
  EXPECT_FALSE(r.has_value()) << "a folder of that name";
}

// The kept logo's scaled copy is made once per size; another image, or the
// logo of a changed file, is scaled anew.
TEST_F(LogoCache, TheKeptLogoIsScaledOncePerSize) {
  writeLogo(path, 40, 30, 0x20);
  const auto logo = load(path);
  ASSERT_TRUE(logo);
  int made = 0;
  // Each factory counts its calls in made and fills its pixels with that count; made only goes up
  // when scaledLogo actually calls the factory.
  auto scaleTo = [&](int w, int h) {
    return [&made, w, h] {
      ++made;
      return rgba{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, static_cast<std::uint8_t>(made))};
    };
  };
  const auto first = scaledLogo(*logo, 20, 15, scaleTo(20, 15));
  EXPECT_EQ(scaledLogo(*logo, 20, 15, scaleTo(20, 15)), first);
  EXPECT_EQ(made, 1);
  const auto other = scaledLogo(*logo, 21, 15, scaleTo(21, 15));
  EXPECT_EQ(made, 2) << "another size";
  EXPECT_EQ(other->w, 21);

  // The copy has an address of its own, so both calls below scale it, taking made from 2 to 4.
  const rgba copy = *logo;  // the same pixels, but not the kept logo
  scaledLogo(copy, 21, 15, scaleTo(21, 15));
  scaledLogo(copy, 21, 15, scaleTo(21, 15));
  EXPECT_EQ(made, 4);

  const auto time = fs::last_write_time(path);
  writeLogo(path, 40, 30, 0x60);
  fs::last_write_time(path, time + std::chrono::seconds(2));
  const auto changed = load(path);
  ASSERT_NE(changed, logo);
  scaledLogo(*changed, 21, 15, scaleTo(21, 15));
  EXPECT_EQ(made, 5) << "a new logo is scaled anew";
}

// The ticket's head follows the logo file between renderings.
TEST_F(LogoCache, RenderBlocksFollowsTheFile) {
  Config c = defaultConfig();
  c.Mode = PrintKind::Image;
  c.Logo = path.string();
  c.LogoWidth = 100;
  // Clears every text line, the label and the separator, so the head's black dots can come only
  // from the logo.
  for (Line& l : c.Lines) l.Text.clear();
  c.Label.Text.clear();
  c.Sep = false;
  auto blackDots = [&] {
    // A fixed time gives every rendering the same input apart from the logo file.
    Result<Blocks> b = renderBlocks(c, LocalTime{2024, 5, 6, 7, 8, 9});
    EXPECT_TRUE(b.has_value()) << (b ? "" : b.error().msg);
    size_t n = 0;
    if (b)
      for (auto bit : b->head.Bits) n += bit;
    return n;
  };
  writeLogo(path, 50, 20, 0);
  const size_t black = blackDots();
  EXPECT_GT(black, 5000u);
  // Rendering again with the file unchanged gives the same count.
  EXPECT_EQ(blackDots(), black);
  const auto time = fs::last_write_time(path);
  writeLogo(path, 50, 20, 0xFF);
  // The time is moved two seconds past the old one, as in the earlier tests, so the cache sees a
  // later modification time.
  fs::last_write_time(path, time + std::chrono::seconds(2));
  EXPECT_EQ(blackDots(), 0u) << "a white logo now";
}

}  // namespace
}  // namespace qv
