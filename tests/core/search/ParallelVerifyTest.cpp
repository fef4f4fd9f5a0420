// Verification on worker threads gives what the single-threaded run gives: for a
// table of expressions over a Library of plain texts, raw word-processor files, PDFs,
// WordPerfect and office documents (some deleted after indexing, so that the user is
// asked about them), the result list, the counts, every hit, the vector file and the
// questions asked are the same byte for byte with 0, 1 and 4 workers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"
#include "SearchTestLibrary.h"
#include "WordPerfectFixture.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Runs the same searches over one index without worker threads and with several numbers of them,
// and demands equal outcomes. The fixture writes and indexes 110 files, then deletes three.
// Transcript turns a whole run into one string, so a difference in order, counts, hits or
// questions shows up as a string mismatch. One further test cancels at the first question, and the
// last one builds a library of its own, because it has to place a file across a block boundary.
const char* const kWords[] = {"falcon", "river", "stone",  "lantern", "harbour", "copper", "meadow", "signal",
                              "thunder", "velvet", "anchor", "bramble", "cinder", "dapple", "ember",  "Falcon",
                              "the",     "and",    "of",     "a",       "mill",    "orchard"};

// Words drawn at random, with sentence ends, line breaks and now and then a long line.
std::string RandomText(std::mt19937& rng, int words) {
    std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
    // Gives 0 to 19. Four of these values put a full stop, a line break, a question mark or a
    // comma with a tab after the word, the other sixteen a plain space, so phrases of neighbouring
    // words do come about and lines can grow long.
    std::uniform_int_distribution<int> mark(0, 19);
    std::string out;
    for (int i = 0; i < words; ++i) {
        out += kWords[word(rng)];
        const int m = mark(rng);
        out += m == 0 ? ". " : m == 1 ? "\n" : m == 2 ? "? " : m == 3 ? ",\t" : " ";
    }
    return out + "\n";
}

class ParallelVerifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string fixtures = std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/";
        // A fixed seed gives the same texts on each run. The distributions may draw other values
        // with another standard library, so an exact hit count written into a test would not carry
        // over.
        std::mt19937 rng(20261215);
        std::uniform_int_distribution<int> length(5, 900);
        for (int i = 0; i < 80; ++i) m_Dir.Write("docs/t" + std::to_string(i) + ".txt", RandomText(rng, length(rng)));
        for (int i = 0; i < 6; ++i) m_Dir.Write("docs/w" + std::to_string(i) + ".doc", RandomText(rng, length(rng)));
        // Three copies each of eight documents, 24 files beside the 86 plain texts.
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            for (const char* pdf : {"two-pages", "long", "title-literal"})
                m_Dir.Write("docs/" + std::string(pdf) + n + ".pdf", TempDir::Read(fixtures + pdf + ".pdf"));
            m_Dir.Write("docs/memo" + n + ".wpd", testing::MakeMemo());
            for (const char* office : {"harbour.odt", "harbour.docx", "inventory.xlsx", "voyage.pptx"})
                m_Dir.Write("docs/" + n + office, TempDir::Read(fixtures + "office/" + office));
        }
        m_App.m_bWordAvailable = true;  // .doc files are loaded whole
        m_App.m_strLocalCFGLocation = m_Dir / "tallowfin.cfg";
        m_App.m_strLocalIndexRoot = m_Dir / "index";
        m_App.m_pLibraries.push_back(testing::MakeTestLibrary(
            "Mixed", m_Dir / "docs", {"*.TXT", "*.DOC", "*.PDF", "*.WPD", "*.ODT", "*.DOCX", "*.XLSX", "*.PPTX"}));
        m_App.m_pCurLibrary = m_App.m_pLibraries.back().get();
        ASSERT_TRUE(m_App.SaveAllLibraries());
        m_App.SelectCurrentLibrary("Mixed");
        {
            CSilentProgress progress;
            CLibraryIndexer pre(m_App, progress);
            ASSERT_EQ(pre.PreprocessLibrary(), 0);
        }
        CSilentProgress progress;
        ASSERT_EQ(RunFullIndex(m_App, progress), 0);
        // Indexing must not have asked anything, so that a question seen later can only come from
        // a search.
        ASSERT_TRUE(m_Prompt.Messages().empty());
        // Gone since the index: the search asks about the first two and skips the PDF.
        for (const char* gone : {"docs/t7.txt", "docs/w2.doc", "docs/long1.pdf"})
            ASSERT_EQ(std::remove((m_Dir / gone).c_str()), 0);
    }

    // Everything a verify run leaves that a user or a file could see.
    std::string Transcript(const std::string& expression, int workers, int verifiedHere = 0) {
        // Starts from an empty prompt, or the questions of an earlier run would end up in this
        // transcript. The fifty OK answers are a supply for the questions about deleted files, so
        // that the run goes on after each.
        m_Prompt.Clear();
        for (int i = 0; i < 50; ++i) m_Prompt.Answer(IDOK);
        std::string out;
        {
            // The engine lives in the inner scope and is gone before the questions are read, so
            // one asked as late as its destruction would still be listed.
            CSearchEngine engine(m_App);
            engine.SetVerifyWorkers(workers, verifiedHere);
            EXPECT_EQ(engine.Create(), 1);
            EXPECT_TRUE(engine.ParseSearchExpression(expression));
            const int rc = engine.Run(SearchMode::Verify);
            // The return code is recorded and not checked, so a run that fails must fail in the
            // same way with workers. The counters are taken here, before the loop below opens
            // documents for their hits. They include the documents read, cached and filtered, so
            // the workers' reading has to be accounted for as in the run alone.
            out += "rc " + std::to_string(rc) + " matched " + std::to_string(engine.MatchedCount()) + " excluded " +
                   std::to_string(engine.ExcludedCount()) + " raw " + std::to_string(engine.RawHitCount()) +
                   " read " + std::to_string(engine.DocumentsRead()) + " cached " +
                   std::to_string(engine.Document().CachedTexts()) + " filtered " +
                   std::to_string(engine.Document().FilteredTexts()) + "\n";
            out += "vector file " + TempDir::Read(engine.VectorFilePath()) + "\n";
            for (int i = 0; i < engine.ResultCount(); ++i) {
                const std::string path = engine.ResultEntry(i).m_strPath;
                // The count kept with the result must agree with the one worked out from the path,
                // in addition to being equal between runs.
                EXPECT_EQ(engine.ResultHitCount(i), engine.CountFileHits(path)) << path;
                out += path + " hits " + std::to_string(engine.CountFileHits(path)) + "\n";
                // A document that cannot be prepared is left out before ReleaseDocument, which is
                // called only after a successful PrepareHits. Its path and count are already in
                // the transcript.
                if (engine.PrepareHits(path) < 0) continue;
                int term = 0;
                std::string hit;
                int64_t pos = 0;
                // term and pos carry the place from one call to the next, so they are set once per
                // document. At most 20 hits are listed, which keeps the transcript short for
                // common words such as "the".
                for (int n = 0; n < 20 && engine.GetNextHitInFile(term, hit, pos) == 0; ++n)
                    out += "  " + std::to_string(term) + " " + std::to_string(pos) + " " + hit + "\n";
                engine.ReleaseDocument();
            }
        }
        for (const std::string& text : m_Prompt.Texts()) out += "asked: " + text + "\n";
        return out;
    }

    TempDir m_Dir;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
};

TEST_F(ParallelVerifyTest, EveryExpressionGivesTheSameWithAnyNumberOfWorkers) {
    const char* const expressions[] = {
        "FullText(\"falcon\")",
        "FullText(\"Falcon\")",
        "FullText(\"fal*\")",
        "FullText(\"*der\")",
        "FullText(\"c?pper\")",
        "FullText(\"falcon river\")",
        "FullText(\"of the meadow\")",
        "FullText(\"the\")",
        "FullText(\"falcon\" AND \"ember\")",
        "FullText(\"falcon\" OR \"zeppelin\" OR \"marmalade\")",
        "FullText(\"the\" NOT \"falcon\")",
        "FullText(NOT \"river\")",
        "FullText(\"stone\" PROX[3] \"anchor\")",
        "FullText(\"lantern\" PROX[0] \"lantern\")",
        "FullText(\"amber lantern\")",
        "FullText(\"xylophone\" OR \"obsidian\")",
        "FullText(\"closing line\")",
        "FullText(\"the\"), Document(Name=\".pdf\")",
        "Document(Size => 2000)",
    };
    size_t found = 0, asked = 0;
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        // The run with 0 workers is the reference for the four that follow, which makes five runs
        // for each of the 19 expressions.
        const std::string alone = Transcript(expression, 0);
        EXPECT_EQ(Transcript(expression, 1), alone);
        EXPECT_EQ(Transcript(expression, 4), alone);
        EXPECT_EQ(Transcript(expression, 2, 3), alone);     // workers join after three candidates
        EXPECT_EQ(Transcript(expression, 2, 1000), alone);  // or at the first filtered document
        // Adds 1 when the transcript has a line indented by two spaces, the form Transcript gives
        // to hits. A change of that layout has to be made here too.
        found += alone.find("\n  ") != std::string::npos;
        asked += alone.find("asked: ") != std::string::npos;
    }
    // The table reaches hits and unreadable documents.
    EXPECT_GE(found, 12u);
    // Without these lower bounds the comparisons would also pass if all the transcripts were
    // equally empty. Not each expression needs a hit: kWords has neither "xylophone" nor
    // "obsidian".
    EXPECT_GE(asked, 3u);
}

