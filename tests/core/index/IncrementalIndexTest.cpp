// The incremental run over an indexed temp Library: unchanged, changed, renamed, moved,
// deleted and new documents, the continuation of the last block, voiding and the
// reorganisation test, the empty Library, cancels and a damaged or locked control file.
#include "core/index/IncrementalIndex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "IndexerFixture.h"
#include "core/index/TableFile.h"

namespace tallowfin {
namespace {

using testing::IndexerFixture;
using testing::TempDir;

// The cases start from an index made by BuildIndex and read the control and block files back after
// the run. The run's result is 0 when nothing more is to be done, also after a cancel or for an
// empty Library, 1 when a full index has to follow, and 2 when the user declined the
// reorganisation.
class IncrementalIndexTest : public IndexerFixture {
protected:
    std::map<std::string, CFileItem> LiveItems() {
        std::map<std::string, CFileItem> out;
        for (const CFileItem& item : ReadControl().m_Items)
            if (item.m_cStatus != kStatusVoided) out[item.m_strName] = item;
        return out;
    }
};

TEST_F(IncrementalIndexTest, NoChangesRewritesTheSameControlFile) {
    Doc("a.txt", "alpha words here");
    Doc("sub/b.txt", "beta");
    BuildIndex();
    // The whole file is kept for a byte comparison, so a changed counter or a reordered item fails
    // the test as well as a lost one.
    std::string before = TempDir::Read(ControlFilePath(m_strIndex));
    std::string block = Block(0);
    EXPECT_EQ(Incremental(), 0);
    EXPECT_TRUE(m_Prompt.Texts().empty());
    EXPECT_EQ(TempDir::Read(ControlFilePath(m_strIndex)), before);
    EXPECT_EQ(Block(0), block);
    // The size text is the size of the live documents, saved with the Library.
    EXPECT_EQ(m_App.m_pCurLibrary->m_strLibrarySize, "0.1 Mbytes");
    EXPECT_NE(TempDir::Read(m_App.m_strLocalCFGLocation).find("LibrarySize1=0.1 Mbytes"), std::string::npos);
}

TEST_F(IncrementalIndexTest, ChangedDocumentsGetNewItemsAndTheOldOnesAreVoided) {
    // Four of the six documents are voided below. At a low percentage that would bring up the
    // reorganisation question and end the run differently.
    m_App.m_pCurLibrary->m_strReorgPercent = "99";
    Doc("keep.txt", "unchanged document");
    Doc("touch.txt", "same size text");
    Doc("rename.txt", "renamed document");
    Doc("delete.txt", "deleted document");
    Doc("one/move.txt", "moved document");
    Doc("one/README", "upper case name");
    // A fixed time makes the later Touch a sure change, however soon the two runs follow each
    // other.
    Touch("touch.txt", 1000000000);
    BuildIndex();
    CControlFileData old = ReadControl();
    ASSERT_EQ(old.m_Counters.m_nCtlCount, 6);
    const int32_t lastrec = old.m_Counters.m_nLastRec;
    // Each short document takes one record, so six documents use records 0 to 5. lastrec is the
    // number of the last record, not a count.
    ASSERT_EQ(lastrec, 5);

    Touch("touch.txt", 1000000500);  // same size, new time
    std::filesystem::rename(m_strDocs + "/rename.txt", m_strDocs + "/renamed.txt");
    std::filesystem::remove(m_strDocs + "/delete.txt");
    std::filesystem::create_directories(m_strDocs + "/two");
    // An item is tied to its folder number, so a move is handled as a deletion in one and a new
    // document in two, although the name and content are the same.
    std::filesystem::rename(m_strDocs + "/one/move.txt", m_strDocs + "/two/move.txt");
    // Names are compared with their case: README stays indexed, and readme becomes a new item
    // beside it in the same folder.
    Doc("one/readme", "lower case name, a different file");
    Doc("new/fresh.txt", "a new folder and a new document");

    EXPECT_EQ(Incremental(), 0);
    EXPECT_TRUE(m_Prompt.Texts().empty());
    CControlFileData now = ReadControl();
    // The stored folder records keep their numbers; the new folders follow them in
    // enumeration order.
    ASSERT_EQ(now.m_Folders.size(), 4u);
    // Items refer to folders by their place in this list. Folder 0 is the document folder and 1 is
    // one; if either shifted, the old items would point to the wrong folder.
    EXPECT_EQ(std::vector<std::string>(now.m_Folders.begin(), now.m_Folders.begin() + 2), old.m_Folders);
    EXPECT_EQ(now.m_Folders[2], m_strDocs + "/new");
    EXPECT_EQ(now.m_Folders[3], m_strDocs + "/two");

    // Old items in their places; voided: touch, rename, delete, move.
    ASSERT_EQ(now.m_Items.size(), 11u);
    int voided = 0;
    // Voiding changes only the status. The item keeps its place and its records, since the bits in
    // the block files are found by record number and renumbering would mean writing them all anew.
    for (int i = 0; i < 6; ++i) {
        const CFileItem& item = now.m_Items[static_cast<size_t>(i)];
        EXPECT_EQ(item.m_strName, old.m_Items[static_cast<size_t>(i)].m_strName);
        EXPECT_EQ(item.m_nFirstRecord, old.m_Items[static_cast<size_t>(i)].m_nFirstRecord);
        bool stays = item.m_strName == "keep.txt" || item.m_strName == "README";
        EXPECT_EQ(item.m_cStatus, stays ? kStatusIndexed : kStatusVoided) << item.m_strName;
        voided += item.m_cStatus == kStatusVoided;
    }
    EXPECT_EQ(voided, 4);
    EXPECT_EQ(now.m_Counters.m_nDelCount, 4);
    // New items: records after lastrec, one each, in type order then enumeration order.
    std::map<std::string, int32_t> folderOf;
    std::vector<int32_t> firsts;
    for (size_t i = 6; i < now.m_Items.size(); ++i) {
        const CFileItem& item = now.m_Items[i];
        EXPECT_EQ(item.m_cStatus, kStatusIndexed) << item.m_strName;
        folderOf[item.m_strName] = item.m_nFolder;
        firsts.push_back(item.m_nFirstRecord);
    }
    // Touched, renamed, moved, fresh and lower case readme make five new documents, which take
    // records 6 to 10. The records of voided items are not used again.
    EXPECT_EQ(firsts, (std::vector<int32_t>{lastrec + 1, lastrec + 2, lastrec + 3, lastrec + 4, lastrec + 5}));
    // The map sorts by name, so this checks only the folder of each new item; the order of the
    // items is left to the record numbers above.
    EXPECT_EQ(folderOf, (std::map<std::string, int32_t>{
                            {"touch.txt", 0}, {"renamed.txt", 0}, {"readme", 1}, {"fresh.txt", 2}, {"move.txt", 3}}));
    EXPECT_EQ(now.m_Counters.m_nLastRec, lastrec + 5);
    // A block has 769 rows with one bit for each record, and a row is as many whole bytes as the
    // records need: 11 records take 2 bytes.
    EXPECT_EQ(Block(0).size(), 769u * 2);  // 11 records: rows of two bytes
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);

