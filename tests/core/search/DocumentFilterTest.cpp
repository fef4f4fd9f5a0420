// Document items: name, size and the date arithmetic of Date, Months and Days.
#include <gtest/gtest.h>

#include <climits>

#include "core/search/DocumentFilter.h"

using namespace tallowfin;

namespace {

double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return MakeDateTime({y, mo, d, h, mi, s}); }

// The moment of parsing is passed in, so the relative items Months and Days give the same bounds
// whenever the tests run. Reset comes before Parse; a failed parse is reported with its items, and
// the filter is still returned.
CDocumentFilter Filter(const std::string& items, double now) {
    CDocumentFilter f;
    f.Reset();
    EXPECT_TRUE(f.Parse("Document(" + items + ")", now)) << items;
    return f;
}

// Name and size are constant, so with a filter of date items alone only the date can decide the
// result.
bool PassesAt(const CDocumentFilter& f, double when) { return f.Passes("x.txt", 10, FileTimeFromDateTime(when)); }

}  // namespace

// A name without "*" or "?" is a substring of the file name (as every stored search
// meant it); one with them is a glob over the whole name. Both ignore case.
TEST(DocumentFilter, NameIsASubstringOrAGlob) {
    // The last pattern of the third row needs "?" to stand for a whole character: the accented
    // letter is two bytes in UTF-8. "*" may match nothing, as in "*.txt" against ".txt", while "?"
    // needs a character and so fails on an empty name.
    struct Case { const char* pattern; const char* name; bool pass; } cases[] = {
        {"report", "Annual-REPORT.doc", true}, {"an", "bananas.txt", true}, {"xyz", "report.doc", false},
        {"an*", "bananas.txt", false}, {"an*", "Annual.txt", true}, {"*an*", "bananas.txt", true},
        {"*.txt", "REPORT.TXT", true}, {"*.txt", "report.txt.bak", false}, {"*.txt", ".txt", true},
        {"r?p.doc", "rep.doc", true}, {"r?p.doc", "rp.doc", false}, {"r?p.doc", "r\xc3\xa9p.doc", true},
        {"*", "any", true}, {"*a*b*c", "aXbYc", true}, {"*a*b*c", "aXbYcd", false}, {"a**", "a", true},
        {"*s.t?t", "bananas.txt", true}, {"?", "", false},
    };
    for (const Case& c : cases) {
        CDocumentFilter f = Filter(std::string("Name=\"") + c.pattern + "\"", At(2025, 1, 1));
        EXPECT_EQ(f.Passes(c.name, 1, 0), c.pass) << c.pattern << " " << c.name;
    }
}

TEST(DocumentFilter, SizeBoundsAreInclusive) {
    double now = At(2025, 1, 1);
    CDocumentFilter atLeast = Filter("Size => 0", now);
    EXPECT_TRUE(atLeast.Passes("a", 0, 0));
    EXPECT_TRUE(atLeast.Passes("a", INT32_MAX, 0));
    CDocumentFilter empty = Filter("Size <= 0", now);
    EXPECT_TRUE(empty.Passes("a", 0, 0));
    EXPECT_FALSE(empty.Passes("a", 1, 0));
    CDocumentFilter range = Filter("Size => 100, Size <= 200", now);
    EXPECT_FALSE(range.Passes("a", 99, 0));
    EXPECT_TRUE(range.Passes("a", 100, 0));
    EXPECT_TRUE(range.Passes("a", 200, 0));
    EXPECT_FALSE(range.Passes("a", 201, 0));
    // A filter that was reset but never parsed has no bounds and lets the document through.
    CDocumentFilter none;
    none.Reset();
    EXPECT_TRUE(none.Passes("a", 5, 0));
}

TEST(DocumentFilter, MonthsArithmetic) {
    double now = At(2025, 3, 31, 14, 30, 0);
    // 31 February does not exist: the bound is clamped to the month's last day.
    CDocumentFilter one = Filter("Months <= 1", now);
    // One month back from 31 March is clamped to 28 February and starts at midnight, dropping the
    // 14:30, so the whole first day counts. The upper bound keeps the time of day.
    EXPECT_DOUBLE_EQ(one.m_dDateFrom, At(2025, 2, 28));
    EXPECT_DOUBLE_EQ(one.m_dDateTo, now);
    EXPECT_FALSE(PassesAt(one, At(2025, 2, 27, 23, 59, 59)));
    EXPECT_TRUE(PassesAt(one, At(2025, 2, 28)));
    EXPECT_DOUBLE_EQ(Filter("Months <= 12", now).m_dDateFrom, At(2024, 3, 31));
    EXPECT_DOUBLE_EQ(Filter("Months <= 0", now).m_dDateFrom, At(2025, 3, 31));
    EXPECT_DOUBLE_EQ(Filter("Months <= 15", now).m_dDateFrom, At(2023, 12, 31));
    // Two months back from 15 May is 15 March at midnight. That instant itself fails and the
    // second before it passes; the lower bound of 0 leaves the past open.
    CDocumentFilter prior = Filter("Months >= 2", At(2025, 5, 15, 10, 0, 0));
    EXPECT_DOUBLE_EQ(prior.m_dDateFrom, 0);
    EXPECT_TRUE(PassesAt(prior, At(2025, 3, 14, 23, 59, 59)));
    EXPECT_FALSE(PassesAt(prior, At(2025, 3, 15, 0, 0, 0)));
}