TEST_F(ParallelVerifyTest, CancelAtAnUnreadableDocumentEndsTheRunAsAlone) {
    for (int workers : {0, 3}) {
        m_Prompt.Clear();
        // One answer is enough, since the run must stop at the first question.
        m_Prompt.Answer(IDCANCEL);
        CSearchEngine engine(m_App);
        engine.SetVerifyWorkers(workers, 0);
        ASSERT_EQ(engine.Create(), 1);
        ASSERT_TRUE(engine.ParseSearchExpression("FullText(\"the\")"));
        EXPECT_EQ(engine.Run(SearchMode::Verify), -1) << workers;
        // Workers may be busy with later documents when the cancel comes, but no second question,
        // such as one about w2.doc, may follow. The check is fatal because the next line reads the
        // first text.
        ASSERT_EQ(m_Prompt.Texts().size(), 1u) << workers;
        EXPECT_NE(m_Prompt.Texts()[0].find("t7.txt"), std::string::npos) << workers;
    }
}

// Files in two blocks and one running from the first into the second: the jobs of a
// block are taken back before the run moves on, and the spanning file is judged alone.
TEST(ParallelVerifyBlocks, FilesOfTwoBlocksGiveTheSameWithWorkers) {
    using tallowfin::testing::CSearchTestLibrary;
    CSearchTestLibrary lib;
    std::mt19937 rng(7);
    for (int i = 0; i < 12; ++i) lib.Add("a" + std::to_string(i) + ".txt", RandomText(rng, 200));
    std::string spanning = RandomText(rng, 100);
    // The file starts two records before the end of the first block, so the rest of its text falls
    // into the second. The place is set before Build. The known words at the end stand side by
    // side, which lets both "falcon" and PROX[1] match whatever the random part holds.
    lib.Add("span.txt", spanning + std::string(300, ' ') + "falcon anchor\n").m_nFirstRecord = kRecordsPerBlock - 2;
    for (int i = 0; i < 12; ++i) lib.Add("b" + std::to_string(i) + ".txt", RandomText(rng, 200));
    lib.Build();
    // Shows that the layout took effect; with a single block the comparison below would prove
    // nothing about moving from one to the next.
    ASSERT_TRUE(PathExists(BlockFilePath(lib.IndexFolder(), 1)));
    for (const char* expression : {"FullText(\"falcon\")", "FullText(\"falcon\" PROX[1] \"anchor\")",
                                   "FullText(\"anchor\" NOT \"ember\")"}) {
        std::string seen[2];
        for (int run = 0; run < 2; ++run) {
            auto engine = lib.Engine();
            // Run 0 works alone and run 1 with three workers from the first candidate on. Each
            // gets a new engine, and both the names in result order and the bytes of the vector
            // file go into the comparison.
            engine->SetVerifyWorkers(run == 0 ? 0 : 3, 0);
            std::vector<std::string> names = lib.Search(*engine, expression);
            for (const std::string& name : names) seen[run] += name + " ";
            seen[run] += TempDir::Read(engine->VectorFilePath());
        }
        EXPECT_EQ(seen[1], seen[0]) << expression;
        // The random part of span.txt may contain "ember", and then NOT rightly drops the file.
        // Only the other two expressions are certain to find it.
        if (std::string(expression).find("NOT") == std::string::npos) {
            EXPECT_NE(seen[0].find("span.txt"), std::string::npos) << expression;
        }
    }
}

}  // namespace
}  // namespace tallowfin