    // A second run finds nothing to do.
    std::string after = TempDir::Read(ControlFilePath(m_strIndex));
    // The voided items must not be matched or voided a second time, and the new time of touch.txt
    // must have been stored, or this run would change the control file again.
    EXPECT_EQ(Incremental(), 0);
    EXPECT_EQ(TempDir::Read(ControlFilePath(m_strIndex)), after);
}

TEST_F(IncrementalIndexTest, ContinuesTheLastBlockAfterLastrecSeven) {
    // Eight documents, a to h, take records 0 to 7 and fill exactly one byte in each row. The
    // ninth therefore needs a second byte in every row.
    for (char c = 'a'; c < 'i'; ++c) Doc(std::string(1, c) + ".txt", std::string("word") + c);
    BuildIndex();
    ASSERT_EQ(ReadControl().m_Counters.m_nLastRec, 7);
    std::string before = Block(0);
    ASSERT_EQ(before.size(), 769u);

    Doc("z.txt", "zebra");
    EXPECT_EQ(Incremental(), 0);
    CControlFileData ctl = ReadControl();
    EXPECT_EQ(ctl.m_Counters.m_nLastRec, 8);
    EXPECT_EQ(ctl.m_Items.back().m_nFirstRecord, 8);
    std::string after = Block(0);
    ASSERT_EQ(after.size(), 769u * 2);
    CFrequentTrigrams table;
    ASSERT_EQ(LoadTableFile(TableFilePath(m_strIndex), table), kTableLoaded);
    // The rows that record 8 must set: the three trigrams of zebra in upper case, ZEB, EBR and
    // BRA, and the row marking the end of a document.
    std::vector<int> zebra{PatternRow(table, 'Z', 'E', 'B'), PatternRow(table, 'E', 'B', 'R'), PatternRow(table, 'B', 'R', 'A'), kEndOfDocumentRow};
    for (int row = 0; row < kBlockRows; ++row) {
        // Widening moves each row: row 700 was the byte at 700 and is now the two bytes at 1400
        // and 1401. Record 8 is the first bit of the second byte, and bits run from the top, hence
        // 0x80.
        EXPECT_EQ(after[static_cast<size_t>(row) * 2], before[static_cast<size_t>(row)]) << row;  // the first byte is kept
        bool set = std::find(zebra.begin(), zebra.end(), row) != zebra.end();
        EXPECT_EQ(static_cast<uint8_t>(after[static_cast<size_t>(row) * 2 + 1]), set ? 0x80 : 0) << row;
    }
}

TEST_F(IncrementalIndexTest, BlockBoundaries) {
    // 65,536 records of blanks end block 0 exactly: lastrec 65,535 and block file 1 new.
    Doc("big.txt", std::string(size_t{kRecordsPerBlock} * kRecordSize, ' '));
    BuildIndex();
    CControlFileData ctl = ReadControl();
    EXPECT_EQ(ctl.m_Counters.m_nLastRec, 65535);
    // The count is 1 although the last record still lies in block 0: (65,535 + 1) / 65,536 = 1 is
    // the block where the next record falls.
    EXPECT_EQ(ctl.m_Counters.m_nBlkCount, 1);
    EXPECT_EQ(Block(0).size(), static_cast<size_t>(kBlockBytes));
    // Record 65,535 is the lowest bit of the row's last byte, so the mark sits at the very end of
    // the row.
    EXPECT_EQ(static_cast<uint8_t>(Block(0)[static_cast<size_t>(kEndOfDocumentRow) * kRowBytes + kRowBytes - 1]), 0x01);

    Doc("next.txt", "next");
    EXPECT_EQ(Incremental(), 0);
    ctl = ReadControl();
    EXPECT_EQ(ctl.m_Items.back().m_nFirstRecord, 65536);
    EXPECT_EQ(ctl.m_Counters.m_nLastRec, 65536);
    std::string block1 = Block(1);
    ASSERT_EQ(block1.size(), 769u);
    // Bits start again in each block: record 65,536 is bit 0 of block 1, the top bit of a row one
    // byte long.
    EXPECT_EQ(static_cast<uint8_t>(block1[kEndOfDocumentRow]), 0x80);
    EXPECT_EQ(Block(0).size(), static_cast<size_t>(kBlockBytes));
}

TEST_F(IncrementalIndexTest, DocumentOverflowingAContinuedBlockStartsTheNextOne) {
    Doc("first.txt", std::string(40000 * 256, ' '));  // records 0 to 39,999
    BuildIndex();
    ASSERT_EQ(ReadControl().m_Counters.m_nLastRec, 39999);
    // 40,000 records at 8 to a byte give rows of 5,000 bytes.
    ASSERT_EQ(Block(0).size(), 769u * 5000);

    // The size is 7,679,904 bytes, a little under 30,000 full records, and rounds up to 30,000.
    // With the 40,000 already there that makes 70,000, more than the 65,536 a block holds. A
    // document is not split between blocks, so this one starts at block 1 and records 40,000 to
    // 65,535 stay empty.
    Doc("second.txt", std::string(30000 * 256 - 100, ' ') + "tail");  // estimated 30,000 records
    EXPECT_EQ(Incremental(), 0);
    EXPECT_TRUE(m_Prompt.Texts().empty());
    CControlFileData ctl = ReadControl();
    const CFileItem& second = ctl.m_Items.back();
    EXPECT_EQ(second.m_nFirstRecord, 65536);
    EXPECT_EQ(second.m_nLastRecord, 65536 + 29999);
    EXPECT_EQ(ctl.m_Counters.m_nBlkCount, 1);
    // Block 0 is written at its full length, its records kept.
    std::string block0 = Block(0);
    ASSERT_EQ(block0.size(), static_cast<size_t>(kBlockBytes));
    // Byte 4,999 of the row holds records 39,992 to 39,999, and its lowest bit is the end of
    // first.txt. It keeps its place in the row although the row has grown to full length.
    EXPECT_EQ(static_cast<uint8_t>(block0[static_cast<size_t>(kEndOfDocumentRow) * kRowBytes + 4999]), 0x01);
    EXPECT_EQ(Block(1).size(), 769u * 3750);
}

TEST_F(IncrementalIndexTest, ReorganisationIsOfferedPastThePercentage) {
    struct Case {
        size_t deletedSize;
        int answer;
        int result;
    };
    // Voided 11 % with ReorgPercent 10 asks; exactly 10 % does not.
    for (Case c : {Case{11, IDYES, 1}, Case{11, IDNO, 2}, Case{10, 0, 0}}) {
        // Each case starts without documents or index, so nothing voided in the case before adds
        // to the percentage.
        std::filesystem::remove_all(m_strIndex);
        std::filesystem::remove_all(m_strDocs);
        // The two files make 100 bytes together, so the deleted size is also the percentage. For
        // 11, stays.txt has 88 letters and a blank, and goes.txt 10 letters and a blank.
        Doc("stays.txt", std::string(100 - c.deletedSize - 1, 'a') + " ");
        Doc("goes.txt", std::string(c.deletedSize - 1, 'b') + " ");
        m_Prompt.Clear();
        BuildIndex();
        std::filesystem::remove(m_strDocs + "/goes.txt");
        m_Prompt.Clear();
        // The answer has to be waiting before the run asks. An answer of 0 stands for a case where
        // no question may come.
        if (c.answer) m_Prompt.Answer(c.answer);
        EXPECT_EQ(Incremental(), c.result) << c.deletedSize;
        std::vector<std::string> asked;
        if (c.answer) asked.push_back("The library has reached the reorganization percent point.\nDo you want to re-index the library now.");
        EXPECT_EQ(m_Prompt.Texts(), asked);
        EXPECT_TRUE(m_Prompt.Unexpected().empty());
    }
}

TEST_F(IncrementalIndexTest, EmptyLibraryDeletesTheIndex) {
    Doc("a.txt", "alpha");
    BuildIndex();
    std::filesystem::remove(m_strDocs + "/a.txt");
    EXPECT_EQ(Incremental(), 0);
    EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{"The Library is empty. No files available to index."});
    // The result joins one flag for each missing file, so equality shows that the control file,
    // block file 0 and the table file are all gone.
    EXPECT_EQ(CheckIndexFiles(m_App, IndexLocation::Local, "Lib"), kControlFileMissing | kBlockFile0Missing | kTableFileMissing);
}

