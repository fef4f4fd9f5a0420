// Reading the document items of a search expression and testing file items
// against them.
#include "core/search/DocumentFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/platform/CharClass.h"

namespace tallowfin {

namespace {

// Digits of text[from, to) as a number; false when any character is not a digit.
// An empty number is 0; a number beyond int32 saturates at its largest value.
bool ReadNumber(const std::string& text, size_t from, size_t to, int32_t& out) {
    // 64 bits leave room for one more digit before the clamp: from INT32_MAX the next step gives
    // at most 21474836479. Clamping inside the loop keeps a number of any length from overflowing.
    int64_t n = 0;
    for (size_t i = from; i < to; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!charclass::IsDigit(c)) return false;
        n = n * 10 + (c - '0');
        if (n > INT32_MAX) n = INT32_MAX;
    }
    out = static_cast<int32_t>(n);
    return true;
}

// Pattern and file name both go through here, which makes the name test ignore the case of the
// letters this folds.
std::string Upper(const std::string& s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(charclass::ToUpper(static_cast<unsigned char>(c)));
    return u;
}

// Bytes of the UTF-8 character that begins with lead (1 for a byte that begins none).
size_t CharLength(unsigned char lead) {
    // Judged by the lead byte alone: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4, while a
    // continuation byte or 0xF8 and above gives 1. The bytes that follow are not looked at, so the
    // caller must limit the length to what is left.
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

// The pattern has to cover the whole name. "*B?" on "ABBC": the star first takes nothing, then
// "A"; "B?" fits "BB" but leaves "C" over, so the star takes "AB" and "B?" fits "BC".
bool GlobMatches(std::string_view pattern, std::string_view name) {
    // One pass with a return to the last star: a star that stood for too little takes
    // one more byte and the rest is tried again.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // starP is the pattern position after the star and starN the name position where the
            // rest is tried. A later star replaces an earlier one, which never needs to take more
            // once the part between them has matched.
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '?') {
            // The limit keeps n inside the name when its last character is cut short.
            const size_t len = std::min(CharLength(static_cast<unsigned char>(name[n])), name.size() - n);
            ++p;
            n += len;
            continue;
        }
        if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
            continue;
        }
        if (starP == std::string_view::npos) return false;
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // With the name used up, only stars may be left in the pattern: "A*" matches "A", "A?" does
    // not.
    return p == pattern.size();
}

// For years of two digits: 49 gives 2049, 50 gives 1950. ReadSearchDate refuses longer years
// before it calls this.
int FullYear(int y) { return y > 49 ? 1900 + y : 2000 + y; }

// Reads month/day/year from pos; the year runs to the next " -", or to ")" when there is none.
// "3/7/99)" gives 7 March 1999 with next at the ")". date and next are written only on success.
bool ReadSearchDate(const std::string& text, size_t pos, SSearchDate& date, size_t* next) {
    size_t s1 = text.find('/', pos);
    if (s1 == std::string::npos) return false;
    size_t s2 = text.find('/', s1 + 1);
    if (s2 == std::string::npos) return false;
    size_t end = text.find(" -", s2 + 1);
    if (end == std::string::npos) end = text.find(')', s2 + 1);
    if (end == std::string::npos) return false;
    int32_t m = 0, d = 0, y = 0;
    // An empty part passes here as 0, which for the year would mean 2000; the length test below
    // refuses it.
    if (!ReadNumber(text, pos, s1, m) || !ReadNumber(text, s1 + 1, s2, d) || !ReadNumber(text, s2 + 1, end, y))
        return false;
    // A date needs a month, a day and a year of one or two digits.
    if (s1 == pos || s2 == s1 + 1 || end == s2 + 1 || end - s2 - 1 > 2) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    date.month = m;
    date.day = d;
    date.year = FullYear(y);
    if (next) *next = end;
    return true;
}

double DateTimeOf(const SSearchDate& date, int hour, int minute, int second) {
    return MakeDateTime({date.year, date.month, date.day, hour, minute, second});
}

// Whole years come off first, then at most 11 months, so one borrow is enough. 14 months back from
// February 2024: 2023 and month 0, which becomes December 2022. The result is at midnight.
double MonthsBack(double now, int months) {
    DateParts p = SplitDateTime(now);
    p.year -= months / 12;
    p.month -= months % 12;
    if (p.month < 1) {
        p.month += 12;
        p.year -= 1;
    }
    p.hour = p.minute = p.second = 0;
    return MakeDateTime(p);
}

double DaysBackAt(double now, double days, int hour, int minute, int second) {
    DateParts p = SplitDateTime(now - days);
    p.hour = hour;
    p.minute = minute;
    p.second = second;
    return MakeDateTime(p);
}

void CDocumentFilter::Reset() {
    m_strNamePattern.clear();
    m_strNameUpper.clear();
    m_bNameGlob = false;
    // -1 stands for no size limit, since 0 is a limit a search can ask for.
    m_nSizeMin = m_nSizeMax = -1;
    m_dDateFrom = m_dDateTo = 0;
    m_nMonths = m_nDays = 0;
    m_cDateDirection = '<';
    m_bDateSet = false;
}

