// The filters end to end: a Library of PDF and WordPerfect documents is preprocessed
// and indexed by the indexer, then searched; each document's words are found, and
// the hit strings show the text the filter made of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/ControlFile.h"
#include "core/index/IncrementalIndex.h"
#include "core/index/TextCache.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/PdfFilter.h"
#include "core/index/RefusedDocuments.h"
#include "core/index/WordPerfectFilter.h"
#include "core/platform/Directory.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"
#include "WordPerfectFixture.h"

namespace tallowfin {
namespace {

using testing::MakeMemo;
using testing::TempDir;

std::string Fixture(const std::string& name) { return std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/" + name; }

class FiltersEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDocs = m_Dir / "docs";
        for (const char* name : {"two-pages.pdf", "title-literal.pdf", "title-hex.pdf", "long.pdf", "encrypted.pdf",
                                 "nocopy.pdf", "damaged.pdf", "no-text.pdf"}) {
            m_Dir.Write(std::string("docs/") + name, TempDir::Read(Fixture(name)));
        }
        m_Dir.Write("docs/memo.wpd", MakeMemo());
        m_Dir.Write("docs/notes.wpd", "Plain text notes about the walnut harvest.\n");
        // The signature, but product type 2: not a WordPerfect document.
        m_Dir.Write("docs/graphic.wpd", std::string("\xFFWPC\x10\0\0\0\x02\0\0\0", 12) + "walnut junk");

        m_App.m_strLocalCFGLocation = m_Dir / "tallowfin.cfg";
        m_App.m_strLocalIndexRoot = m_Dir / "index";
        m_App.m_pLibraries.push_back(testing::MakeTestLibrary("Filters", m_strDocs, {"*.PDF", "*.WPD"}));
        m_App.m_pCurLibrary = m_App.m_pLibraries.back().get();
        ASSERT_TRUE(m_App.SaveAllLibraries());
        m_App.SelectCurrentLibrary("Filters");
        ASSERT_NE(m_App.m_pCurLibrary, nullptr);

        // The documents the filters refuse ask nothing: they are listed.
        {
            CSilentProgress progress;  // each run has its own progress dialog
            CLibraryIndexer pre(m_App, progress);
            ASSERT_EQ(pre.PreprocessLibrary(), 0);
        }
        m_Prompt.Clear();
        CSilentProgress progress;
        ASSERT_EQ(RunFullIndex(m_App, progress), 0);
        m_IndexMessages = m_Prompt.Texts();
        EXPECT_TRUE(m_Prompt.Unexpected().empty());
        m_Prompt.Clear();
    }

    // One search at a time: the engine of the last search is closed first.
    CSearchEngine& Search(const std::string& expression) {
        m_pEngine.reset();
        m_pEngine = std::make_unique<CSearchEngine>(m_App);
        CSearchEngine* engine = m_pEngine.get();
        EXPECT_EQ(engine->Create(), 1);
        EXPECT_TRUE(engine->ParseSearchExpression(expression));
        EXPECT_EQ(engine->Run(SearchMode::Verify), 1);
        return *engine;
    }

    // The file names a search finds.
    std::vector<std::string> Found(CSearchEngine& engine) {
        std::vector<std::string> names;
        for (int i = 0; i < engine.ResultCount(); ++i)
            names.push_back(std::filesystem::path(engine.ResultEntry(i).m_strPath).filename().string());
        return names;
    }

    // The hit strings of one result file.
    std::vector<std::string> Hits(CSearchEngine& engine, const std::string& name) {
        std::vector<std::string> hits;
        const std::string path = m_strDocs + "/" + name;
        EXPECT_GE(engine.PrepareHits(path), 0);
        int term = 0;
        std::string hit;
        int64_t pos = 0;
        while (engine.GetNextHitInFile(term, hit, pos) == 0 && hits.size() < 10) hits.push_back(hit);
        engine.ReleaseDocument();
        return hits;
    }

