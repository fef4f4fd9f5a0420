// The trigram postings file: its bytes for a small run, the trigrams left without a
// list, lists read back across several segments and varint widths, segments of the
// earlier coding read beside the present one, files that must read as absent, and the
// appends and undos of incremental runs.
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

    // The documents of a trigram; {-1} when the file does not open, {-2} when a list is
    // broken, {-3} when every document may hold it.
    std::vector<int32_t> Docs(const std::string& t, int64_t end) {
        CTrigramPostings p;
        if (!p.Open(m_strFolder, end, Stamp(end))) return {-1};
        std::vector<int32_t> out;
        switch (p.Documents(Code(t), out)) {
        case PostingsAnswer::Listed: return out;
        case PostingsAnswer::Broken: return {-2};
        case PostingsAnswer::Every: return {-3};
        }
        return {-4};
    }
    static uint32_t Code(const std::string& t) {
        return TrigramCode(static_cast<uint8_t>(t[0]), static_cast<uint8_t>(t[1]), static_cast<uint8_t>(t[2]));
    }

    std::string Path() const { return TrigramPostingsPath(m_strFolder); }
    // The items stamp the tests give the control file of a run ending at end.
    static uint64_t Stamp(int64_t end) { return 0x5EED0000u + static_cast<uint64_t>(end); }

    TempDir m_Dir;
    std::string m_strFolder;
};

std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}

std::string Le32(uint32_t v) { return Bytes({int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)}); }

std::string Le64(uint64_t v) { return Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32)); }

uint64_t Fnv(const std::string& s) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

TEST_F(TrigramPostingsTest, ASmallRunIsWrittenAsDrawn) {
    // Eighteen documents: 17 three records apart from 0, the last at 300. "ABC" in all of
    // them keeps an empty list; "XYZ" lists the first and the last, "1-2" the sixth;
    // "A.B" (a code no search term has) gets no entry, "1-2" twice counts once.
    std::vector<CDoc> docs;
    for (int i = 0; i < 17; ++i) docs.push_back({3 * i, {"ABC"}});
    docs.push_back({300, {"ABC"}});
    docs[0].m_Trigrams.insert(docs[0].m_Trigrams.end(), {"XYZ", "A.B"});
    docs[5].m_Trigrams.insert(docs[5].m_Trigrams.end(), {"1-2", "1-2"});
    docs[17].m_Trigrams.push_back("XYZ");
    ASSERT_TRUE(Run(true, 0, docs, 310));

    std::string docList = Bytes({0});
    for (int i = 1; i < 17; ++i) docList += Bytes({3});
    docList += Bytes({0xFC, 0x01});  // 300 - 48 in two bytes
    const std::string groups = Le32(0x312D32) + Le32(0) + Le32(19);
    const std::string directory = Bytes({0xB2, 0xDA, 0xC4, 0x01, 1,  // "1-2": its code, one byte
                                         0x91, 0xAA, 0x40, 0,         // "ABC": + 0x101511, no byte
                                         0x97, 0xAE, 0x5C, 2});       // "XYZ": + 0x171717, two bytes
    const std::string lists = Bytes({5, 0, 17});
    const std::string body = groups + directory + docList + lists;
    std::string header = std::string("TFTGP02\0", 8) + Le32(0) + Le32(310) + Le32(3) + Le32(22) + Le64(Stamp(310)) +
                         Le64(Fnv(body)) + Le32(18) + Le32(19) + Le32(13) + Le32(0);
    header += Le64(Fnv(header));
    EXPECT_EQ(TempDir::Read(Path()), header + body);

    EXPECT_EQ(Docs("XYZ", 310), (std::vector<int32_t>{0, 300}));
    EXPECT_EQ(Docs("1-2", 310), std::vector<int32_t>{15});
    EXPECT_EQ(Docs("ABC", 310), std::vector<int32_t>{-3});
    EXPECT_EQ(Docs("A.B", 310), std::vector<int32_t>{-3});
    EXPECT_EQ(Docs("ABD", 310), std::vector<int32_t>{});
}

