#pragma once
// Local date and time as the programmes use it. The programmes never read the
// clock themselves: a job takes the time once and passes it down.
#include <string>

namespace qv {

struct LocalTime {
  int year = 2000;   // four digits
  int month = 1;     // 1..12
  int day = 1;       // 1..31
  int hour = 0;      // 0..23
  int minute = 0;    // 0..59
  int second = 0;    // 0..59
  bool operator==(const LocalTime&) const = default;
};

// The current local time of the machine.
LocalTime localNow();

// "YYYY-MM-DD", the form of the settings' last-upload date.
std::string ymd(const LocalTime& t);

// "DD/MM/YYYY".
std::string dmy(const LocalTime& t);

// "HH:MM".
std::string hhmm(const LocalTime& t);

// True for a real calendar date of the years 1..9999 (proleptic Gregorian:
// 29 February only in leap years).
bool validDate(int year, int month, int day);

// Parses "YYYY-MM-DDTHH:MM" (optionally ":SS"); false when malformed or out of range.
bool parseLocalTime(const std::string& s, LocalTime& out);

}  // namespace qv
