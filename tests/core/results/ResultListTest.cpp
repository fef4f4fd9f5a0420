// The result list both front ends show: its order (the Files view's exchange sort,
// equal counts included), its ranks, and the list read from a search.
#include "core/results/ResultList.h"

#include <gtest/gtest.h>

#include "core/search/SearchTestLibrary.h"

namespace tallowfin {
namespace {

using Names = std::vector<std::string>;

std::vector<FileEntry> Entries(const std::vector<std::pair<const char*, uint32_t>>& hits) {
    std::vector<FileEntry> out;
    for (const auto& [path, count] : hits) {
        FileEntry e;
        e.m_strPath = path;
        e.m_nHitCount = count;
        out.push_back(e);
    }
    return out;
}

Names Paths(const CResultList& list) {
    Names out;
    for (const FileEntry& e : list) out.push_back(e.m_strPath);
    return out;
}

std::vector<int> Ranks(const CResultList& list) {
    std::vector<int> out;
    for (size_t i = 0; i < list.size(); ++i) out.push_back(list.Rank(i));
    return out;
}

TEST(ResultList, OrderAndRanksOfTheFilesView) {
    const struct Case {
        const char* what;
        std::vector<std::pair<const char*, uint32_t>> results;  // in result (file-number) order
        Names order;
        std::vector<int> ranks;
    } cases[] = {
        // Equal counts before a larger one come out swapped: the exchange sort's order,
        // not a stable sort's (which would give c, a, b).
        {"ties before the largest", {{"a", 1}, {"b", 1}, {"c", 2}}, {"c", "b", "a"}, {100, 50, 50}},
        {"ties after the largest", {{"c", 2}, {"a", 1}, {"b", 1}}, {"c", "a", "b"}, {100, 50, 50}},
        {"largest tie split", {{"a", 3}, {"b", 1}, {"c", 3}}, {"a", "c", "b"}, {100, 100, 33}},
        {"only NOT terms", {{"a", 0}, {"b", 0}}, {"a", "b"}, {-1, -1}},
        {"one file", {{"a", 7}}, {"a"}, {100}},
        {"empty", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const CResultList list(Entries(c.results));
        EXPECT_EQ(Paths(list), c.order) << c.what;
        EXPECT_EQ(Ranks(list), c.ranks) << c.what;
    }
}

TEST(ResultList, MergedListsRankAgainstTheLargestOfAll) {
    std::vector<FileEntry> all = Entries({{"/one/a", 2}, {"/one/b", 1}});
    for (FileEntry& e : Entries({{"/two/c", 4}})) all.push_back(e);
    const CResultList list(std::move(all));
    EXPECT_EQ(Paths(list), (Names{"/two/c", "/one/a", "/one/b"}));
    EXPECT_EQ(Ranks(list), (std::vector<int>{100, 50, 25}));  // /one/a ranks 100 in its own list
    EXPECT_EQ(list.LargestHits(), 4u);
}

TEST(ResultList, ColumnSortsKeepTheRanks) {
    CResultList list(Entries({{"b", 1}, {"a", 4}, {"c", 2}}));
    list.Sort(kSortPath, true);
    EXPECT_EQ(Paths(list), (Names{"a", "b", "c"}));
    EXPECT_EQ(Ranks(list), (std::vector<int>{100, 25, 50}));
    list.Sort(kSortRank, true);
    EXPECT_EQ(Paths(list), (Names{"b", "c", "a"}));
}

TEST(ResultList, ReadFromASearch) {
    testing::CSearchTestLibrary lib;
    lib.Add("a.txt", "a fox\n");
    lib.Add("b.txt", "another fox\n");
    lib.Add("c.txt", "fox one." + std::string(300, ' ') + "fox two." + std::string(300, ' ') + "fox three.\n");
    lib.Add("d.txt", "no such animal\n");
    lib.BuildWithIndexer();
    auto engine = lib.Engine();

    ASSERT_EQ(lib.Search(*engine, "FullText(\"fox\")"), (Names{"a.txt", "b.txt", "c.txt"}));
    CResultList list = ReadResultList(*engine, true);
    EXPECT_EQ(Paths(list), (Names{lib.m_strDocs + "/c.txt", lib.m_strDocs + "/b.txt", lib.m_strDocs + "/a.txt"}));
    EXPECT_EQ(Ranks(list), (std::vector<int>{100, 33, 33}));
    EXPECT_EQ(list[0].m_nSize, 627u);
    EXPECT_EQ(list[0].m_strTitle, "c");  // a text file has no title of its own
    EXPECT_EQ(ReadResultList(*engine, false)[0].m_strTitle, "");

    // Without a full-text term every file counts one hit.
    ASSERT_EQ(lib.Search(*engine, "Document(Name=\"*.txt\")").size(), 4u);
    list = ReadResultList(*engine, false);
    EXPECT_EQ(Ranks(list), (std::vector<int>{100, 100, 100, 100}));
    EXPECT_EQ(list[0].m_nHitCount, 1u);
}

}  // namespace
}  // namespace tallowfin