TEST_F(IncrementalIndexTest, CancelLeavesTheIndexAsItWas) {
    Doc("a.txt", "alpha");
    BuildIndex();
    std::string before = TempDir::Read(ControlFilePath(m_strIndex));
    // c.txt goes away once b.txt is indexed: the run cannot read it and asks.
    Doc("b.txt", "beta");
    std::string gone = Doc("c.txt", "gamma");
    struct CRemoveAfterFirst : CSilentProgress {
        std::string m_strPath;
        // c.txt is there when the run looks for new documents and gone when its turn comes, which
        // puts the failure in the middle of the run. The base class is called first so that the
        // progress is still recorded.
        void SetDone(int documents, int64_t bytes) override {
            CSilentProgress::SetDone(documents, bytes);
            if (documents == 1) std::filesystem::rename(m_strPath, m_strPath + ".away");
        }
    } dialog;
    dialog.m_strPath = gone;
    m_Prompt.Answer(IDCANCEL);
    EXPECT_EQ(IncrementalIndex(m_App, dialog), 0);
    ASSERT_EQ(m_Prompt.Texts().size(), 1u);
    EXPECT_EQ(m_Prompt.Texts()[0].rfind("Some kind of problem accessing the document file", 0), 0u);
    // b.txt had already been indexed when the cancel came, yet the control file is the old one to
    // the byte. It still lists a.txt alone, and the index stays valid for searches.
    EXPECT_EQ(TempDir::Read(ControlFilePath(m_strIndex)), before);
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
}

