// FILETIME (100-ns units since 1601-01-01 UTC) and the date-time value the system
// compares dates with: days since 1899-12-30 as a double, in local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace tallowfin {

using FileTime = uint64_t;

inline constexpr uint64_t kFileTimeEpochOffsetSeconds = 11644473600ULL;  // 1601-01-01 .. 1970-01-01

FileTime FileTimeFromTimespec(const timespec& ts);
timespec TimespecFromFileTime(FileTime ft);
FileTime FileTimeNow();

struct DateParts {
    int year = 1899, month = 12, day = 30;  // month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0;
};

int DaysInMonth(int year, int month);

// A date-time from its parts; a day past the end of its month is clamped to the
// month's last day (31 February becomes 28 or 29 February).
double MakeDateTime(const DateParts& parts);
DateParts SplitDateTime(double dateTime);

// A FILETIME (UTC) as a local date-time.
double DateTimeFromFileTime(FileTime ft);
// A local date-time as a FILETIME (UTC).
FileTime FileTimeFromDateTime(double dateTime);

// The current local date-time.
double DateTimeNow();

}  // namespace tallowfin
