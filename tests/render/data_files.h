#pragma once
// The test files of tests/data/render, for the tests that read them as
// bytes and name a test after each.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv::test {

// tests/data/render/ + sub.
inline std::string renderData(const std::string& sub) { return std::string(QUORVAN_TEST_DATA) + "/render/" + sub; }

// The names of the files in tests/data/render/sub ending in ext, sorted.
inline std::vector<std::string> renderFiles(const std::string& sub, const std::string& ext) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(renderData(sub)))
    if (e.path().extension() == ext) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file name as a test name: without its extension, letters and digits.
inline std::string testName(const std::string& file) {
  std::string n = file.substr(0, file.rfind('.'));
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

}  // namespace qv::test