// Stores only the items it finds, so values of an earlier part stay until Reset. A missing item is
// no error, but a malformed one ends the reading with false, and items read before it are already
// stored.
bool CDocumentFilter::Parse(const std::string& part, double now) {
    // The other items are looked for after the name, so that a name holding "Days " or
    // "Size =>" is not read as an item.
    size_t itemsFrom = 0;
    size_t at = part.find("Name=");
    if (at != std::string::npos) {
        size_t q = at + 5;
        if (q >= part.size() || part[q] != '"') return false;
        size_t e = part.find('"', q + 1);
        // An empty name between the quotes is refused, as is a missing closing quote.
        if (e == std::string::npos || e == q + 1) return false;
        m_strNamePattern = part.substr(q + 1, e - q - 1);
        itemsFrom = e + 1;
        m_strNameUpper = Upper(m_strNamePattern);
        m_bNameGlob = m_strNameUpper.find_first_of("*?") != std::string::npos;
    }
    // The lower limit is read first because it also sets the upper one, which the second pass may
    // then replace. "Size => 10, Size <= 50)" gives 10 to 50.
    for (int which = 0; which < 2; ++which) {
        at = part.find(which == 0 ? "Size =>" : "Size <=", itemsFrom);
        if (at == std::string::npos) continue;
        // Seven characters of keyword and one blank are skipped.
        size_t from = at + 8;
        if (from > part.size()) return false;
        size_t end = part.find_first_of(",)", from);
        if (end == std::string::npos) return false;
        int32_t n = 0;
        if (!ReadNumber(part, from, end, n)) return false;
        if (which == 0) {
            m_nSizeMin = n;
            m_nSizeMax = INT32_MAX;
        } else {
            m_nSizeMax = n;
            // Without this, an upper limit alone would leave -1 here and Passes would skip the
            // size test.
            if (m_nSizeMin == -1) m_nSizeMin = 0;
        }
    }
    // Date, Months and Days write the same range, so where a part holds several, the last one read
    // here counts.
    if ((at = part.find("Date: ", itemsFrom)) != std::string::npos && !ParseDateItem(part, at)) return false;
    if ((at = part.find("Months ", itemsFrom)) != std::string::npos && !ParseMonthsItem(part, at, now)) return false;
    if ((at = part.find("Days ", itemsFrom)) != std::string::npos && !ParseDaysItem(part, at, now)) return false;
    return true;
}

bool CDocumentFilter::ParseDateItem(const std::string& part, size_t at) {
    // Both dates are read before a member changes, so a bad end date leaves the range as it was.
    // "Date: 1/5/98 - 2/10/98)" covers 5 January 00:00:00 to 10 February 23:59:59.
    SSearchDate from, to;
    size_t next = 0;
    if (!ReadSearchDate(part, at + 6, from, &next)) return false;
    // The year stopped at " -": the end date follows "- ".
    if (part.compare(next, 3, " - ") != 0) return false;
    if (!ReadSearchDate(part, next + 3, to)) return false;
    m_dDateFrom = DateTimeOf(from, 0, 0, 0);
    m_dDateTo = DateTimeOf(to, 23, 59, 59);
    m_bDateSet = true;
    return true;
}

bool CDocumentFilter::ParseMonthsItem(const std::string& part, size_t at, double now) {
    if (at + 9 > part.size()) return false;
    char dir = part[at + 7];
    if ((dir != '<' && dir != '>') || part[at + 8] != '=') return false;
    size_t from = at + 10, end = part.find(')', at);
    // from lies beyond end when the ")" directly follows the "=", with no blank between.
    if (end == std::string::npos || from > end) return false;
    int32_t n = 0;
    if (!ReadNumber(part, from, end, n)) return false;
    m_nMonths = n;
    m_cDateDirection = dir;
    // With now on 15 June and n = 3, day is 15 March at midnight: "<" runs from there to now, ">"
    // ends on 14 March at 23:59:59.
    double day = MonthsBack(now, n);
    if (dir == '<') {
        m_dDateFrom = day;
        m_dDateTo = now;
    } else {
        m_dDateFrom = 0;
        m_dDateTo = day + (23 * 3600 + 59 * 60 + 59) / 86400.0 - 1.0;
    }
    m_bDateSet = true;
    return true;
}

bool CDocumentFilter::ParseDaysItem(const std::string& part, size_t at, double now) {
    if (at + 7 > part.size()) return false;
    char dir = part[at + 5];
    if ((dir != '<' && dir != '>') || part[at + 6] != '=') return false;
    size_t from = at + 8, end = part.find(')', at);
    if (end == std::string::npos || from > end) return false;
    int32_t n = 0;
    if (!ReadNumber(part, from, end, n)) return false;
    m_nDays = n;
    m_cDateDirection = dir;
    // "<" counts back from the present time of day, not from midnight. At 14:00 on 10 May with n =
    // 2 it begins on 8 May at 14:00, and ">" ends on 7 May at 23:59:59.
    if (dir == '<') {
        m_dDateTo = now;
        m_dDateFrom = now - static_cast<double>(n);
    } else {
        m_dDateFrom = 0;
        m_dDateTo = DaysBackAt(now, static_cast<double>(n) + 1.0, 23, 59, 59);
    }
    m_bDateSet = true;
    return true;
}

// Items that are not set are skipped, and those that are set must all hold. A name without
// wildcards may stand anywhere in the file name: "report" passes "old-report.doc", but "report*"
// does not.
bool CDocumentFilter::Passes(const std::string& fileName, int64_t size, FileTime modified) const {
    if (!m_strNameUpper.empty()) {
        const std::string name = Upper(fileName);
        if (m_bNameGlob ? !GlobMatches(m_strNameUpper, name) : name.find(m_strNameUpper) == std::string::npos)
            return false;
    }
    // Both limits belong to the range, as do both ends of the date range below.
    if (m_nSizeMin != -1 && (size < m_nSizeMin || size > m_nSizeMax)) return false;
    if (m_bDateSet) {
        double t = DateTimeFromFileTime(modified);
        if (t < m_dDateFrom || t > m_dDateTo) return false;
    }
    return true;
}

}  // namespace tallowfin
