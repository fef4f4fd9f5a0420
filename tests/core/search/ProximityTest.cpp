// The proximity rule, one table of texts checked two ways: whether the file is in the
// result list, and which pair GetNextHitInFile reports first. Every text is indexed as
// a streamed plain-text file and as a document loaded whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchTestLibrary.h"

namespace tallowfin {
namespace {

using testing::CSearchTestLibrary;

// n filler words of two letters ("zz "), which give no trigrams.
std::string Filler(int words) {
    std::string s;
    for (int i = 0; i < words; ++i) s += "zz ";
    return s;
}

struct ProxCase {
    const char* what;
    std::string text;
    int distance;
    bool found;
    // The pair reported first, when found: the term index of the earlier occurrence
    // and the document offsets of both occurrences.
    int firstTerm = 0;
    int64_t firstPos = 0, secondPos = 0;
};

// "proxdelta" PROX[n] "proxgamma": term 0 is proxdelta, term 1 proxgamma.
std::vector<ProxCase> Cases() {
    const std::string toBoundary = Filler(83);  // 249 characters: record 1 starts 7 later
    return {
        {"adjacent words, n = 1", "proxdelta proxgamma", 1, true, 0, 0, 10},
        {"adjacent words, n = 0", "proxdelta proxgamma", 0, false},
        {"one word between, n = 1 (n - 1 too small)", "proxdelta x proxgamma", 1, false},
        {"one word between, n = 2 (exactly n)", "proxdelta x proxgamma", 2, true, 0, 0, 12},
        {"one word between, n = 3 (n + 1)", "proxdelta x proxgamma", 3, true, 0, 0, 12},
        {"second term first, n = 2", "proxgamma x proxdelta", 2, true, 1, 0, 12},
        {"second term first, n = 1", "proxgamma x proxdelta", 1, false},
        {"reported text of the fault: repeated second term around the first", "Then proxgamma x proxdelta y z proxgamma.",
         1, false},
        {"reported text of the fault, alone", "Then proxgamma x proxdelta end.", 1, false},
        {"repeated first term before, the later one pairs", "proxdelta a b c proxdelta x proxgamma", 2, true, 0, 16, 28},
        {"repeated second term before, the later one pairs", "proxgamma a b c proxgamma x proxdelta", 2, true, 1, 16, 28},
        {"the later first term lies past the second: exchange", "proxgamma x proxdelta proxgamma", 1, true, 0, 12, 22},
        {"the later occurrence is still too far", "proxgamma a b proxdelta c d proxgamma", 1, false},
        {"repeated terms on both sides, wide distance", "proxgamma x proxdelta a b c proxgamma", 4, true, 1, 0, 12},
        {"a pair across a record boundary", toBoundary + "proxdelta proxgamma", 1, true, 0, 249, 259},
        {"a pair across a record boundary, too far by one", toBoundary + "proxdelta x proxgamma", 1, false},
        {"records two apart never pair", "proxdelta " + Filler(170) + "proxgamma", 1000, false},
        {"too far in record 0, a pair in record 1",
         "proxdelta a b proxgamma " + Filler(80) + "proxgamma proxdelta", 1, true, 1, 264, 274},
        // After a pair that is too far the steps go on from the next record, so a pair
        // that begins later in the same record is not looked at.
        {"too far in record 0, a pair that begins in record 0",
         "proxdelta a b proxgamma " + Filler(75) + "proxdelta proxgamma", 1, false},
    };
}

TEST(Proximity, TableThroughTheResultListAndTheHits) {
    const std::vector<ProxCase> cases = Cases();
    CSearchTestLibrary lib;
    for (size_t i = 0; i < cases.size(); ++i) {
        lib.Add("c" + std::to_string(i) + ".txt", cases[i].text);
        lib.Add("c" + std::to_string(i) + ".doc", cases[i].text, kTypeWord);
    }
    lib.BuildWithIndexer();
    auto engine = lib.Engine();
    for (int n : {0, 1, 2, 3, 4, 1000}) {
        const std::string expr = "FullText(\"proxdelta\" PROX[" + std::to_string(n) + "] \"proxgamma\")";
        std::vector<std::string> found = lib.Search(*engine, expr);
        for (size_t i = 0; i < cases.size(); ++i) {
            const ProxCase& c = cases[i];
            if (c.distance != n) continue;
            for (const char* ext : {".txt", ".doc"}) {
                const std::string name = "c" + std::to_string(i) + ext;
                SCOPED_TRACE(std::string(c.what) + " in " + name);
                const bool listed = std::find(found.begin(), found.end(), name) != found.end();
                EXPECT_EQ(listed, c.found);
                if (!listed) continue;
                ASSERT_GE(engine->PrepareHits(lib.m_strDocs + "/" + name), 0);
                int term = -1;
                std::string hit;
                int64_t position = 0;
                ASSERT_EQ(engine->GetNextHitInFile(term, hit, position), 0);
                const CProximityPair& pair = engine->ProximityPair();
                EXPECT_EQ(term, c.firstTerm);
                EXPECT_EQ(pair.m_nFirstTerm, c.firstTerm);
                EXPECT_EQ(pair.m_nFirstPos, c.firstPos);
                EXPECT_EQ(pair.m_nSecondPos, c.secondPos);
                engine->ReleaseDocument();
            }
        }
    }
}

}  // namespace
}  // namespace tallowfin
