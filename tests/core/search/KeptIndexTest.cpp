// The kept index: a small index folder written by an earlier build (tests/fixtures/
// kept-index, how it was made in its README) that every later build must still read.
// A change of any format of the index folder that leaves such an index unreadable, or
// makes it answer differently, fails here; a deliberate format change adds a line to
// the format history in IndexFormat.h and a kept index of its own beside this one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "SearchTestLibrary.h"
#include "core/index/IncrementalIndex.h"
#include "core/index/RefusedDocuments.h"
#include "core/index/TextCache.h"
#include "core/index/TrigramPostings.h"
#include "core/platform/Time.h"

namespace tallowfin {
namespace {

using testing::CSearchTestLibrary;
namespace fs = std::filesystem;

const std::string kFixture = std::string(TALLOWFIN_TEST_DATA) + "/fixtures/kept-index";
// The documents folder the kept index was written over (its folder records hold it).
const std::string kWrittenOver =
    "/tallowfin-kept-index/documents-of-the-kept-index-the-test-puts-its-own-temporary-folder-in-place-of";

class KeptIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The documents go to a folder of the same length as the one the index was
        // written over, so that its folder records can take the new path in place.
        const std::string base = m_Lib.m_Dir / "d";
        ASSERT_LT(base.size() + 1, kWrittenOver.size()) << "the temp folder's path is too long for the kept index";
        m_strDocs = base + "/" + std::string(kWrittenOver.size() - base.size() - 1, 'x');
        fs::create_directories(m_strDocs);
        fs::copy(kFixture + "/documents", m_strDocs, fs::copy_options::recursive);
        fs::create_directories(m_Lib.IndexFolder());
        fs::copy(kFixture + "/index", m_Lib.IndexFolder());
        for (const auto& entry : fs::directory_iterator(m_Lib.IndexFolder()))
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write);

        std::string control = testing::TempDir::Read(ControlFilePath(m_Lib.IndexFolder()));
        for (size_t at = control.find(kWrittenOver); at != std::string::npos; at = control.find(kWrittenOver, at))
            control.replace(at, kWrittenOver.size(), m_strDocs);
        {
            std::ofstream out(ControlFilePath(m_Lib.IndexFolder()), std::ios::binary | std::ios::trunc);
            out << control;
        }
        // A checkout gives the documents new times; give them back the ones the index
        // recorded, so that an incremental run sees them unchanged.
        CControlFileData data;
        ASSERT_EQ(ReadKept(data), 0);
        for (const CFileItem& item : data.m_Items) {
            const std::string path = data.m_Folders[static_cast<size_t>(item.m_nFolder)] + "/" + item.m_strName;
            const timespec times[2] = {TimespecFromFileTime(item.m_ftModified), TimespecFromFileTime(item.m_ftModified)};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
        }

        CLibrary& lib = *m_Lib.m_App.m_pCurLibrary;
        m_Lib.m_App.m_strLocalCFGLocation = m_Lib.m_Dir / "tallowfin.cfg";
        lib.m_strOwner = "o";
        lib.m_strDateCreated = "01/04/2027";
        lib.m_strIndexUpdate = "M";
        lib.m_strRefineType = "N";
        lib.m_strReorgPercent = "99";
        CLibraryFolder folder;
        folder.m_strPath = m_strDocs;
        folder.m_bSubDirs = true;
        for (const char* e : {"*.TXT", "*.HTML", "*.BIN"}) folder.m_Extensions.push_back({e});
        lib.m_Folders = {folder};
    }

    int ReadKept(CControlFileData& data) {
        CFile file;
        if (!file.Open(ControlFilePath(m_Lib.IndexFolder()), OpenMode::Read, Share::Shared)) return -2;
        return ReadControlFile(file, data);
    }

    // The result list of each expression, by file name in result order.
    void ExpectResults(const std::vector<std::pair<std::string, std::vector<std::string>>>& cases) {
        auto engine = m_Lib.Engine();
        for (const auto& [expression, expected] : cases) {
            SCOPED_TRACE(expression);
            EXPECT_EQ(m_Lib.Search(*engine, expression), expected);
        }
        // Folding mark 2 folds no accents, which the engine says once (KeptAccentIndexTest).
        const std::vector<std::string>& texts = m_Lib.m_Prompt.Texts();
        EXPECT_LE(texts.size(), 1u);
        for (const std::string& t : texts)
            EXPECT_NE(t.find("Re-index this Library to find them with or without accents."), std::string::npos) << t;
    }

    CSearchTestLibrary m_Lib;
    std::string m_strDocs;
};