TEST_F(TrigramPostingsTest, ListsEmptyOnlyPastSixteenDocumentsAndTheirShare) {
    // count > 16 and count x 12 > D; count x 64 > D for a trigram with a code 0x80 or above.
    struct Case {
        int m_nDocuments;
        int m_nGiving;
        const char* m_szTrigram;
        bool m_bEmpty;
    };
    const std::vector<Case> cases = {
        {16, 16, "ABC", false},   {17, 17, "ABC", true},    {204, 17, "ABC", false}, {203, 17, "ABC", true},
        {1088, 17, "\xC3\x9FX", false}, {1087, 17, "\xC3\x9FX", true}, {30, 17, "\xC3\x9FX", true},
    };
    for (const Case& c : cases) {
        std::vector<CDoc> docs;
        std::vector<int32_t> giving;
        for (int i = 0; i < c.m_nDocuments; ++i) {
            docs.push_back({2 * i, {"QQQ"}});
            if (i % (c.m_nDocuments / c.m_nGiving) == 0 && static_cast<int>(giving.size()) < c.m_nGiving) {
                docs.back().m_Trigrams.push_back(c.m_szTrigram);
                giving.push_back(2 * i);
            }
        }
        ASSERT_EQ(static_cast<int>(giving.size()), c.m_nGiving);
        const int64_t end = 2 * c.m_nDocuments;
        ASSERT_TRUE(Run(true, 0, docs, end));
        EXPECT_EQ(Docs(c.m_szTrigram, end), c.m_bEmpty ? std::vector<int32_t>{-3} : giving)
            << c.m_nDocuments << " documents, " << c.m_nGiving << " giving " << c.m_szTrigram;
    }
}

TEST_F(TrigramPostingsTest, SegmentsOfTheEarlierCodingAreReadAndContinued) {
    // A segment as earlier versions wrote it: "ABC" in the documents at 0 and 130, "1-2"
    // in the one at 0, lists of first records.
    const std::string directory = Le32(0x312D32) + Le32(0) + Le32(0x414243) + Le32(1);
    const std::string postings = Bytes({0, 0, 0x82, 0x01});
    const std::string body = directory + postings;
    std::string header = std::string("TFTGP01\0", 8) + Le32(0) + Le32(140) + Le32(2) + Le32(4) + Le64(Stamp(140)) +
                         Le64(Fnv(body));
    header += Le64(Fnv(header));
    { std::ofstream(Path(), std::ios::binary) << header + body; }
    EXPECT_EQ(Docs("ABC", 140), (std::vector<int32_t>{0, 130}));
    EXPECT_EQ(Docs("1-2", 140), std::vector<int32_t>{0});
    EXPECT_EQ(Docs("ABD", 140), std::vector<int32_t>{});
    // Its lists hold every trigram, those of codes no search term has too.
    EXPECT_EQ(Docs("A.B", 140), std::vector<int32_t>{});

    // An incremental run appends a segment of the present coding. Seventeen documents
    // give "ABC" there, so it has an empty list: the earlier segment's documents of
    // "ABC" and every document of the new one.
    std::vector<CDoc> docs;
    std::vector<int32_t> abc = {0, 130};
    for (int i = 0; i < 17; ++i) {
        docs.push_back({140 + i, {"ABC"}});
        abc.push_back(140 + i);
    }
    docs.push_back({200, {"1-2"}});
    abc.push_back(200);  // gives no "ABC", but is one of the new segment's documents
    ASSERT_TRUE(Run(false, 140, docs, 210));
    EXPECT_EQ(TempDir::Read(Path()).substr(0, header.size() + body.size()), header + body);
    EXPECT_EQ(Docs("ABC", 210), abc);
    EXPECT_EQ(Docs("1-2", 210), (std::vector<int32_t>{0, 200}));
    // "A.B" has no entry in the new segment: every document of it may hold it.
    std::vector<int32_t> all(abc.begin() + 2, abc.end());
    EXPECT_EQ(Docs("A.B", 210), all);

    // A segment of a mark this version does not know makes the file read as absent.
    std::string later = header + body;
    later[6] = '3';
    { std::ofstream(Path(), std::ios::binary) << later; }
    CTrigramPostings p;
    EXPECT_FALSE(p.Open(m_strFolder, 140, Stamp(140)));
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
        if (i % 3 == 0) d.m_Trigrams.push_back("A9\xC3");
        for (const std::string& t : d.m_Trigrams) expected[t].push_back(static_cast<int32_t>(firsts[i]));
        docs.push_back(d);
    }
    // A list long enough to run through many chunks of the writer's arena, of a trigram
    // given by one document in 13.
    for (int k = 1; k <= 4000; ++k) {
        docs.push_back({4227326 + 2 * k, {}});
        if (k % 13 == 0) {
            docs.back().m_Trigrams.push_back("LNG");
            expected["LNG"].push_back(4227326 + 2 * k);
        }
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
    std::string unknown = good;
    unknown[6] = '9';  // a mark no version wrote
    std::string overlapping = good + good;  // the second copy starts at record 0 again
    const std::vector<Case> cases = {
        {"truncated mid-segment", good.substr(0, good.size() - 3), 10},
        {"header damaged", flipped, 10},
        {"a mark not known", unknown, 10},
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
