// Preprocessing and the full index over a temp folder tree: enumeration order and
// rules, the files they leave, the bits of small documents, type order, and the
// per-document failures and cancels with the states they leave.
#include "core/index/LibraryIndexer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "IndexerFixture.h"
#include "core/index/RefusedDocuments.h"
#include "core/index/RunMarker.h"
#include "core/index/WordPerfectFilter.h"
#include "core/index/TableFile.h"
#include "core/index/Trigram.h"

namespace tallowfin {
namespace {

using testing::CCancellingProgress;
using testing::IndexerFixture;
using testing::TempDir;

const std::string kDropTail = std::string("\nSelect OK to delete the file from the Library index.\n") +
                              "Select Cancel to cancel indexing for the Library.\n\n" +
                              "Note: If the extension of the file is of a type that\n" +
                              "should always be excluded, cancel indexing and return\n" +
                              "to Library Setup and exclude the extension from the\n" + "offending folder.";

class LibraryIndexerTest : public IndexerFixture {};

TEST_F(LibraryIndexerTest, PreprocessingTakesTheLibrarysDocumentsAndLeavesThePreprocessedState) {
    Doc("b.txt", "some text here");
    Doc("A.TXT", "alpha");
    Doc("Makefile", "all: build");      // no extension: taken through "*."
    Doc(".hidden.txt", "hidden");       // a name beginning with a full stop
    Doc("empty.txt", "");               // size zero: indexed by its name
    Doc("skip.dat", "data");            // extension not in the list
    Doc("sub/c.txt", "gamma");
    Doc(".git/d.txt", "delta");         // a folder beginning with a full stop
    Doc("sub/deeper/e.Txt", "epsilon"); // extensions are upper-cased before the match

    CSilentProgress progress;
    CLibraryIndexer indexer(m_App, progress);
    ASSERT_EQ(indexer.PreprocessLibrary(), 0);
    EXPECT_TRUE(m_Prompt.Texts().empty());
    EXPECT_FALSE(progress.Exists());

    std::vector<std::string> folders;
    for (const CFolderEntry& f : indexer.Folders()) folders.push_back(f.m_strPath);
    EXPECT_EQ(folders, (std::vector<std::string>{m_strDocs, m_strDocs + "/sub", m_strDocs + "/sub/deeper"}));
    std::vector<std::pair<std::string, int>> items;
    for (const CFileItem& item : indexer.Items()) items.emplace_back(item.m_strName, item.m_nFolder);
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"A.TXT", 0}, {"b.txt", 0}, {"empty.txt", 0}, {"Makefile", 0}, {"c.txt", 1}, {"e.Txt", 2}}));

    // The 20-byte control file with the three markers, and the table file.
    std::string ctl = TempDir::Read(ControlFilePath(m_strIndex));
    const int32_t expected[5] = {6, -1700, -1700, -1700, 3};
    ASSERT_EQ(ctl.size(), 20u);
    EXPECT_EQ(std::memcmp(ctl.data(), expected, 20), 0);
    EXPECT_EQ(CheckIndexFiles(m_App, IndexLocation::Local, "Lib"), kBlockFile0Missing);
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlNotIndexed);
}

TEST_F(LibraryIndexerTest, SubFoldersAreListedDepthFirst) {
    // Enough folders for the list to grow while a folder's sub-folders are added.
    std::vector<std::string> expected{m_strDocs};
    for (int i = 10; i < 50; ++i) {
        std::string top = "t" + std::to_string(i);
        expected.push_back(m_strDocs + "/" + top);
        for (int j = 0; j < 3; ++j) {
            Doc(top + "/s" + std::to_string(j) + "/f.txt", "words");
            expected.push_back(m_strDocs + "/" + top + "/s" + std::to_string(j));
        }
    }
    std::filesystem::create_symlink(m_strDocs + "/t10", m_strDocs + "/t10/s0/loop");  // not followed
    CSilentProgress progress;
    CLibraryIndexer indexer(m_App, progress);
    ASSERT_EQ(indexer.PreprocessLibrary(), 0);
    std::vector<std::string> folders;
    for (const CFolderEntry& f : indexer.Folders()) folders.push_back(f.m_strPath);
    EXPECT_EQ(folders, expected);
    EXPECT_EQ(indexer.FilesFound(), 120);
}

TEST_F(LibraryIndexerTest, PreprocessingAnEmptyLibraryLeavesNoIndex) {
    Doc("other.dat", "not taken");
    EXPECT_EQ(Preprocess(), -1);
    EXPECT_EQ(m_Prompt.Texts(), (std::vector<std::string>{"There are no files in the Library\n" + m_strIndex + "\nRedo the Library and retry."}));
    EXPECT_EQ(CheckIndexFiles(m_App, IndexLocation::Local, "Lib"), kControlFileMissing | kBlockFile0Missing | kTableFileMissing);
}