// What the kept control file holds, field by field, and the files beside it.
TEST_F(KeptIndexTest, ItsFilesReadAsTheyWereWritten) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_Lib.IndexFolder())) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"tfindex.ctl", "tfindex.tbl", "tfindex00.tdx", "tfindex.tgp", "tfindex.txd",
                                            "tfindex.txi", "tfindex.ref"}));

    CControlFileData data;
    ASSERT_EQ(ReadKept(data), 0);
    EXPECT_EQ(data.m_Counters, (CControlCounters{6, 0, 0, 9, 2}));
    EXPECT_EQ(data.m_nFolding, kFoldingUnicode);
    EXPECT_EQ(data.m_Folders, (std::vector<std::string>{m_strDocs, m_strDocs + "/letters"}));
    struct Item {
        const char* name;
        char status, type;
        int folder, first, last;
        uint32_t size;
    };
    const Item expected[] = {
        {"empty.txt", kStatusIndexed, kTypeNameOnly, 0, 0, 0, 0},
        {"notes.txt", kStatusIndexed, kTypeText, 0, 1, 5, 1161},
        {"sample.bin", kStatusIndexed, kTypeNameOnly, 0, 6, 6, 286},
        {"harbour.txt", kStatusIndexed, kTypeText, 1, 7, 7, 131},
        {"orchard.txt", kStatusIndexed, kTypeText, 1, 8, 8, 147},
        {"page.html", kStatusIndexed, kTypeHtml, 0, 9, 9, 241},
    };
    ASSERT_EQ(data.m_Items.size(), std::size(expected));
    for (size_t i = 0; i < data.m_Items.size(); ++i) {
        const CFileItem& got = data.m_Items[i];
        const Item& want = expected[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.m_strName, want.name);
        EXPECT_EQ(got.m_cStatus, want.status);
        EXPECT_EQ(got.m_cType, want.type);
        EXPECT_EQ(got.m_nFolder, want.folder);
        EXPECT_EQ(got.m_nFirstRecord, want.first);
        EXPECT_EQ(got.m_nLastRecord, want.last);
        EXPECT_EQ(got.m_nSize, want.size);
    }
    EXPECT_EQ(FindFileItem(data.m_Items, data.m_NameRows, "orchard.txt", 1), 4);

    CFrequentTrigrams table;
    EXPECT_EQ(LoadTableFile(TableFilePath(m_Lib.IndexFolder()), table), kTableLoaded);
    EXPECT_EQ(ReadRefusedList(m_Lib.IndexFolder()),
              (std::vector<CRefusal>{{2, kBinaryFileReason}}));
    CTextCache cache;
    ASSERT_TRUE(cache.Open(m_Lib.IndexFolder()));
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Entries()[0].m_Key.m_nFileNumber, 5);
    CTrigramPostings postings;
    EXPECT_TRUE(postings.Open(m_Lib.IndexFolder(), data.m_Counters.m_nLastRec + 1, TrigramItemsStamp(data.m_Items)));
    EXPECT_TRUE(postings.VerifyBodies());
    EXPECT_EQ(CheckControlFile(m_Lib.m_App, IndexLocation::Local, "Lib"), kControlValid);
    EXPECT_EQ(CheckIndexFiles(m_Lib.m_App, IndexLocation::Local, "Lib"), 0);
}

// The searches the kept index answered when it was written: words, a phrase, a
// wildcard, the three operators and the document items, over plain text, a filtered
// document (HTML) and documents indexed by name only.
const std::vector<std::pair<std::string, std::vector<std::string>>> kKeptAnswers = {
    {"FullText(\"ships\")", {"harbour.txt", "page.html"}},
    {"FullText(\"seven\")", {"harbour.txt", "orchard.txt"}},
    {"FullText(\"harbour\" AND \"pilot\")", {"notes.txt", "harbour.txt"}},
    {"FullText(\"pilot boat\")", {"notes.txt", "harbour.txt"}},
    {"FullText(\"sand*\")", {"notes.txt"}},
    {"FullText(\"seven\" NOT \"cider\")", {"harbour.txt"}},
    {"FullText(\"storm\" OR \"apples\")", {"harbour.txt", "orchard.txt", "page.html"}},
    {"FullText(\"lighthouse\")", {"page.html"}},
    {"FullText(\"pelican\")", {}},  // in the page's script, which is not its text
    {"FullText(\"binary\")", {}},   // in the refused file, indexed by name only
    {"Document(Name=\"*.txt\")", {"empty.txt", "notes.txt", "harbour.txt", "orchard.txt"}},
    {"FullText(\"quartz\"), Document(Size => 1000)", {"notes.txt"}},
};

TEST_F(KeptIndexTest, ItGivesTheResultsItGaveWhenItWasWritten) { ExpectResults(kKeptAnswers); }

// An incremental run of today's indexer continues the kept index: the unchanged
// documents stay as they were, a new one is added after them.
TEST_F(KeptIndexTest, AnIncrementalRunContinuesIt) {
    m_Lib.m_Dir.Write(m_strDocs.substr(m_Lib.m_Dir.Path().size() + 1) + "/letters/ferry.txt",
                      "The ferry left the harbour at seven with the apples aboard.\n");
    CSilentProgress progress;
    ASSERT_EQ(IncrementalIndex(m_Lib.m_App, progress), 0);
    EXPECT_TRUE(m_Lib.m_Prompt.Unexpected().empty());
    m_Lib.m_Prompt.Clear();

    CControlFileData data;
    ASSERT_EQ(ReadKept(data), 0);
    EXPECT_EQ(data.m_Counters.m_nCtlCount, 7);
    EXPECT_EQ(data.m_Counters.m_nDelCount, 0);  // nothing of the kept index was indexed again
    EXPECT_EQ(data.m_Counters.m_nLastRec, 10);
    EXPECT_EQ(data.m_Items.back().m_strName, "ferry.txt");

    std::vector<std::pair<std::string, std::vector<std::string>>> answers = kKeptAnswers;
    answers[1].second.push_back("ferry.txt");  // seven
    answers[5].second.push_back("ferry.txt");  // seven NOT cider
    answers[6].second = {"harbour.txt", "orchard.txt", "page.html", "ferry.txt"};  // storm OR apples
    answers[10].second.push_back("ferry.txt");  // *.txt
    answers.push_back({"FullText(\"ferry\")", {"ferry.txt"}});
    ExpectResults(answers);
}

}  // namespace
}  // namespace tallowfin
