// The trigram postings file: its bytes for a small run, lists read back across several
// segments and varint widths, files that must read as absent, and the appends and
// undos of incremental runs.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/index/TrigramPostings.h"
#include "core/platform/Directory.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// A document as a run gives it: its first record and its trigrams (letters or others).
struct CDoc {
    int64_t m_nFirst;
    std::vector<std::string> m_Trigrams;
};

class TrigramPostingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strFolder = m_Dir / "index";
        MakeDirectories(m_strFolder);
    }

    static void Feed(CTrigramPostingsWriter& w, const CDoc& d) {
        for (const std::string& t : d.m_Trigrams)
            w.Add(static_cast<uint8_t>(t[0]), static_cast<uint8_t>(t[1]), static_cast<uint8_t>(t[2]));
    }

    bool Run(bool full, int64_t start, const std::vector<CDoc>& docs, int64_t end, size_t budget = 0) {
        CTrigramPostingsWriter w;
        if (budget) w.SetBudget(budget);
        if (!w.Begin(m_strFolder, full, start, full ? 0 : Stamp(start))) return false;
        for (const CDoc& d : docs) {
            Feed(w, d);
            if (!w.EndDocument(d.m_nFirst)) return false;
        }
        return w.Commit(end, Stamp(end));
    }

    std::vector<int32_t> Docs(const std::string& t, int64_t end) {
        CTrigramPostings p;
        if (!p.Open(m_strFolder, end, Stamp(end))) return {-1};
        std::vector<int32_t> out;
        if (!p.Documents(TrigramCode(static_cast<uint8_t>(t[0]), static_cast<uint8_t>(t[1]), static_cast<uint8_t>(t[2])),
                         out))
            return {-2};
        return out;
    }

    std::string Path() const { return TrigramPostingsPath(m_strFolder); }
    // The items stamp the tests give the control file of a run ending at end.
    static uint64_t Stamp(int64_t end) { return 0x5EED0000u + static_cast<uint64_t>(end); }

    TempDir m_Dir;
    std::string m_strFolder;
};

TEST_F(TrigramPostingsTest, ASmallRunIsWrittenAsDrawn) {
    // "ABC" twice in the first document counts once; "1-2" sorts before "ABC".
    ASSERT_TRUE(Run(true, 0, {{0, {"ABC", "ABC", "1-2"}}, {130, {"ABC"}}}, 140));
    const std::string bytes = TempDir::Read(Path());
    auto u8 = [](std::initializer_list<int> v) {
        std::string s;
        for (int b : v) s += static_cast<char>(b);
        return s;
    };
    const std::string expected = std::string("TFTGP01\0", 8) +
                                 u8({0, 0, 0, 0}) +        // first record 0
                                 u8({140, 0, 0, 0}) +      // end record 140
                                 u8({2, 0, 0, 0}) +        // two trigrams
                                 u8({4, 0, 0, 0});         // four bytes of postings
    ASSERT_EQ(bytes.size(), 48u + 2 * 8 + 4);
    EXPECT_EQ(bytes.substr(0, 24), expected);
    EXPECT_EQ(bytes.substr(24, 8), u8({0x8C, 0, 0xED, 0x5E, 0, 0, 0, 0}));  // the items stamp
    EXPECT_EQ(bytes.substr(48, 16), u8({'2', '-', '1', 0, 0, 0, 0, 0,       // "1-2", list at 0
                                        'C', 'B', 'A', 0, 1, 0, 0, 0}));   // "ABC", list at 1
    EXPECT_EQ(bytes.substr(64), u8({0,                 // "1-2": record 0
                                    0, 0x82, 0x01}));  // "ABC": record 0, then +130 in two bytes
}

TEST_F(TrigramPostingsTest, ListsReadBackAcrossSegmentsAndVarintWidths) {
    // Deltas at the edges of one, two, three and four varint bytes (127, 128, 16383,
    // 16384, 2097151, 2097152) in the list of "XFS", which every document gives.
    const std::vector<int64_t> firsts = {0, 127, 255, 16638, 33022, 2130173, 4227325, 4227326};
    std::vector<CDoc> docs;
    std::map<std::string, std::vector<int32_t>> expected;
    for (size_t i = 0; i < firsts.size(); ++i) {
        CDoc d{firsts[i], {"XFS"}};
        if (i % 2) d.m_Trigrams.push_back("ODD");
        if (i % 3 == 0) d.m_Trigrams.push_back("a#\xC3");
        for (const std::string& t : d.m_Trigrams) expected[t].push_back(static_cast<int32_t>(firsts[i]));
        docs.push_back(d);
    }
    // A list long enough to run through many chunks of the writer's arena.
    for (int k = 1; k <= 300; ++k) {
        docs.push_back({4227326 + 200 * k, {"LNG"}});
        expected["LNG"].push_back(4227326 + 200 * k);
    }
    const int64_t last = docs.back().m_nFirst + 3;
    // A budget of one byte writes a segment after every document.
    for (size_t budget : {size_t{1}, size_t{64} << 20}) {
        ASSERT_TRUE(Run(true, 0, docs, last, budget)) << budget;
        CTrigramPostings p;
        ASSERT_TRUE(p.Open(m_strFolder, last, Stamp(last)));
        EXPECT_EQ(p.Segments().size() > 1, budget == 1);
        EXPECT_TRUE(p.VerifyBodies());
        for (const auto& [t, want] : expected) EXPECT_EQ(Docs(t, last), want) << t << " budget " << budget;
        EXPECT_EQ(Docs("ZZZ", last), std::vector<int32_t>{});  // in no document
    }
}

