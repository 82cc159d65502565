#pragma once
// Driving the virtual printer without sockets.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/hex.h"
#include "printer.h"

namespace qv::printer::testing {

// Bytes from spaced hex ("1B 40"); a test fixture that does not parse fails
// the test.
inline Bytes hx(std::string_view hex) {
  auto b = fromHex(hex);
  EXPECT_TRUE(b.has_value()) << hex;
  return b.value_or(Bytes{});
}

// One stream through a new session, in pieces of chunk bytes.
inline SessionReport send(Printer& p, std::string_view bytes, size_t chunk = std::string_view::npos) {
  Session s(p, "test");
  if (chunk == 0) chunk = 1;
  for (size_t at = 0; at < bytes.size(); at += chunk) s.receive(bytes.substr(at, chunk));
  s.finish();
  return s.report();
}

// The entries of a slip that are not the "---" source markers, one a line.
inline std::string entries(const Slip& s) {
  std::string out;
  for (const std::string& e : s.entries)
    if (e.rfind("--- ", 0) != 0) out += e + "\n";
  return out;
}

// Only the "text" entries' texts, one a line.
inline std::string texts(const Slip& s) {
  std::string out;
  for (const std::string& e : s.entries)
    if (e.rfind("text ", 0) == 0) out += e.substr(e.find(" | ") + 3) + "\n";
  return out;
}

// The dots of a slip as rows of '#' and '.', for a window of it.
inline std::string dots(const Mono& m, int x0, int y0, int w, int h) {
  std::string out;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) out += (x < m.W && m.Black(x, y)) ? '#' : '.';
    out += '\n';
  }
  return out;
}

inline LocalTime at(int y, int mo, int d, int h = 9, int mi = 0) { return LocalTime{y, mo, d, h, mi, 0}; }

}  // namespace qv::printer::testing
