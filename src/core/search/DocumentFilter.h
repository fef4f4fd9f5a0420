// The document part of a search: the name, size and last-write date conditions,
// read from the "Document(" part of an expression and applied to the values a
// file item stores (never to the file on disk).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/Time.h"

namespace tallowfin {

// A date "mm/dd/yy" as the search reads it. Two-digit years above 49 are 19yy,
// the others 20yy.
struct SSearchDate {
    int month = 0, day = 0, year = 0;  // year with its century
};

// Reads "mm/dd/yy" at pos of text: month digits up to "/", day digits up to the
// next "/", year digits up to " -" (or, when there is none, up to ")"). Any other
// character, a month outside 1-12 or a day outside 1-31 fails. On success *next
// is the position of the character that ended the year.
bool ReadSearchDate(const std::string& text, size_t pos, SSearchDate& date, size_t* next = nullptr);

// The Name item's glob: "*" any run of characters, none included, "?" one character
// (one UTF-8 sequence, or one byte that begins none), every other byte itself; the
// whole name must match. The filter compares both in upper case (ASCII letters).
bool GlobMatches(std::string_view pattern, std::string_view name);

// Century rule of two-digit years.
int FullYear(int twoDigitYear);

// A day that does not exist in its month (31 February, 30 February typed) is
// clamped to the month's last day, so such a date always gives a real bound.
double DateTimeOf(const SSearchDate& date, int hour, int minute, int second);

// "now" minus months (whole years and the rest), same day, clamped to the month's
// end: the day the Months item counts from, at 00:00:00.
double MonthsBack(double now, int months);
// The date of now minus days, at the given time of day.
double DaysBackAt(double now, double days, int hour, int minute, int second);

class CDocumentFilter {
public:
    void Reset();

    // Reads the items of a document part. part is the text from "Document(" up to and
    // including its ")" (without ")" the caller has already failed the part). now is the
    // local date-time at parsing. False when an item is malformed.
    bool Parse(const std::string& part, double now);

    // True when the file passes the name, size and date tests (in that order).
    bool Passes(const std::string& fileName, int64_t size, FileTime modified) const;

    bool HasName() const { return !m_strNamePattern.empty(); }
    bool HasSize() const { return m_nSizeMin != -1; }
    // A date item was read. The test does not hang on the sum of the two bounds, so
    // no computed date can switch it off.
    bool HasDate() const { return m_bDateSet; }

    std::string m_strNamePattern;      // as written
    int32_t m_nSizeMin = -1, m_nSizeMax = -1;
    double m_dDateFrom = 0, m_dDateTo = 0;
    int m_nMonths = 0, m_nDays = 0;
    char m_cDateDirection = '<';

private:
    bool ParseDateItem(const std::string& part, size_t at);
    bool ParseMonthsItem(const std::string& part, size_t at, double now);
    bool ParseDaysItem(const std::string& part, size_t at, double now);

    // The name test: a pattern with "*" or "?" is a glob over the whole file name; one
    // without is a substring of it. Both ignore the case of ASCII letters.
    std::string m_strNameUpper;        // the pattern in upper case
    bool m_bNameGlob = false;
    bool m_bDateSet = false;
};

}  // namespace tallowfin
