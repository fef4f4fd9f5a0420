#include "core/results/FileEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// The exchange sort as the view first had it, the reference for the faster form: for
// each i and each later j, swap when entry j is strictly before entry i. It compares
// each entry's key as a number in the key's order (a text by its place among the
// distinct texts), the same order at a fraction of the cost.
void PlainExchangeSort(std::vector<FileEntry>& entries, int key, bool ascending) {
    const auto text = [key](const FileEntry& e) { return key == kSortPath ? e.m_strPath : e.m_strTitle; };
    std::vector<std::string> texts;
    for (const FileEntry& e : entries) texts.push_back(text(e));
    std::sort(texts.begin(), texts.end());
    std::vector<std::pair<uint32_t, size_t>> rows;  // key, place in the list
    for (const FileEntry& e : entries) {
        uint32_t k = 0;
        switch (key) {
            case kSortRank: k = e.m_nHitCount; break;
            case kSortPath:
            case kSortTitle:
                k = static_cast<uint32_t>(std::lower_bound(texts.begin(), texts.end(), text(e)) - texts.begin());
                break;
            case kSortSize: k = e.m_nSize; break;
            case kSortModified: k = DosDateTime(e.m_ftModified); break;
            default: break;
        }
        rows.emplace_back(k, rows.size());
    }
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (ascending ? rows[j].first < rows[i].first : rows[j].first > rows[i].first) std::swap(rows[i], rows[j]);
    std::vector<FileEntry> sorted;
    for (const auto& r : rows) sorted.push_back(std::move(entries[r.second]));
    entries = std::move(sorted);
}

// Every field, so that entries equal in the sorted key are still told apart.
std::vector<std::string> Rows(const std::vector<FileEntry>& entries) {
    std::vector<std::string> out;
    for (const FileEntry& e : entries)
        out.push_back(e.m_strPath + "|" + e.m_strTitle + "|" + std::to_string(e.m_nHitCount) + "|" +
                      std::to_string(e.m_nSize) + "|" + std::to_string(e.m_ftModified));
    return out;
}

TEST(FileEntry, ExchangeSortKeepsThePlainFormsOrderOfEqualEntries) {
    const int keys[] = {kSortRank, kSortPath, kSortTitle, kSortSize, kSortModified};
    const FileTime t0 = (1138719844ULL + kFileTimeEpochOffsetSeconds) * 10000000ULL;  // 2006, an even second
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        for (const size_t n : {0, 1, 2, 3, 4, 5, 8, 13, 40, 97, 300, 2000}) {
            for (const int key : keys) {
                for (const bool ascending : {true, false}) {
                    // Many ties, some, and (nearly) none.
                    const uint32_t ranges[] = {4, static_cast<uint32_t>(n) + 2, 1000000};
                    const uint32_t values = 1 + static_cast<uint32_t>(rng() % ranges[rng() % 3]);
                    std::uniform_int_distribution<uint32_t> pick(0, values - 1);
                    std::vector<FileEntry> entries(n);
                    for (size_t k = 0; k < n; ++k) {
                        FileEntry& e = entries[k];
                        e.m_strPath = "/d/" + std::to_string(pick(rng)) + (rng() % 2 ? "a" : "B");
                        e.m_strTitle = std::to_string(pick(rng));
                        e.m_nHitCount = pick(rng);
                        e.m_nSize = pick(rng) * 1000u;
                        // Seconds within one two-second step compare equal; before 1980 is 0.
                        e.m_ftModified = pick(rng) == 0 ? 1000 : t0 + (pick(rng) * 2 + rng() % 2) * 10000000ULL;
                    }
                    // A third of the lists start in the key's opposite order: the plain form's
                    // longest runs of exchanges.
                    if (rng() % 3 == 0) ExchangeSort(entries, key, !ascending);
                    std::vector<FileEntry> expected = entries;
                    PlainExchangeSort(expected, key, ascending);
                    ExchangeSort(entries, key, ascending);
                    ASSERT_EQ(Rows(entries), Rows(expected))
                        << "seed " << seed << ", " << n << " entries, key " << key << (ascending ? " up" : " down")
                        << ", " << values << " values";
                }
            }
        }
    }
}

TEST(FileEntry, ExchangeSortWithoutAKeyMovesNothing) {
    std::vector<FileEntry> entries{Entry("/b", 1), Entry("/a", 3), Entry("/c", 2)};
    for (const int key : {int{kSortNone}, int{kSortTextArea}}) {
        ExchangeSort(entries, key, true);
        EXPECT_EQ(Paths(entries), (std::vector<std::string>{"/b", "/a", "/c"}));
    }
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