TEST(DocumentFilter, DaysArithmetic) {
    double now = At(2025, 6, 10, 9, 0, 0);
    // The bound is the midnight that begins yesterday, 9 June 0:00, not 24 hours before now, so a
    // file must date from 8 June or earlier.
    CDocumentFilter prior = Filter("Days >= 1", now);
    EXPECT_TRUE(PassesAt(prior, At(2025, 6, 8, 23, 59, 59)));
    EXPECT_FALSE(PassesAt(prior, At(2025, 6, 9, 0, 0, 0)));
    EXPECT_FALSE(PassesAt(prior, At(2025, 6, 10, 8, 0, 0)));
    // Here the time of day counts, unlike Months: the range runs from exactly 24 hours back, 9
    // June 9:00, up to now.
    CDocumentFilter within = Filter("Days <= 1", now);
    EXPECT_TRUE(PassesAt(within, At(2025, 6, 9, 9, 0, 0)));
    EXPECT_FALSE(PassesAt(within, At(2025, 6, 9, 8, 59, 58)));
    EXPECT_FALSE(PassesAt(within, At(2025, 6, 10, 9, 0, 2)));  // after the moment of parsing
}

TEST(DocumentFilter, DateRange) {
    double now = At(2025, 1, 1);
    // Two-digit years fall in two centuries: 99 is read as 1999 and 05 as 2005. The end date
    // covers its whole day, so the first moment refused is midnight of 16 January.
    CDocumentFilter f = Filter("Date: 12/31/99 - 01/15/05", now);
    EXPECT_DOUBLE_EQ(f.m_dDateFrom, At(1999, 12, 31));
    EXPECT_FALSE(PassesAt(f, At(1999, 12, 30, 23, 59, 59)));
    EXPECT_TRUE(PassesAt(f, At(2005, 1, 15, 23, 59, 59)));  // exactly date to
    EXPECT_FALSE(PassesAt(f, At(2005, 1, 16)));
    // A typed day that does not exist is clamped, not dropped.
    CDocumentFilter feb = Filter("Date: 02/30/99 - 02/30/99", now);
    EXPECT_DOUBLE_EQ(feb.m_dDateFrom, At(1999, 2, 28));
    EXPECT_TRUE(PassesAt(feb, At(1999, 2, 28, 12, 0, 0)));
    EXPECT_FALSE(PassesAt(feb, At(1999, 3, 1, 12, 0, 0)));

    CDocumentFilter bad;
    bad.Reset();
    // Three forms are refused: a single date without a range, a month of 13, and a dash with no
    // blank after it.
    EXPECT_FALSE(bad.Parse("Document(Date: 01/01/99)", now));
    EXPECT_FALSE(bad.Parse("Document(Date: 13/01/99 - 01/01/00)", now));
    EXPECT_FALSE(bad.Parse("Document(Date: 1/1/99 -01/01/00)", now));
}

TEST(DocumentFilter, HugeCountsNeverSwitchTheDateTestOff) {
    double now = At(2025, 6, 10, 9, 0, 0);
    // So many days back that the bound lies before the date-time epoch: still a test.
    CDocumentFilter prior = Filter("Days >= 99999999", now);
    EXPECT_TRUE(prior.HasDate());
    EXPECT_FALSE(PassesAt(prior, At(2025, 6, 1)));
    // The largest 32-bit count of months must still give a bound far in the past; if the
    // arithmetic wrapped round, a recent file could pass.
    CDocumentFilter months = Filter("Months >= 2147483647", now);
    EXPECT_FALSE(PassesAt(months, At(2025, 6, 1)));
    CDocumentFilter within = Filter("Days <= 99999999", now);
    EXPECT_TRUE(PassesAt(within, At(2025, 6, 1)));
}

TEST(DocumentFilter, ItemWordsInsideTheNameAreNotItems) {
    // The quoted name holds both an item word and a size operator. Reading either as an item would
    // set a date or change the minimum size, so only the Size after the closing quote may take
    // effect.
    CDocumentFilter f = Filter("Name=\"Days of Size => x\", Size <= 10", At(2025, 1, 1));
    EXPECT_EQ(f.m_strNamePattern, "Days of Size => x");
    EXPECT_FALSE(f.HasDate());
    EXPECT_EQ(f.m_nSizeMin, 0);
    EXPECT_EQ(f.m_nSizeMax, 10);
}
