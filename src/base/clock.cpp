/*
 * Takes the machine's local time once as a LocalTime, prints it as zero-padded fixed-width fields,
 * and parses "YYYY-MM-DDTHH:MM[:SS]" back, accepting it only when validDate and the time ranges
 * agree.
 */
#include "base/clock.h"

#include <cstdio>
#include <ctime>

namespace qv {

LocalTime localNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  // std::tm counts years from 1900 and months from 0: March 2024 arrives as tm_year 124, tm_mon 2.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string ymd(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

std::string dmy(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", t.day, t.month, t.year);
  return buf;
}

std::string hhmm(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
  return buf;
}

bool validDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February allows 29 here; the leap test then refuses it in years such as 1900, divisible by 100
  // but not by 400.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

bool parseLocalTime(const std::string& s, LocalTime& out) {
  LocalTime t;
  int n = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute, &n) != 5)
    return false;
  // Text left after the minutes must be exactly ":SS" up to the end; without it the seconds stay
  // 0.
  if (static_cast<size_t>(n) != s.size()) {
    int m = 0;
    if (std::sscanf(s.c_str() + n, ":%2d%n", &t.second, &m) != 1 || static_cast<size_t>(n + m) != s.size())
      return false;
  }
  if (!validDate(t.year, t.month, t.day) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
      t.second < 0 || t.second > 59)
    return false;
  out = t;
  return true;
}

}  // namespace qv