    TempDir m_Dir;
    std::string m_strDocs;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
    std::vector<std::string> m_IndexMessages;
    std::unique_ptr<CSearchEngine> m_pEngine;
};

TEST_F(FiltersEndToEndTest, RefusedPdfsAndWordPerfectFilesAreListedAndFoundByName) {
    // No question per document: each refused one is indexed by its name, with its reason.
    EXPECT_TRUE(m_IndexMessages.empty());
    std::vector<std::pair<std::string, std::string>> refused;
    for (const CRefusedDocument& d : ReadRefusedDocuments(m_Dir / "index/Filters"))
        refused.emplace_back(std::filesystem::path(d.m_strPath).filename().string(), d.m_strReason);
    EXPECT_EQ(refused, (std::vector<std::pair<std::string, std::string>>{
                           {"damaged.pdf", "PDF file was damaged and couldn't be repaired."},
                           {"encrypted.pdf", "PDF file was encrypted and password was incorrect or not supplied."},
                           {"no-text.pdf", kPdfNoTextReason},
                           {"nocopy.pdf", kPdfNoCopyReason},
                           {"graphic.wpd", kNotWordPerfectReason},
                       }));
    for (const char* name : {"encrypted", "no-text", "graphic"}) {
        EXPECT_EQ(Found(Search(std::string("Document(Name=\"") + name + "\")")),
                  std::vector<std::string>{std::string(name) + (name[0] == 'g' ? ".wpd" : ".pdf")});
    }
    // The refused one's junk is not text: only the plain-text .wpd holds walnut.
    EXPECT_EQ(Found(Search("FullText(\"walnut\")")), std::vector<std::string>{"notes.wpd"});
}

TEST_F(FiltersEndToEndTest, PdfTextIsFoundAndShownInHits) {
    // The encrypted and copy-protected copies hold the same words but are refused.
    CSearchEngine* engine = &Search("FullText(\"zeppelin\")");
    EXPECT_EQ(Found(*engine), std::vector<std::string>{"two-pages.pdf"});
    EXPECT_EQ(Hits(*engine, "two-pages.pdf"),
              std::vector<std::string>{"Zeppelin airship balloon on the second page."});

    engine = &Search("FullText(\"xylophone\")");
    EXPECT_EQ(Found(*engine), std::vector<std::string>{"long.pdf"});
    EXPECT_EQ(Hits(*engine, "long.pdf"), std::vector<std::string>{"The xylophone player waited for the cue."});

    engine = &Search("FullText(\"obsidian\")");
    EXPECT_EQ(Found(*engine), std::vector<std::string>{"title-literal.pdf"});
    EXPECT_EQ(Hits(*engine, "title-literal.pdf"), std::vector<std::string>{"Obsidian report text."});
    EXPECT_EQ(engine->PdfTitle(m_strDocs + "/title-literal.pdf"), "Annual Report");

    engine = &Search("FullText(\"pumice\")");
    EXPECT_EQ(Found(*engine), std::vector<std::string>{"title-hex.pdf"});
    EXPECT_EQ(Hits(*engine, "title-hex.pdf"), std::vector<std::string>{"Pumice curriculum vitae text."});
    EXPECT_EQ(engine->PdfTitle(m_strDocs + "/title-hex.pdf"), "R\xC3\xA9sum\xC3\xA9 2001");
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(FiltersEndToEndTest, WordPerfectTextIsFoundAndShownInHits) {
    // The sub-document's text stands at its reference, inside the main sentence.
    CSearchEngine* engine = &Search("FullText(\"marmalade\")");
    EXPECT_EQ(Found(*engine), std::vector<std::string>{"memo.wpd"});
    EXPECT_EQ(Hits(*engine, "memo.wpd"),
              std::vector<std::string>{"The cherryFootnote about the marmalade recipe. orchard."});

    engine = &Search("FullText(\"tangerine\")");
    EXPECT_EQ(Found(*engine), std::vector<std::string>{"memo.wpd"});
    EXPECT_EQ(Hits(*engine, "memo.wpd"), std::vector<std::string>{"Tangerine grove."});

    // Blanks written as 0x80 separate words; the text is found record by record.
    engine = &Search("FullText(\"closing line 11\")");
    EXPECT_EQ(Found(*engine), std::vector<std::string>{"memo.wpd"});
    EXPECT_EQ(Hits(*engine, "memo.wpd"), std::vector<std::string>{"Closing line 11 with more words."});

    // A .wpd file without the signature is indexed as plain text.
    engine = &Search("FullText(\"walnut\")");
    EXPECT_EQ(Found(*engine), std::vector<std::string>{"notes.wpd"});
    EXPECT_EQ(Hits(*engine, "notes.wpd"), std::vector<std::string>{"Plain text notes about the walnut harvest."});
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

class TextCacheEndToEndTest : public FiltersEndToEndTest {
protected:
    // The files found and the hits of each for every expression, in one text; counts
    // the texts the searches took from the cache and from the filters.
    std::string Shown(int& cached, int& filtered) {
        std::string out;
        cached = filtered = 0;
        for (const char* expr : {"FullText(\"zeppelin\")", "FullText(\"xylophone\" OR \"marmalade\")",
                                 "FullText(\"the\")", "FullText(\"closing\" PROX[2] \"line\")",
                                 "FullText(\"orchard\" NOT \"quarterly\")"}) {
            CSearchEngine& engine = Search(expr);
            out += std::string(expr) + "\n";
            for (const std::string& name : Found(engine)) {
                out += "  " + name + "\n";
                for (const std::string& hit : Hits(engine, name)) out += "    " + hit + "\n";
            }
            cached += engine.Document().CachedTexts();
            filtered += engine.Document().FilteredTexts();
        }
        return out;
    }
};

TEST_F(TextCacheEndToEndTest, SearchesShowTheSameWithAndWithoutTheCache) {
    CTextCache cache;
    ASSERT_TRUE(cache.Open(m_Dir / "index/Filters"));
    EXPECT_EQ(cache.Count(), 5);  // four PDFs and the WordPerfect memo; not the refused ones
    int cached = 0, filtered = 0;
    const std::string withCache = Shown(cached, filtered);
    EXPECT_GT(cached, 0);
    EXPECT_EQ(filtered, 0);
    EXPECT_NE(withCache.find("marmalade"), std::string::npos);

    // A document changed since the index is filtered again; the others still come
    // from the cache, and nothing shown changes while its size and time are back.
    const std::string memo = m_strDocs + "/memo.wpd";
    const FileTime stored = StatPath(memo).modified;
    std::filesystem::last_write_time(memo, std::filesystem::last_write_time(memo) + std::chrono::seconds(5));
    ASSERT_NE(StatPath(memo).modified, stored);
    EXPECT_EQ(Shown(cached, filtered), withCache);
    EXPECT_GT(filtered, 0);
    EXPECT_GT(cached, 0);

    // An index without the cache (an older one) runs the filters and shows the same.
    DeleteTextCache(m_Dir / "index/Filters");
    EXPECT_EQ(Shown(cached, filtered), withCache);
    EXPECT_EQ(cached, 0);
    EXPECT_GT(filtered, 0);
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(TextCacheEndToEndTest, IncrementalRunsKeepTheCacheOfTheItemsThatStay) {
    const std::string folder = m_Dir / "index/Filters";
    CTextCache before;
    ASSERT_TRUE(before.Open(folder));
    const std::vector<CTextCacheEntry> old = before.Entries();
    before = CTextCache();

    m_Dir.Write("docs/long-copy.pdf", TempDir::Read(Fixture("long.pdf")));
    for (int i = 0; i < 3; ++i) m_Prompt.Answer(IDOK);  // the refused PDFs again
    CSilentProgress progress;
    ASSERT_GE(IncrementalIndex(m_App, progress), 0);  // 2: the reorganisation question, declined
    m_Prompt.Clear();

    CTextCache after;
    ASSERT_TRUE(after.Open(folder));
    ASSERT_EQ(after.Count(), static_cast<int>(old.size()) + 1);
    for (size_t i = 0; i < old.size(); ++i) EXPECT_EQ(after.Entries()[i].m_Key, old[i].m_Key);
    after = CTextCache();

    CSearchEngine& engine = Search("FullText(\"xylophone\")");
    EXPECT_EQ(Found(engine), (std::vector<std::string>{"long.pdf", "long-copy.pdf"}));
    EXPECT_EQ(Hits(engine, "long-copy.pdf"), std::vector<std::string>{"The xylophone player waited for the cue."});
    EXPECT_EQ(engine.Document().FilteredTexts(), 0);
    EXPECT_EQ(engine.Document().CachedTexts(), 3);  // two files verified, one prepared for hits
}

// The files of the index folder; the text cache as its texts in file-number order
// (its generation number differs from run to run).
std::map<std::string, std::string> IndexSnapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name != "tfindex.txd" && name != "tfindex.txi") files[name] = TempDir::Read(e.path().string());
    }
    CTextCache cache;
    EXPECT_TRUE(cache.Open(folder));
    for (const CTextCacheEntry& entry : cache.Entries()) {
        std::string text;
        EXPECT_TRUE(cache.LoadEntry(entry, text));
        files["cache " + std::to_string(entry.m_Key.m_nFileNumber)] = text;
    }
    return files;
}

TEST_F(FiltersEndToEndTest, ExtractionAheadOnWorkerThreadsWritesTheSameIndex) {
    for (int i = 0; i < 6; ++i) m_Dir.Write("docs/copy" + std::to_string(i) + ".pdf", TempDir::Read(Fixture("long.pdf")));
    std::map<std::string, std::string> byWorkers[2];
    std::vector<std::string> messages[2];
    for (int run = 0; run < 2; ++run) {
        CSilentProgress progress;
        ASSERT_GE(RunFullIndex(m_App, progress, run == 0 ? 0 : 3), 0);  // 2: reorganisation declined
        messages[run] = m_Prompt.Texts();
        m_Prompt.Clear();
        byWorkers[run] = IndexSnapshot(m_Dir / "index/Filters");
    }
    EXPECT_TRUE(messages[0].empty());  // the refused PDFs are listed, not asked about
    EXPECT_TRUE(messages[1].empty());
    EXPECT_GT(byWorkers[0].size(), 10u);
    EXPECT_TRUE(byWorkers[1] == byWorkers[0]);
}

// A document the indexer dropped never got records, yet its item names records 0..0:
// excluding it must not clear the candidate bits of the document that owns record 0.
TEST(DroppedDocumentBesideTheFirstRecord, TheFirstRecordKeepsItsHits) {
    const std::string office = std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/office/";
    const std::string docx = TempDir::Read(office + "harbour.docx");
    struct Case {
        const char* first;  // the document indexed at record 0
        std::string bytes;
        const char* dropped;
        std::string droppedBytes;
        const char* term;
        const char* hit;
    } cases[] = {
        // zz.wpd goes away once the first document is indexed: it cannot be read and
        // is dropped with OK.
        {"a.txt", "Alpha quasar here.\n", "zz.wpd", "vanishes", "quasar", "Alpha quasar here."},
        {"two-pages.pdf", TempDir::Read(Fixture("two-pages.pdf")), "zz.wpd", "vanishes", "quartzite",
         "Quartzite basalt granite on the first page."},
        {"memo.wpd", MakeMemo(), "zz.wpd", "vanishes", "quarterly", "Line 0 of the quarterly memo text."},
        {"harbour.odt", TempDir::Read(office + "harbour.odt"), "truncated.docx", docx.substr(0, docx.size() - 100),
         "amber lantern", "The amber lantern swung over the quay while the tide came in."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        TempDir dir;
        CScriptedPrompt prompt;
        CTallowfinApp app{prompt};
        dir.Write(std::string("docs/") + c.first, c.bytes);
        dir.Write(std::string("docs/") + c.dropped, c.droppedBytes);
        app.m_strLocalCFGLocation = dir / "tallowfin.cfg";
        app.m_strLocalIndexRoot = dir / "index";
        app.m_pLibraries.push_back(
            testing::MakeTestLibrary("Dropped", dir / "docs", {"*.TXT", "*.PDF", "*.WPD", "*.ODT", "*.DOCX"}));
        app.m_pCurLibrary = app.m_pLibraries.back().get();
        ASSERT_TRUE(app.SaveAllLibraries());
        app.SelectCurrentLibrary("Dropped");
        for (int i = 0; i < 4; ++i) prompt.Answer(IDOK);
        {
            CSilentProgress progress;
            CLibraryIndexer pre(app, progress);
            ASSERT_EQ(pre.PreprocessLibrary(), 0);
        }
        for (int i = 0; i < 4; ++i) prompt.Answer(IDOK);
        struct CRemoveAfterFirst : CSilentProgress {
            std::string m_strPath;
            void SetDone(int documents, int64_t bytes) override {
                CSilentProgress::SetDone(documents, bytes);
                if (documents == 1 && std::filesystem::exists(m_strPath)) std::filesystem::remove(m_strPath);
            }
        } progress;
        progress.m_strPath = dir / "docs/zz.wpd";
        ASSERT_GE(RunFullIndex(app, progress), 0);  // 2: the reorganisation question declined

        CSearchEngine engine(app);
        ASSERT_EQ(engine.Create(), 1);
        ASSERT_TRUE(engine.ParseSearchExpression(std::string("FullText(\"") + c.term + "\")"));
        ASSERT_EQ(engine.Run(SearchMode::Verify), 1);
        ASSERT_EQ(engine.ResultCount(), 1);
        const std::string path = engine.ResultEntry(0).m_strPath;
        EXPECT_EQ(path, dir / (std::string("docs/") + c.first));
        ASSERT_GE(engine.FindFileItemOfPath(path), 0);
        EXPECT_EQ(engine.CurrentFileItem().m_nFirstRecord, 0);
        // The dropped document's item stays, voided (a refused office document's stays
        // as one indexed by name).
        EXPECT_EQ(engine.Files().size(), 2u);
        EXPECT_GE(engine.CountFileHits(path), 1);
        EXPECT_EQ(engine.RawHitCount(), engine.CountFileHits(path));
        ASSERT_EQ(engine.PrepareHits(path), 0);
        int term = -1;
        std::string hit;
        int64_t pos = -1;
        ASSERT_EQ(engine.GetNextHitInFile(term, hit, pos), 0);
        EXPECT_EQ(hit, c.hit);
        engine.ReleaseDocument();
    }
}

}  // namespace
}  // namespace tallowfin
