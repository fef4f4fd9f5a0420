/*
 * Checks how a result's hit count becomes a rank and stars, how a list of results is sorted by
 * each key, and how dates and names are taken from an entry. Entry and Paths keep the sort checks
 * short: one builds a result, the other reduces a sorted list to its paths.
 */
#include "core/results/FileEntry.h"

#include <gtest/gtest.h>

namespace tallowfin {
namespace {

FileEntry Entry(const char* path, uint32_t hits, uint32_t size = 0, FileTime modified = 0) {
    FileEntry e;
    e.m_strPath = path;
    e.m_nHitCount = hits;
    e.m_nSize = size;
    e.m_ftModified = modified;
    return e;
}

std::vector<std::string> Paths(const std::vector<FileEntry>& entries) {
    std::vector<std::string> out;
    for (const FileEntry& e : entries) out.push_back(e.m_strPath);
    return out;
}

TEST(FileEntry, RanksAndStars) {
    EXPECT_EQ(RankOf(9, 9), 100);
    // The rank is the share of the highest hit count in percent, rounded down: 300 / 9 gives 33.
    EXPECT_EQ(RankOf(3, 9), 33);
    EXPECT_EQ(RankOf(0, 9), 0);
    EXPECT_EQ(RankOf(0, 0), -1);  // only NOT terms: no rank at all
    // The rows fit one star per 20 points, rounded down, with at least one star for any rank from
    // 0 up. So 39 gives one and 99 gives four.
    const struct { int rank; const char* stars; } stars[] = {
        {-1, ""}, {0, "    *"}, {33, "    *"}, {39, "    *"}, {40, "    **"}, {59, "    **"},
        {60, "    ***"}, {80, "    ****"}, {99, "    ****"}, {100, "    *****"}};
    for (const auto& s : stars) EXPECT_EQ(StarsText(s.rank), s.stars) << s.rank;
}

TEST(FileEntry, ExchangeSortOrdersEachKeyBothWays) {
    // 2006-01-31 15:04:04 and one second later (the same DOS two-second step) and a day later.
    const FileTime t0 = (1138719844ULL + kFileTimeEpochOffsetSeconds) * 10000000ULL;
    // 864000000000 steps of 100 ns are one day, and 10000000 are one second.
    std::vector<FileEntry> entries{Entry("/d/b.txt", 2, 30, t0 + 864000000000ULL), Entry("/d/C.txt", 5, 10, t0),
                                   Entry("/d/a.txt", 1, 20, t0 + 10000000ULL)};
    ExchangeSort(entries, kSortRank, false);
    EXPECT_EQ(Paths(entries), (std::vector<std::string>{"/d/C.txt", "/d/b.txt", "/d/a.txt"}));
    ExchangeSort(entries, kSortPath, true);  // byte order: upper case first
    EXPECT_EQ(Paths(entries), (std::vector<std::string>{"/d/C.txt", "/d/a.txt", "/d/b.txt"}));
    ExchangeSort(entries, kSortSize, false);
    EXPECT_EQ(Paths(entries), (std::vector<std::string>{"/d/b.txt", "/d/a.txt", "/d/C.txt"}));
    // Only the first entry is checked, because the other two share a DOS time step and compare as
    // equal.
    ExchangeSort(entries, kSortModified, false);
    EXPECT_EQ(entries.front().m_strPath, "/d/b.txt");
    EXPECT_EQ(DosDateTime(t0), DosDateTime(t0 + 10000000ULL));
    // Two seconds is the smallest difference that must show from an even second.
    EXPECT_LT(DosDateTime(t0), DosDateTime(t0 + 20000000ULL));
}

TEST(FileEntry, DateFieldsAreTheStoredOnesAndNamesComeFromThePath) {
    const FileTime t = (1138719845ULL + kFileTimeEpochOffsetSeconds) * 10000000ULL;  // 2006-01-31 15:04:05 UTC
    const DateParts p = FileTimeFields(t);
    EXPECT_EQ(p.year, 2006);
    EXPECT_EQ(p.month, 1);
    EXPECT_EQ(p.day, 31);
    EXPECT_EQ(p.hour, 15);
    EXPECT_EQ(p.second, 5);
    EXPECT_EQ(FileNameOf("/d/docs/report.final.doc"), "report.final.doc");
    // Only the last extension goes. A leading dot with nothing before it, as in ".profile" below,
    // starts the name and not an extension.
    EXPECT_EQ(FileNameWithoutExtension("/d/docs/report.final.doc"), "report.final");
    EXPECT_EQ(FileNameWithoutExtension("/d/.profile"), ".profile");
}

}  // namespace
}  // namespace tallowfin
