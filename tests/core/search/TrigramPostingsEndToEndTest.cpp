// The trigram postings end to end: a Library of text files (and two loaded whole) is
// indexed by the indexer, where a short word ("xfs") shares its hash row with a
// trigram of other documents.
// Every search of a table of expressions gives the same results, counts, hit counts and
// hits with the postings and with them deleted, and reads fewer documents with them;
// incremental runs keep the file tiling the records, and a torn file is ignored and
// never continued.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/IncrementalIndex.h"
#include "core/index/IndexFolder.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/TableFile.h"
#include "core/index/Trigram.h"
#include "core/index/TrigramPostings.h"
#include "core/platform/Directory.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/IndexedLibrary.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Words of the letters a-m only, the same in every document, so that their trigrams
// fill the frequent table and none of them is "xfs" or the trigram that collides with it.
std::string Filler(int words) {
    std::string s;
    uint32_t x = 12345;
    for (int i = 0; i < words; ++i) {
        x = x * 1103515245u + 12345u;
        const int length = 4 + static_cast<int>((x >> 16) % 5);
        for (int k = 0; k < length; ++k) {
            x = x * 1103515245u + 12345u;
            s += static_cast<char>('a' + (x >> 16) % 13);
        }
        s += (i % 12 == 11) ? ".\n" : " ";
    }
    return s;
}

// A letter trigram of the letters n-z in the hash row of "XFS".
std::string CollidingTrigram() {
    const int row = HashRow('X', 'F', 'S');
    for (char a = 'N'; a <= 'Z'; ++a)
        for (char b = 'N'; b <= 'Z'; ++b)
            for (char c = 'N'; c <= 'Z'; ++c)
                if (HashRow(static_cast<unsigned char>(a), static_cast<unsigned char>(b), static_cast<unsigned char>(c)) ==
                        row &&
                    std::string{a, b, c} != "XFS")
                    return std::string{a, b, c};
    return "";
}

// The filler's first word.
std::string FillerWord() {
    const std::string s = Filler(1);
    return s.substr(0, s.find(' '));
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c | 0x20);
    return s;
}

class TrigramPostingsEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDocs = m_Dir / "docs";
        m_strOther = Lower(CollidingTrigram());
        ASSERT_EQ(m_strOther.size(), 3u);
        const std::string filler = Filler(400);
        auto doc = [&](const std::string& name, const std::string& words) {
            m_Dir.Write("docs/" + name, filler + "\n" + words + "\n" + filler);
        };
        doc("a.txt", "the xfs driver mounts here");
        doc("b.txt", "a word in the same hash row: q" + m_strOther + "q and " + m_strOther);
        doc("c.txt", "btrfs and xfs side by side");
        doc("d.txt", "XFS TODO list");
        doc("e.txt", "prefix xfsprogs tools; suffix fooxfs here");
        doc("f.txt", "the xfs volume holds btrfs snapshots");
        doc("g.txt", "only btrfs in here");
        // More than 16 documents: the filler's trigrams, in every one, keep empty lists.
        for (int i = 0; i < 10; ++i) doc("h" + std::to_string(i) + ".txt", "nothing of note " + m_strOther);
        // Documents loaded whole, cut by the rule of filtered text.
        doc("c.doc", "btrfs and xfs side by side");
        doc("b.doc", "the same hash row: q" + m_strOther + "q, made with node.js");
        m_App.m_bWordAvailable = true;

        ASSERT_NO_FATAL_FAILURE(testing::IndexNewLibrary(m_App, m_Dir, "Post", m_strDocs, {"*.TXT", "*.DOC"}));
        m_strFolder = m_Dir / "index/Post";
        // The collision is real only when neither trigram has an exact row.
        CFrequentTrigrams table;
        ASSERT_EQ(LoadTableFile(TableFilePath(m_strFolder), table), kTableLoaded);
        ASSERT_LT(table.Find('X', 'F', 'S'), 0);
        ASSERT_LT(table.Find(static_cast<unsigned char>(m_strOther[0] & ~0x20), static_cast<unsigned char>(m_strOther[1] & ~0x20),
                             static_cast<unsigned char>(m_strOther[2] & ~0x20)),
                  0);
    }

    // Everything a search shows: the result files in order with their hit counts and
    // hits, the counts of the run, and how many documents it read.
    struct CSnapshot {
        std::vector<std::string> m_Lines;
        int m_nDocumentsRead = 0;
        bool m_bPostings = false;
    };

    CSnapshot Search(const std::string& expression) {
        CSnapshot out;
        CSearchEngine engine(m_App);
        engine.SetVerifyWorkers(0);
        EXPECT_EQ(engine.Create(), 1);
        EXPECT_TRUE(engine.ParseSearchExpression(expression)) << expression;
        EXPECT_EQ(engine.Run(SearchMode::Verify), 1);
        out.m_bPostings = engine.UsesPostings();
        out.m_nDocumentsRead = engine.DocumentsRead();
        out.m_Lines.push_back("matched " + std::to_string(engine.MatchedCount()) + " excluded " +
                              std::to_string(engine.ExcludedCount()) + " raw " + std::to_string(engine.RawHitCount()));
        std::vector<std::string> paths;
        for (int i = 0; i < engine.ResultCount(); ++i) paths.push_back(engine.ResultEntry(i).m_strPath);
        for (const std::string& path : paths) {
            out.m_Lines.push_back(std::filesystem::path(path).filename().string() + " hits " +
                                  std::to_string(engine.CountFileHits(path)));
            if (engine.PrepareHits(path) < 0) continue;
            int term = 0;
            std::string hit;
            int64_t pos = 0;
            for (int n = 0; n < 20 && engine.GetNextHitInFile(term, hit, pos) == 0; ++n)
                out.m_Lines.push_back("  " + std::to_string(term) + " @" + std::to_string(pos) + " " + hit);
            engine.ReleaseDocument();
        }
        return out;
    }

    std::string PostingsPath() const { return TrigramPostingsPath(m_strFolder); }

    // Searches every expression with the postings, then without them; the file is put
    // back afterwards.
    void ExpectSameWithAndWithout(const std::vector<std::string>& expressions, bool expectFewerReads) {
        ASSERT_TRUE(PathExists(PostingsPath()));
        std::vector<CSnapshot> with;
        for (const std::string& e : expressions) {
            with.push_back(Search(e));
            EXPECT_TRUE(with.back().m_bPostings) << e;
        }
        const std::string kept = TempDir::Read(PostingsPath());
        RemoveFile(PostingsPath());
        for (size_t i = 0; i < expressions.size(); ++i) {
            const CSnapshot without = Search(expressions[i]);
            EXPECT_FALSE(without.m_bPostings);
            EXPECT_EQ(with[i].m_Lines, without.m_Lines) << expressions[i];
            EXPECT_LE(with[i].m_nDocumentsRead, without.m_nDocumentsRead) << expressions[i];
            if (expectFewerReads && expressions[i] == "FullText(\"xfs\")") {
                EXPECT_LT(with[i].m_nDocumentsRead, without.m_nDocumentsRead);
            }
        }
        std::ofstream(PostingsPath(), std::ios::binary) << kept;
    }

    const std::vector<std::string> m_Expressions = {
        "FullText(\"xfs\")",
        "FullText(\"XFS\")",  // case-sensitive
        "FullText(\"TODO\")",
        "FullText(\"xfs driver\")",
        "FullText(\"xfs*\")",
        "FullText(\"*xfs\")",
        "FullText(\"btrfs\" OR \"xfs\")",
        "FullText(\"xfs\" OR \"btrfs\")",
        "FullText(\"xfs\" OR \"nothing\" OR \"btrfs\")",
        "FullText(\"xfs\" AND \"btrfs\")",
        "FullText(\"xfs\" AND NOT \"btrfs\")",
        "FullText(NOT \"xfs\")",
        "FullText(\"xfs\" PROX[3] \"btrfs\")",
        "FullText(\"btrfs\" PROX[1] \"xfs\")",
        "FullText(\"note\")",
        "FullText(\"zzqq\")",
        "FullText(\"node.js\")",  // the filters' rule cuts "node.js" into two words
        // A word of the filler, whose trigrams narrow nothing, alone and beside "xfs".
        "FullText(\"" + FillerWord() + "\")",
        "FullText(\"" + FillerWord() + " xfs\")",
        "FullText(\"" + FillerWord() + "\" AND \"xfs\")",
        "FullText(\"xfs\" OR \"" + FillerWord() + "\")",
    };

    TempDir m_Dir;
    std::string m_strDocs, m_strFolder, m_strOther;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
};