TEST_F(LibraryIndexerTest, FullIndexWritesTheBitsOfEveryRecord) {
    Doc("a.txt", "a an and");
    Doc("b.txt", "and");
    BuildIndex();

    // AND is the only letter trigram of the sample, so it is frequent trigram 0: row 512.
    CFrequentTrigrams table;
    ASSERT_EQ(LoadTableFile(TableFilePath(m_strIndex), table), kTableLoaded);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(PatternRow(table, 'A', 'N', 'D'), 512);

    std::string block = Block(0);
    ASSERT_EQ(block.size(), 769u);  // two records: rows of one byte
    for (int row = 0; row < 769; ++row) {
        uint8_t want = (row == 512 || row == 768) ? 0xC0 : 0;
        EXPECT_EQ(static_cast<uint8_t>(block[static_cast<size_t>(row)]), want) << "row " << row;
    }

    CControlFileData ctl = ReadControl();
    EXPECT_EQ(ctl.m_Counters, (CControlCounters{2, 0, 0, 1, 1}));
    EXPECT_EQ(ctl.m_Folders, std::vector<std::string>{m_strDocs});
    ASSERT_EQ(ctl.m_Items.size(), 2u);
    EXPECT_EQ(ctl.m_Items[0].m_strName, "a.txt");
    EXPECT_EQ(ctl.m_Items[0].m_nFirstRecord, 0);
    EXPECT_EQ(ctl.m_Items[0].m_nLastRecord, 0);
    EXPECT_EQ(ctl.m_Items[1].m_nFirstRecord, 1);
    EXPECT_EQ(ctl.m_Items[1].m_nLastRecord, 1);
    for (const CFileItem& item : ctl.m_Items) {
        EXPECT_EQ(item.m_cStatus, kStatusIndexed);
        EXPECT_EQ(item.m_cType, kTypeText);
    }
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
    // The CFG file was saved, reloaded, and the Library selected again with its size text.
    EXPECT_EQ(m_App.m_pCurLibrary->m_strLibrarySize, "1 MBytes");
    EXPECT_NE(TempDir::Read(m_App.m_strLocalCFGLocation).find("LibrarySize1=1 MBytes"), std::string::npos);
}

TEST_F(LibraryIndexerTest, LongRunLeavesAnEmptyRecordBetween) {
    // 600 letters cross two boundaries; the words after them are record 2 of the
    // document, which the search reads at character 512. Record 1 holds no bit.
    Doc("run.txt", std::string(600, 'q') + " tail");
    BuildIndex();
    CControlFileData ctl = ReadControl();
    ASSERT_EQ(ctl.m_Items.size(), 1u);
    EXPECT_EQ(ctl.m_Items[0].m_nLastRecord, 2);
    std::string block = Block(0);
    ASSERT_EQ(block.size(), 769u);
    for (int row = 0; row < 769; ++row) EXPECT_EQ(static_cast<uint8_t>(block[static_cast<size_t>(row)]) & 0x40, 0) << row;
    CFrequentTrigrams table;
    ASSERT_EQ(LoadTableFile(TableFilePath(m_strIndex), table), kTableLoaded);
    EXPECT_EQ(static_cast<uint8_t>(block[static_cast<size_t>(PatternRow(table, 'T', 'A', 'I'))]), 0x20);
    EXPECT_EQ(static_cast<uint8_t>(block[static_cast<size_t>(PatternRow(table, 'Q', 'Q', 'Q'))]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(block[768]), 0x20);
}

TEST_F(LibraryIndexerTest, SizeTexts) {
    EXPECT_EQ(CLibraryIndexer::FullSizeText(0), "0 Bytes");
    EXPECT_EQ(CLibraryIndexer::FullSizeText(1200000), "2 MBytes");
    EXPECT_EQ(CLibraryIndexer::FullSizeText(400000), "1 MBytes");
    EXPECT_EQ(CLibraryIndexer::IncrementalSizeText(0), "0 bytes");
    EXPECT_EQ(CLibraryIndexer::IncrementalSizeText(3456789), "3.5 Mbytes");
}

TEST_F(LibraryIndexerTest, DocumentsAreIndexedInTypeOrder) {
    m_App.m_bWordAvailable = true;
    Doc("z.txt", "zulu words");
    Doc("m.doc", "memory document");
    Doc("a.txt", "alpha words");
    Doc("notes.wpd", "plain text with a wpd extension");  // not WPC: type 1, no message
    BuildIndex();
    CControlFileData ctl = ReadControl();
    std::vector<std::pair<std::string, int>> items;
    for (const CFileItem& item : ctl.m_Items) {
        items.emplace_back(item.m_strName, item.m_cType);
        EXPECT_EQ(item.m_cStatus, kStatusIndexed) << item.m_strName;
    }
    // Sorted by the types given before the WordPerfect check; equal types keep their order.
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"a.txt", 1}, {"z.txt", 1}, {"m.doc", 2}, {"notes.wpd", 1}}));
    for (size_t i = 0; i < ctl.m_Items.size(); ++i) EXPECT_EQ(ctl.m_Items[i].m_nFirstRecord, static_cast<int32_t>(i));
}

