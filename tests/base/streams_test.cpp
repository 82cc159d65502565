#include "base/streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv {
namespace {

namespace fs = std::filesystem;

// A file of the test's own in the temporary folder, removed afterwards.
class StreamFile : public testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            ("quorvan-streams-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void TearDown() override { fs::remove(path_); }
  void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string read() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path path_;
};

TEST_F(StreamFile, SizeOfARegularFile) {
  for (size_t n : {0u, 5u, 70000u}) {
    write(std::string(n, 'x'));
    std::FILE* f = std::fopen(path_.string().c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(regularFileSize(f), static_cast<std::int64_t>(n));
    EXPECT_FALSE(isTerminal(f));
    std::fclose(f);
  }
}

// Opened in text mode, as the standard streams are: after binaryMode the
// bytes go out and come in as they are, "\r", "\n" and Ctrl-Z included.
TEST_F(StreamFile, BinaryModeKeepsEveryByte) {
  const std::string bytes = "a\nb\r\nc\x1A" "d";
  std::FILE* out = std::fopen(path_.string().c_str(), "w");
  ASSERT_NE(out, nullptr);
  binaryMode(out);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  std::fclose(out);
  EXPECT_EQ(read(), bytes);

  std::FILE* in = std::fopen(path_.string().c_str(), "r");
  ASSERT_NE(in, nullptr);
  binaryMode(in);
  char buf[64];
  const size_t n = std::fread(buf, 1, sizeof buf, in);
  std::fclose(in);
  EXPECT_EQ(std::string(buf, n), bytes);
}

}  // namespace
}  // namespace qv