TEST_F(TrigramPostingsEndToEndTest, SearchesShowTheSameWithAndWithoutThePostings) {
    // The rows alone pass the documents of the colliding trigram; the postings do not.
    ExpectSameWithAndWithout(m_Expressions, true);
    const CSnapshot xfs = Search("FullText(\"xfs\")");
    EXPECT_EQ(xfs.m_Lines.size() > 1 ? xfs.m_Lines[1].substr(0, 5) : "", "a.txt");
    // The .doc is cut at "." by the memory rule; the term keeps "node.js" whole.
    const CSnapshot node = Search("FullText(\"node.js\")");
    EXPECT_TRUE(std::any_of(node.m_Lines.begin(), node.m_Lines.end(),
                            [](const std::string& line) { return line.starts_with("b.doc hits "); }));
}

TEST_F(TrigramPostingsEndToEndTest, IncrementalRunsKeepThePostingsTilingTheRecords) {
    m_Dir.Write("docs/a.txt", "the xfs driver was rewritten, btrfs too");
    m_Dir.Write("docs/new.txt", "a new xfs note beside q" + m_strOther + "q");
    {
        CSilentProgress progress;
        ASSERT_GE(IncrementalIndex(m_App, progress), 0);
    }
    CSearchEngine probe(m_App);
    ASSERT_EQ(probe.Create(), 1);
    EXPECT_TRUE(probe.UsesPostings());  // the segments tile the records of the control file
    int last = 0;
    for (const CFileItem& f : probe.Files()) last = std::max(last, f.m_nLastRecord);
    CTrigramPostings postings;
    ASSERT_TRUE(postings.Open(m_strFolder, int64_t{last} + 1, TrigramItemsStamp(probe.Files())));
    EXPECT_EQ(postings.Segments().size(), 2u);  // the full run's and the incremental run's
    EXPECT_TRUE(postings.VerifyBodies());
    postings.Close();
    ExpectSameWithAndWithout(m_Expressions, true);
}

TEST_F(TrigramPostingsEndToEndTest, ATornFileIsIgnoredAndNeverContinued) {
    const std::string whole = TempDir::Read(PostingsPath());
    std::filesystem::resize_file(PostingsPath(), whole.size() - 10);
    const CSnapshot torn = Search("FullText(\"xfs\" OR \"btrfs\")");
    EXPECT_FALSE(torn.m_bPostings);
    RemoveFile(PostingsPath());
    EXPECT_EQ(Search("FullText(\"xfs\" OR \"btrfs\")").m_Lines, torn.m_Lines);

    // The next incremental run finds no whole file to continue: it leaves none, rather
    // than one that leaves out the records before it.
    { std::ofstream(PostingsPath(), std::ios::binary) << whole.substr(0, whole.size() - 10); }
    m_Dir.Write("docs/new.txt", "another xfs note");
    {
        CSilentProgress progress;
        ASSERT_GE(IncrementalIndex(m_App, progress), 0);
    }
    EXPECT_FALSE(PathExists(PostingsPath()));
    const CSnapshot after = Search("FullText(\"xfs\")");
    EXPECT_FALSE(after.m_bPostings);
    EXPECT_TRUE(std::any_of(after.m_Lines.begin(), after.m_Lines.end(),
                            [](const std::string& line) { return line.starts_with("new.txt hits "); }));

    // A full run writes it again.
    CSilentProgress progress;
    ASSERT_EQ(RunFullIndex(m_App, progress), 0);
    EXPECT_TRUE(Search("FullText(\"xfs\")").m_bPostings);
}

TEST_F(TrigramPostingsEndToEndTest, AFileThatTilesTheRecordsOfOtherTextsIsNotUsed) {
    // A program that knows nothing of the file indexes edited documents again: the
    // records come out the same, the texts do not.
    const std::string old = TempDir::Read(PostingsPath());
    m_Dir.Write("docs/g.txt", TempDir::Read(m_strDocs + "/g.txt").replace(
                                  TempDir::Read(m_strDocs + "/g.txt").find("only btrfs"), 10, "only xfs! "));
    CSilentProgress progress;
    ASSERT_EQ(RunFullIndex(m_App, progress), 0);
    { std::ofstream(PostingsPath(), std::ios::binary) << old; }
    const CSnapshot stale = Search("FullText(\"xfs\")");
    EXPECT_FALSE(stale.m_bPostings);
    EXPECT_TRUE(std::any_of(stale.m_Lines.begin(), stale.m_Lines.end(),
                            [](const std::string& line) { return line.starts_with("g.txt hits "); }));
}

}  // namespace
}  // namespace tallowfin