TEST_F(LibraryIndexerTest, WordPerfectFileTheFilterRefusesIsListedNotAsked) {
    Doc("a.txt", "alpha words");
    std::string bad = Doc("bad.wpd", std::string("\xFFWPC\0\0\0\0\x01\0\0\0", 12) + "junk");
    ASSERT_EQ(Preprocess(), 0);
    EXPECT_EQ(FullIndex(), 0);
    EXPECT_TRUE(m_Prompt.Texts().empty());
    CControlFileData ctl = ReadControl();
    ASSERT_EQ(ctl.m_Items.size(), 2u);
    EXPECT_EQ(ctl.m_Items[1].m_strName, "bad.wpd");
    EXPECT_EQ(ctl.m_Items[1].m_cStatus, kStatusIndexed);
    EXPECT_EQ(ctl.m_Items[1].m_cType, kTypeNameOnly);
    const std::vector<CRefusedDocument> refused = ReadRefusedDocuments(m_strIndex);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].m_strPath, bad);
    EXPECT_EQ(refused[0].m_strReason, kNotWordPerfectReason);
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
}

TEST_F(LibraryIndexerTest, DocumentThatCannotBeOpenedAsksOnce) {
    Doc("a.txt", "alpha words");
    std::string gone = Doc("gone.txt", "vanishes before it is read");
    m_App.m_pCurLibrary->m_strReorgPercent = "99";  // the dropped document is most of the Library
    ASSERT_EQ(Preprocess(), 0);
    const std::string message = "Some kind of problem accessing the document file\n      " + gone + "\n" +
                                "has occured.\n\n" + kDropTail.substr(1);
    for (int answer : {IDCANCEL, IDOK}) {
        m_Prompt.Clear();
        m_Prompt.Answer(answer);
        CSilentProgress progress;
        CLibraryIndexer indexer(m_App, progress);
        ASSERT_EQ(indexer.OpenLibrary(), 0);
        ASSERT_EQ(indexer.BuildFolderList(FULLINDEX), 0);
        ASSERT_EQ(indexer.EnumerateFiles(FULLINDEX), 0);
        ASSERT_EQ(indexer.FilesFound(), 2);
        std::filesystem::rename(gone, gone + ".away");
        int result = indexer.IndexLibrary(FULLINDEX);
        std::filesystem::rename(gone + ".away", gone);
        // One question only: a Cancel here cancels the run without a second message.
        EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{message});
        if (answer == IDCANCEL) {
            EXPECT_EQ(result, 1);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(indexer.Items()[1].m_cStatus, kStatusVoided);
        EXPECT_EQ(indexer.Items()[1].m_cType, kTypeDropped);
        EXPECT_EQ(indexer.Items()[0].m_cStatus, kStatusIndexed);
        // The progress counts the document indexed, not the one dropped.
        EXPECT_EQ(progress.Documents(), 1);
        EXPECT_EQ(progress.Bytes(), 11);
        EXPECT_EQ(indexer.WriteControlFile(), 0);
    }
}