TEST_F(IncrementalIndexTest, DamagedOrLockedControlFile) {
    Doc("a.txt", "alpha");
    BuildIndex();
    {
        // Another process holding the control file, even with a lock, keeps no run out:
        // runs are kept apart by the run marker alone.
        CFile other;
        ASSERT_TRUE(other.Open(ControlFilePath(m_strIndex), OpenMode::Read, Share::Exclusive));
        EXPECT_EQ(Incremental(), 0);
        EXPECT_TRUE(m_Prompt.Texts().empty());
    }
    // A control file cut short (by one byte or more) hands over to the full index; it
    // is never deleted, and searches refuse it as the run does.
    for (int64_t cut : {int64_t{1}, int64_t{40}}) {
        m_Prompt.Clear();
        const std::string path = ControlFilePath(m_strIndex);
        // The second cut starts from a whole file again, because each round ends with a full index
        // that writes a new control file.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - cut);
        CFile control;
        CControlFileData data;
        ASSERT_TRUE(control.Open(path, OpenMode::Read, Share::Shared));
        EXPECT_EQ(ReadControlFile(control, data, false), -1);
        EXPECT_EQ(Incremental(), 1);
        EXPECT_TRUE(m_Prompt.Texts().empty());
        // A result of 0 means that no file is missing: the damaged control file is still in its
        // place after the run has refused it.
        EXPECT_EQ(CheckIndexFiles(m_App, IndexLocation::Local, "Lib"), 0);
        EXPECT_EQ(FullIndex(), 0);
        EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
        EXPECT_EQ(ReadControl().m_Items.size(), 1u);
    }
}

}  // namespace
}  // namespace tallowfin
