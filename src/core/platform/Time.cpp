/*
 * Converts times between 100-ns file times, timespec and local date-times held as a double count
 * of days. A file time becomes a date-time by way of timespec, the C library's local time and
 * MakeDateTime; the way back runs through SplitDateTime and mktime. Both directions rest on a pair
 * of inverse day-count helpers that know nothing of time zones, so the zone enters only in the two
 * conversions between file time and date-time.
 */
#include "core/platform/Time.h"

#include <chrono>
#include <cmath>

namespace tallowfin {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the year's end. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1, where plain division would give 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year eras of 146097 days.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the following calendar year.
    y = static_cast<int>(yy + (m <= 2));
}

constexpr int64_t kDaysFrom1899To1970 = 25569;

}  // namespace

FileTime FileTimeFromTimespec(const timespec& ts) {
    int64_t secs = static_cast<int64_t>(ts.tv_sec) + static_cast<int64_t>(kFileTimeEpochOffsetSeconds);
    // FileTime is unsigned, so a time before 1601 becomes 0 instead of wrapping to a huge value.
    if (secs < 0) return 0;
    return static_cast<uint64_t>(secs) * 10000000ULL + static_cast<uint64_t>(ts.tv_nsec) / 100ULL;
}

timespec TimespecFromFileTime(FileTime ft) {
    timespec ts{};
    // Subtracted as signed numbers, so times before 1970 give negative seconds; tv_nsec stays
    // between 0 and 999999900.
    ts.tv_sec = static_cast<time_t>(static_cast<int64_t>(ft / 10000000ULL) -
                                    static_cast<int64_t>(kFileTimeEpochOffsetSeconds));
    ts.tv_nsec = static_cast<long>((ft % 10000000ULL) * 100ULL);
    return ts;
}

FileTime FileTimeNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return FileTimeFromTimespec(ts);
}

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

double MakeDateTime(const DateParts& p) {
    int day = p.day < 1 ? 1 : p.day;
    int last = DaysInMonth(p.year, p.month);
    if (day > last) day = last;
    int64_t days = DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(day)) + kDaysFrom1899To1970;
    // The fraction is added on negative days as well: 1899-12-29 06:00 is -1 + 0.25 = -0.75.
    // SplitDateTime relies on this when it takes the floor.
    double frac = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
    return static_cast<double>(days) + frac;
}

DateParts SplitDateTime(double dt) {
    DateParts p;
    double whole = std::floor(dt);
    int64_t days = static_cast<int64_t>(whole) - kDaysFrom1899To1970;
    CivilFromDays(days, p.year, p.month, p.day);
    // The fraction is rarely exact in binary, so it is rounded to the nearest second. Within half
    // a second of midnight that gives 86400, which is held at 23:59:59 to keep the hour below 24.
    long secs = std::lround((dt - whole) * 86400.0);
    if (secs >= 86400) secs = 86399;
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>((secs % 3600) / 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

double DateTimeFromFileTime(FileTime ft) {
    timespec ts = TimespecFromFileTime(ft);
    time_t t = ts.tv_sec;
    struct tm lt {};
    localtime_r(&t, &lt);
    DateParts p{lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec};
    return MakeDateTime(p);
}

FileTime FileTimeFromDateTime(double dt) {
    DateParts p = SplitDateTime(dt);
    struct tm lt {};
    lt.tm_year = p.year - 1900;
    lt.tm_mon = p.month - 1;
    lt.tm_mday = p.day;
    lt.tm_hour = p.hour;
    lt.tm_min = p.minute;
    lt.tm_sec = p.second;
    // Lets mktime find out whether daylight saving time applies on that date.
    lt.tm_isdst = -1;
    timespec ts{};
    ts.tv_sec = mktime(&lt);
    return FileTimeFromTimespec(ts);
}

double DateTimeNow() { return DateTimeFromFileTime(FileTimeNow()); }

}  // namespace tallowfin