TEST_F(LibraryIndexerTest, LastrecCoversTheRecordsOfADroppedLastDocument) {
    // b.txt is estimated not to fit into block 0, which is written at its full length;
    // then it cannot be read and is dropped. lastrec must still cover block 0 whole, so
    // that the rows on disk and lastrec agree for the search and the next run.
    m_App.m_pCurLibrary->m_strReorgPercent = "99";
    Doc("a.txt", std::string(40000 * 256, ' ') + "alpha");
    std::string b = Doc("b.txt", std::string(30000 * 256, ' '));
    ASSERT_EQ(Preprocess(), 0);
    m_Prompt.Answer(IDOK);
    {
        CSilentProgress progress;
        CLibraryIndexer indexer(m_App, progress);
        ASSERT_EQ(indexer.OpenLibrary(), 0);
        ASSERT_EQ(indexer.BuildFolderList(FULLINDEX), 0);
        ASSERT_EQ(indexer.EnumerateFiles(FULLINDEX), 0);
        std::filesystem::resize_file(b, 0);
        ASSERT_EQ(indexer.IndexLibrary(FULLINDEX), 0);
        ASSERT_EQ(indexer.WriteControlFile(), 0);
    }
    ASSERT_EQ(m_Prompt.Texts().size(), 2u);
    EXPECT_EQ(m_Prompt.Texts()[0], std::string("Cannot read the document file:\n      \"b.txt\"\n") +
                                       "File is possibly in use by another program.\n" +
                                       "Exit the program and resolve any file\n" + "problem(s) that may exist.");
    EXPECT_EQ(m_Prompt.Texts()[1].rfind("Cannot index the document file", 0), 0u);
    CControlFileData ctl = ReadControl();
    EXPECT_EQ(ctl.m_Counters.m_nLastRec, 65535);
    EXPECT_EQ(ctl.m_Counters.m_nBlkCount, 1);
    EXPECT_EQ(Block(0).size(), static_cast<size_t>(kBlockRows) * BlockRowBytes(ctl.m_Counters.m_nLastRec, 0));
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);

    // The next incremental run continues in block 1.
    m_Prompt.Clear();
    std::filesystem::remove(b);
    Doc("c.txt", "gamma");
    EXPECT_EQ(Incremental(), 0);
    EXPECT_TRUE(m_Prompt.Texts().empty());
    EXPECT_EQ(ReadControl().m_Items.back().m_nFirstRecord, 65536);
}

TEST_F(LibraryIndexerTest, CancelInTheProgressDialogLeavesTheSetAsItWas) {
    Doc("a.txt", "alpha words");
    Doc("b.txt", "beta words");
    Doc("c.txt", "gamma words");
    ASSERT_EQ(Preprocess(), 0);
    CCancellingProgress progress(1);
    EXPECT_EQ(RunFullIndex(m_App, progress), 1);
    EXPECT_FALSE(progress.Exists());
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlNotIndexed);
    EXPECT_FALSE(std::filesystem::exists(m_strIndex + "/tfindex00.tdx~"));
    // The next Index completes without a word.
    EXPECT_EQ(FullIndex(), 0);
    EXPECT_EQ(ReadControl().m_Items.size(), 3u);
    EXPECT_TRUE(m_Prompt.Texts().empty());
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
}

TEST_F(LibraryIndexerTest, AMissingLibraryFolderStopsTheRunAndChangesNothing) {
    Doc("a.txt", "alpha words");
    BuildIndex();
    const std::string control = TempDir::Read(ControlFilePath(m_strIndex));
    std::string missing = m_strDocs + "/gone";
    m_App.m_pCurLibrary->m_Folders.push_back({missing, false, {{"*.TXT"}}});
    EXPECT_EQ(FullIndex(), -1);
    EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{"Access to the Library document folder:\n      \"" + missing +
                                                         "\"\nwas denied or the document folder was not found.Correct the problem and retry."});
    EXPECT_EQ(CheckIndexFiles(m_App, IndexLocation::Local, "Lib"), 0);
    EXPECT_EQ(TempDir::Read(ControlFilePath(m_strIndex)), control);
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
    // The incremental run stops alike, and keeps the folder in the Library.
    m_Prompt.Clear();
    EXPECT_EQ(Incremental(), -1);
    EXPECT_EQ(m_Prompt.Texts().size(), 1u);
    EXPECT_EQ(TempDir::Read(ControlFilePath(m_strIndex)), control);
    EXPECT_EQ(ReadRunMarker(m_strIndex).m_State, MarkerState::None);
}