TEST_F(TrigramPostingsTest, DamagedOrMisplacedFilesReadAsAbsent) {
    ASSERT_TRUE(Run(true, 0, {{0, {"ABC"}}, {5, {"ABD"}}}, 10, 1));  // two segments
    const std::string good = TempDir::Read(Path());
    struct Case {
        const char* m_szName;
        std::string m_Bytes;
        int64_t m_nEnd;
        uint64_t m_nStampOff = 0;
    };
    std::string flipped = good;
    flipped[9] ^= 1;  // the first record of the first header
    std::string overlapping = good + good;  // the second copy starts at record 0 again
    const std::vector<Case> cases = {
        {"truncated mid-segment", good.substr(0, good.size() - 3), 10},
        {"header damaged", flipped, 10},
        {"bytes after the last segment", good + "junk", 10},
        {"records past the segments", good, 11},
        {"segments past the records", good, 9},
        {"segments overlapping", overlapping, 10},
        {"written with another control file", good, 10, 1},
        {"empty", "", 10},
    };
    for (const Case& c : cases) {
        { std::ofstream(Path(), std::ios::binary) << c.m_Bytes; }
        CTrigramPostings p;
        EXPECT_FALSE(p.Open(m_strFolder, c.m_nEnd, Stamp(c.m_nEnd) + c.m_nStampOff)) << c.m_szName;
    }
    { std::ofstream(Path(), std::ios::binary) << good; }
    EXPECT_EQ(Docs("ABD", 10), std::vector<int32_t>{5});
    RemoveFile(Path());
    CTrigramPostings p;
    EXPECT_FALSE(p.Open(m_strFolder, 10, Stamp(10)));  // absent
}

TEST_F(TrigramPostingsTest, IncrementalRunsAppendOnlyToAFileThatAccountsForEveryRecord) {
    ASSERT_TRUE(Run(true, 0, {{0, {"ABC"}}, {4, {"ABD"}}}, 8));
    ASSERT_TRUE(Run(false, 8, {{8, {"ABC"}}, {12, {"XYZ"}}}, 15));
    EXPECT_EQ(Docs("ABC", 15), (std::vector<int32_t>{0, 8}));
    EXPECT_EQ(Docs("XYZ", 15), std::vector<int32_t>{12});

    // A run that stops before its commit leaves the file as it was.
    const std::string before = TempDir::Read(Path());
    {
        CTrigramPostingsWriter w;
        w.SetBudget(1);  // writes a segment at once
        ASSERT_TRUE(w.Begin(m_strFolder, false, 15, Stamp(15)));
        w.Add('Q', 'Q', 'Q');
        ASSERT_TRUE(w.EndDocument(15));
        EXPECT_GT(TempDir::Read(Path()).size(), before.size());
        w.Abandon();
    }
    EXPECT_EQ(TempDir::Read(Path()), before);

    // Bytes of an interrupted append after the last whole segment go.
    { std::ofstream(Path(), std::ios::binary | std::ios::app) << "torn"; }
    ASSERT_TRUE(Run(false, 15, {{15, {"ABC"}}}, 16));
    EXPECT_EQ(Docs("ABC", 16), (std::vector<int32_t>{0, 8, 15}));

    // A file that does not reach the run's start, or was written with another control
    // file, is removed, not continued.
    const std::string kept = TempDir::Read(Path());
    for (const auto& [start, stamp] : {std::pair<int64_t, uint64_t>{20, Stamp(20)}, {16, Stamp(16) + 1}}) {
        { std::ofstream(Path(), std::ios::binary) << kept; }
        CTrigramPostingsWriter w;
        EXPECT_FALSE(w.Begin(m_strFolder, false, start, stamp)) << start;
        EXPECT_FALSE(PathExists(Path())) << start;
    }
}

TEST_F(TrigramPostingsTest, AFullRunThatStopsLeavesNoFile) {
    ASSERT_TRUE(Run(true, 0, {{0, {"ABC"}}}, 4));
    {
        CTrigramPostingsWriter w;
        ASSERT_TRUE(w.Begin(m_strFolder, true, 0));
        w.Add('A', 'B', 'C');
        ASSERT_TRUE(w.EndDocument(0));
    }
    // The old file went when the run began; the one written aside went with the writer.
    EXPECT_FALSE(PathExists(Path()));
    EXPECT_FALSE(PathExists(Path() + ".new"));
}

TEST_F(TrigramPostingsTest, AnUndoneDocumentAddsNothing) {
    CTrigramPostingsWriter w;
    ASSERT_TRUE(w.Begin(m_strFolder, true, 0));
    w.Add('A', 'B', 'C');
    w.Add('1', '2', '3');
    w.DropDocument();
    w.Add('A', 'B', 'D');
    ASSERT_TRUE(w.EndDocument(3));
    ASSERT_TRUE(w.Commit(5, Stamp(5)));
    EXPECT_EQ(Docs("ABC", 5), std::vector<int32_t>{});
    EXPECT_EQ(Docs("123", 5), std::vector<int32_t>{});
    EXPECT_EQ(Docs("ABD", 5), std::vector<int32_t>{3});
}

}  // namespace
}  // namespace tallowfin