// Sub-folders that cannot be read are skipped with one closing note; the run goes on
// and the index keeps what it can.
TEST_F(LibraryIndexerTest, SubFoldersThatCannotBeReadAreSkippedWithOneNote) {
    Doc("a.txt", "alpha words");
    Doc("keep/b.txt", "beta words");
    BuildIndex();
    ASSERT_EQ(ReadControl().m_Items.size(), 2u);
    // A folder whose path passes the system's limit: components of 200 bytes, below the
    // limit of a name, nested until the whole path is longer than 4,096 bytes.
    std::string deep = m_strDocs;
    {
        int fd = ::open(m_strDocs.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        const std::string part(200, 'd');
        while (deep.size() <= 4200) {
            ASSERT_EQ(::mkdirat(fd, part.c_str(), 0700), 0);
            const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            ASSERT_GE(next, 0);
            fd = next;
            deep += "/" + part;
        }
        ::close(fd);
    }
    // An unreadable one (root reads every folder, so only for other users).
    const bool asRoot = ::geteuid() == 0;
    if (!asRoot) {
        ASSERT_EQ(::chmod((m_strDocs + "/keep").c_str(), 0), 0);
    }

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "incremental" : "full");
        m_Prompt.Clear();
        EXPECT_EQ(run == 0 ? Incremental() : FullIndex(), 0);
        ASSERT_EQ(m_Prompt.Texts().size(), 1u);
        const std::string note = m_Prompt.Texts()[0];
        const int skipped = asRoot ? 1 : 2;
        EXPECT_EQ(note.rfind(skipped == 1 ? "1 folder of the Library could not be read and was skipped:\n"
                                          : "2 folders of the Library could not be read and were skipped:\n",
                             0),
                  0u)
            << note;
        // The first folder whose path is too long to open is the one named.
        std::string tooLong = m_strDocs;
        while (tooLong.size() < 4096) tooLong += "/" + std::string(200, 'd');
        EXPECT_NE(note.find("\"" + tooLong + "\"\n"), std::string::npos);
        if (!asRoot) {
            EXPECT_NE(note.find("\"" + m_strDocs + "/keep\"\n"), std::string::npos);
        }
        EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
        std::set<std::string> live;
        for (const CFileItem& item : ReadControl().m_Items)
            if (item.m_cStatus == kStatusIndexed) live.insert(item.m_strName);
        // The incremental run keeps the items of a folder it could not read.
        const std::set<std::string> expected =
            asRoot || run == 0 ? std::set<std::string>{"a.txt", "b.txt"} : std::set<std::string>{"a.txt"};
        EXPECT_EQ(live, expected);
    }
    if (!asRoot) ::chmod((m_strDocs + "/keep").c_str(), 0700);
}

// A full disk at a block written in mid-run: once, not once per later document, and
// with the cause; the index before the run is kept whole and searched.
TEST_F(LibraryIndexerTest, AFullDiskMidRunStopsAtOnceAndKeepsTheIndex) {
    m_App.m_pCurLibrary->m_strReorgPercent = "99";
    Doc("a.txt", std::string(40000 * 256, ' ') + "alpha");
    Doc("b.txt", std::string(30000 * 256, ' ') + "beta");  // overflows block 0
    for (const char* name : {"c.txt", "d.txt", "e.txt"}) Doc(name, std::string(name) + " words");
    BuildIndex();
    const std::string control = TempDir::Read(ControlFilePath(m_strIndex));
    const std::string block0 = Block(0), block1 = Block(1);
    Doc("b.txt", std::string(30000 * 256, ' ') + "beta, changed");
    Touch("b.txt", 1700000000);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "full" : "incremental");
        m_Prompt.Clear();
        SetWriteFault(2, ENOSPC, true);  // the marker is written; the first row of a block is not
        const int result = run == 0 ? FullIndex() : Incremental();
        ClearWriteFault();
        EXPECT_EQ(result, -1);  // a failure, whichever run it was
        EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{"Error writing the index file.\nThe disk is full."});
        EXPECT_TRUE(m_Prompt.Unexpected().empty());
        EXPECT_EQ(TempDir::Read(ControlFilePath(m_strIndex)), control);
        EXPECT_EQ(Block(0), block0);
        EXPECT_EQ(Block(1), block1);
        EXPECT_EQ(ReadRunMarker(m_strIndex).m_State, MarkerState::None);
        EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
    }
    // With room again the plain run goes through.
    m_Prompt.Clear();
    EXPECT_EQ(Incremental(), 0);
    EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{});
    EXPECT_NE(TempDir::Read(ControlFilePath(m_strIndex)), control);
}

TEST_F(LibraryIndexerTest, LogLinesWhileLoggingIsOn) {
    Doc("a.txt", "a an and");
    ASSERT_EQ(Preprocess(), 0);
    ASSERT_TRUE(m_App.OpenLog());
    m_App.m_bCreateLogfile = true;
    ASSERT_EQ(FullIndex(), 0);
    m_App.CloseLog();
    std::string log = TempDir::Read(m_Dir / "logfile.txt");
    for (const std::string& line : {std::string("\n\nProcessing Index"), std::string("\n1 documents to be indexed."),
                                    std::string("\nIndex routine mode=FULLINDEX"), std::string("\nIndexFiles routine start=0 end=1"),
                                    "\n\nNext: " + m_strDocs + "/a.txt", std::string("\nAddOne        0        0                          a.txt        1"),
                                    std::string("\nWrite last block of index."), std::string("\nlastrec=0 reccnt=1\n"),
                                    std::string("\nIndexing complete")})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace tallowfin
