// The control file: its bytes, reading it back, truncated and garbled files,
// FindFileItem, the incremental folder records, voiding and reorganisation.
#include "core/index/ControlFile.h"

#include <gtest/gtest.h>

#include "core/index/IndexFolder.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Prompt.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Little-endian pieces of an expected file.
struct Bytes {
    std::string s;
    // The shift works on the unsigned value, so a negative number comes out as its two's
    // complement bytes: -1 gives four 0xFF.
    Bytes& i32(int32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& i16(int16_t v) {
        s += static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
        s += static_cast<char>(static_cast<uint16_t>(v) >> 8);
        return *this;
    }
    Bytes& u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& str(const std::string& v) {
        s += v;
        return *this;
    }
    Bytes& zeros(size_t n) {
        s.append(n, '\0');
        return *this;
    }
};

// The default time has eight different bytes, so a wrong byte order or a shifted field shows up in
// a comparison of the file's bytes.
CFileItem Item(const std::string& name, int folder, int first, int last, uint32_t size, char status,
               char type = kTypeText, FileTime modified = 0x01D2030405060708ULL) {
    CFileItem item;
    item.m_strName = name;
    item.m_nFolder = folder;
    item.m_nFirstRecord = first;
    item.m_nLastRecord = last;
    item.m_nSize = size;
    item.m_ftModified = modified;
    item.m_cStatus = status;
    item.m_cType = type;
    return item;
}

// Sets the path and leaves the other fields at their defaults; a test that needs a Library folder
// number or a file count sets it afterwards.
std::vector<CFolderEntry> Folders(std::initializer_list<const char*> paths) {
    std::vector<CFolderEntry> out;
    for (const char* p : paths) {
        CFolderEntry e;
        e.m_strPath = p;
        out.push_back(e);
    }
    return out;
}

class ControlFileTest : public ::testing::Test {
protected:
    std::string Path() const { return ControlFilePath(m_Dir.Path()); }
    void Create() { ASSERT_TRUE(m_File.Open(Path(), OpenMode::Create, Share::Exclusive)); }
    // Reads through m_File while it is open, otherwise opens the file by its path. A failed open
    // gives -2, which keeps it apart from the -1 the reader gives for a refused file.
    int ReadBack(CControlFileData& data) {
        if (m_File.IsOpen()) return ReadControlFile(m_File, data);
        CFile f;
        if (!f.Open(Path(), OpenMode::Read, Share::Exclusive)) return -2;
        return ReadControlFile(f, data);
    }
    // A small indexed Library: two folders, three documents, one of them voided.
    int WriteSmall(const std::string& reorg = "25") {
        Create();
        EXPECT_TRUE(WriteNewControlFile(m_File));
        // The voided item holds 100 of 1000 bytes, well below the default 25 percent, so no
        // reorganisation question is due and the expected result is 0.
        m_Items = {Item("a.c", 0, 0, 1, 300, 'A'), Item("notes.txt", 1, 2, 2, 100, 'I'),
                   Item("b", 1, 3, 4, 600, 'A', kTypeWord)};
        // Only the last record number is given. The write fills in the item, voided and folder
        // counts, which the layout test expects as 3, 1 and 2.
        m_Counters = CControlCounters{0, 0, 0, 4, 0};
        return WriteControlFile(m_Prompt, m_File, m_Dir.Path(), Folders({"/lib", "/lib/sub"}), m_Items, m_Counters,
                                reorg);
    }

    TempDir m_Dir;
    CFile m_File;
    CScriptedPrompt m_Prompt;
    CFileItems m_Items;
    CControlCounters m_Counters;
};

TEST_F(ControlFileTest, PreprocessedAndNewHeaders) {
    Create();
    ASSERT_TRUE(WritePreprocessedControlFile(m_File, 12, 3));
    EXPECT_EQ(TempDir::Read(Path()), Bytes().i32(12).i32(-1700).i32(-1700).i32(-1700).i32(3).s);
    // Written to the same open file as the 20-byte header before it. The result is 256 bytes, 20 +
    // 12 + 4 + 220, so the new header has to start at offset 0 and cover the earlier one.
    ASSERT_TRUE(WriteNewControlFile(m_File));
    EXPECT_EQ(TempDir::Read(Path()), Bytes().zeros(20).i32(256).i32(256).i32(256).i32(3).zeros(220).s);  // 3: folding
    // Five different values, so that two counters swapped on writing or reading would not compare
    // equal.
    CControlCounters c{1, 2, 3, 4, 5};
    ASSERT_TRUE(WriteControlCounters(m_File, c));
    CControlCounters back;
    ASSERT_TRUE(ReadControlCounters(m_File, back));
    EXPECT_EQ(back, c);
}

TEST_F(ControlFileTest, WrittenBytesFollowTheLayout) {
    ASSERT_EQ(WriteSmall(), 0);
    const FileTime t = 0x01D2030405060708ULL;
    // Folder records at 256: "/lib" (10 bytes), "/lib/sub" (14 bytes); items at 280.
    Bytes expected;
    // An item record is 32 fixed bytes plus the name, whose stored length counts its NUL: 36, 42
    // and 34 bytes here. That puts the items at 280, 316 and 358, the name rows at 392 and the end
    // of the file at 456. A folder path is stored without a NUL. Each record begins with the
    // offset of the next one, and 0 ends the chain.
    expected.i32(3).i32(1).i32(0).i32(4).i32(2)           // ctlcount delcount blkcount lastrec dircount
        .i32(256).i32(280).i32(280 + 36 + 42 + 34)        // folder, item and name row offsets
        .i32(3)                                           // folding mark, kept from the new file
        .zeros(220)
        .i32(266).i16(4).str("/lib")                      // folder 0 at 256
        .i32(0).i16(8).str("/lib/sub")                    // folder 1 at 266, last
        .i32(316).i16(4).str(std::string("a.c\0", 4)).i32(0).i32(0).i32(1).i32(300).u64(t).str("A").str("\x01")
        .i32(358).i16(10).str(std::string("notes.txt\0", 10)).i32(1).i32(2).i32(2).i32(100).u64(t).str("D").str("\x01")
        .i32(0).i16(2).str(std::string("b\0", 2)).i32(1).i32(3).i32(4).i32(600).u64(t).str("A").str("\x02");
    // Name rows: 64 rows of one byte. "a" row 1, ".c" row 15; "notes" and ".txt" rows;
    // "b" row 2.
    std::string rows(64, '\0');
    // A row has one bit per item, highest bit first: item 0 is 0x80, item 1 is 0x40, item 2 is
    // 0x20. Three items fit in one byte, hence 64 rows of one byte. The name and its extension are
    // entered separately, as the calls below do.
    auto set = [&](std::string_view text, int item) {
        for (int r : NameRow(text)) rows[static_cast<size_t>(r)] |= static_cast<char>(0x80 >> item);
    };
    set("a", 0), set(".c", 0), set("notes", 1), set(".txt", 1), set("b", 2);
    // The expected rows come from NameRow itself, so a change in its numbering would go unnoticed
    // in the comparison of the whole file. These literal positions pin it down.
    EXPECT_EQ(rows[1], '\x80');
    EXPECT_EQ(rows[15], '\x80');
    EXPECT_EQ(rows[2], '\x20');
    expected.str(rows);
    EXPECT_EQ(TempDir::Read(Path()), expected.s);
    // The write also changes the caller's data: the item passed in as 'I' is 'D' afterwards, both
    // in memory and on disk, and the counters hold the new totals.
    EXPECT_EQ(m_Items[1].m_cStatus, 'D');
    EXPECT_EQ(m_Counters, (CControlCounters{3, 1, 0, 4, 2}));
}

TEST_F(ControlFileTest, ReadsBackWhatItWrote) {
    ASSERT_EQ(WriteSmall(), 0);
    CControlFileData data;
    ASSERT_EQ(ReadBack(data), 0);
    EXPECT_EQ(data.m_Counters, m_Counters);
    EXPECT_EQ(data.m_Folders, (std::vector<std::string>{"/lib", "/lib/sub"}));
    // Equal because WriteSmall left m_Items in its written state, with 'D' in place of 'I'.
    EXPECT_EQ(data.m_Items, m_Items);
    EXPECT_EQ(data.m_NameRows.Count(), 3);
    EXPECT_EQ(data.m_nFolding, kFoldingCurrent);
    EXPECT_EQ(FindFileItem(data.m_Items, data.m_NameRows, "b", 1), 2);
}

TEST_F(ControlFileTest, TruncatedFilesAreRefusedAtEveryLength) {
    ASSERT_EQ(WriteSmall(), 0);
    const std::string whole = TempDir::Read(Path());
    // ReadBack prefers an open m_File. Closing it makes the reads below open the path afresh, and
    // so see the cut copy.
    m_File.Close();
    // Runs from the empty file to one byte short, 0 to 455. The full length is left out because
    // that file is valid.
    for (size_t n = 0; n < whole.size(); ++n) {
        m_Dir.Write(kControlFileName, whole.substr(0, n));
        CControlFileData data;
        EXPECT_EQ(ReadBack(data), -1) << "cut at " << n;
    }
}

TEST_F(ControlFileTest, GarbledFieldsAreRefused) {
    ASSERT_EQ(WriteSmall(), 0);
    const std::string whole = TempDir::Read(Path());
    m_File.Close();
    // Offsets of the first and third item records in the file WriteSmall makes. Within a record
    // the name length is at 4 and the name at 6, and the other fields follow the name, so their
    // place depends on its length: the folder number is at 10 in item 0 but at 8 in item 2.
    const int item0 = 280, item2 = 280 + 36 + 42;
    // Most values sit just beyond what the file allows. The last record may not be 3 because item
    // 2 ends at record 4, and the folder chain has to continue at 266, not 267. The 64 name row
    // bytes need to start at size - 64, so size - 63 leaves them one byte short.
    struct Case {
        const char* what;
        size_t offset;
        std::string bytes;
    } cases[] = {
        {"ctlcount negative", 0, Bytes().i32(-1).s},
        {"ctlcount past the items", 0, Bytes().i32(4).s},
        {"dircount past its limit", 16, Bytes().i32(100001).s},
        {"delcount above ctlcount", 4, Bytes().i32(4).s},
        {"lastrec below a last record", 12, Bytes().i32(3).s},
        {"preprocessing marker", 12, Bytes().i32(-1700).s},
        {"folder chain skips", 256, Bytes().i32(267).s},
        {"folder path length negative", 260, Bytes().i16(-4).s},
        {"item chain points back", item0, Bytes().i32(0).s},
        {"item name length too long", item0 + 4, Bytes().i16(400).s},
        {"name without its NUL", item0 + 6 + 3, std::string("x")},
        {"NUL inside the name", item0 + 6 + 1, std::string(1, '\0')},
        {"folder number past dircount", item0 + 10, Bytes().i32(2).s},
        {"folder number negative", item0 + 10, Bytes().i32(-1).s},
        {"first record after last", item2 + 12, Bytes().i32(5).s},
        {"unknown status", item2 + 2 + 30, std::string("X")},
        {"unknown type", item2 + 2 + 31, std::string(1, static_cast<char>(kTypeLastKnown + 1))},
        {"name rows past the end", 28, Bytes().i32(int32_t(whole.size()) - 63).s},
        {"name rows inside the items", 28, Bytes().i32(item2).s},
    };
    for (const Case& c : cases) {
        // Starts again from the good file and replaces as many bytes as it inserts, so the length
        // and the other fields stay as they were and the named field is the sole cause of the
        // refusal.
        std::string bad = whole;
        bad.replace(c.offset, c.bytes.size(), c.bytes);
        m_Dir.Write(kControlFileName, bad);
        CControlFileData data;
        EXPECT_EQ(ReadBack(data), -1) << c.what;
    }
}

TEST_F(ControlFileTest, FindFileItemComparesNamesByteForByte) {
    CFileItems items = {
        Item("README", 0, 0, 0, 1, 'A'),  Item("readme", 0, 1, 1, 1, 'A'),   Item("old.txt", 0, 2, 2, 1, 'D'),
        Item("same.txt", 1, 3, 3, 1, 'A'), Item("a*", 0, 4, 4, 1, 'A'),      Item("b?c", 0, 5, 5, 1, 'A'),
        Item("caf\x82", 0, 6, 6, 1, 'A'),
    };
    CNameRows rows;
    // The rows are built in memory, without a control file. Reset takes the number of items before
    // Add enters their names, and the number given to Add is the item's index in the vector, which
    // is what FindFileItem returns.
    rows.Reset(static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) rows.Add(static_cast<int>(i), items[i].m_strName);
    struct Case {
        const char* name;
        int folder;
        // Index into items, or -1 when nothing matches.
        int found;
    } cases[] = {
        {"README", 0, 0},     {"readme", 0, 1},    {"Readme", 0, -1},  // same trigram rows, other bytes
        {"old.txt", 0, -1},                                              // only item voided
        {"same.txt", 0, -1},  {"same.txt", 1, 3},                        // another folder number
        {"abc", 0, -1},       {"a*", 0, 4},                              // '*' is a character
        {"bxc", 0, -1},       {"b?c", 0, 5},                             // and so is '?'
        {"cafe", 0, -1},      {"caf\x82", 0, 6},                         // folds alike, differs
        {"missing.doc", 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(FindFileItem(items, rows, c.name, c.folder), c.found) << c.name;
}

TEST_F(ControlFileTest, FindFileItemOnlyComparesItemsTheRowsAllow) {
    // An item whose name rows were not recorded is not found: the rows do filter.
    CFileItems items = {Item("x.c", 0, 0, 0, 1, 'A')};
    CNameRows rows;
    rows.Reset(1);
    // The item is live and its name and folder match, yet the result is -1 because its row bits
    // are still clear. Adding the name is all that changes before the second search.
    EXPECT_EQ(FindFileItem(items, rows, "x.c", 0), -1);
    rows.Add(0, "x.c");
    EXPECT_EQ(FindFileItem(items, rows, "x.c", 0), 0);
}

// Items refer to a folder by its position in the list, so a stored folder may not move. "/lib/new"
// is found at position 2 but goes to the end as 4, and "/lib/z" stays 3. "/lib/gone" keeps its
// place with m_bFound false, since dropping it would renumber the folders after it.
TEST(MergeFolderRecordsTest, StoredNumbersStayNewFoldersAreAppended) {
    std::vector<CFolderEntry> found = Folders({"/lib", "/lib/a", "/lib/new", "/lib/z"});
    // Set on "/lib/a" to show that the merge carries the found entry's own data along and not just
    // its path.
    found[1].m_nLibraryFolder = 0;
    found[1].m_nFileCount = 7;
    MergeFolderRecords({"/lib", "/lib/a", "/lib/gone", "/lib/z"}, found);
    ASSERT_EQ(found.size(), 5u);
    const char* paths[] = {"/lib", "/lib/a", "/lib/gone", "/lib/z", "/lib/new"};
    const bool present[] = {true, true, false, true, true};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(found[i].m_strPath, paths[i]);
        EXPECT_EQ(found[i].m_bFound, present[i]) << paths[i];
    }
    EXPECT_EQ(found[1].m_nLibraryFolder, 0);
    EXPECT_EQ(found[1].m_nFileCount, 7);
}

// Two stored records with one path have to pair with two different found entries, in order.
// Matching by path alone could give both the first entry, lose the -1 of the second or append a
// third record.
TEST(MergeFolderRecordsTest, APathListedTwiceKeepsBothRecords) {
    // "/lib/b" is a sub-folder of "/lib" and a Library folder of its own.
    std::vector<CFolderEntry> found = Folders({"/lib", "/lib/b", "/lib/b"});
    found[1].m_nLibraryFolder = 0;
    found[2].m_nLibraryFolder = -1;
    MergeFolderRecords({"/lib", "/lib/b", "/lib/b"}, found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[1].m_nLibraryFolder, 0);
    EXPECT_EQ(found[2].m_nLibraryFolder, -1);
    for (const CFolderEntry& e : found) EXPECT_TRUE(e.m_bFound) << e.m_strPath;
}

TEST_F(ControlFileTest, IncrementalRunAppendsAFolderRecordAndMovesTheItems) {
    ASSERT_EQ(WriteSmall(), 0);
    CControlFileData data;
    ASSERT_EQ(ReadBack(data), 0);
    // The next run: a sub-folder created since, with one new document in it.
    std::vector<CFolderEntry> folders = Folders({"/lib", "/lib/new", "/lib/sub"});
    // Has to run before the new item is made, because it decides the folder numbers: "/lib/sub"
    // goes back to its stored 1 and "/lib/new" becomes 2, the folder given to "fresh.c" below.
    MergeFolderRecords(data.m_Folders, folders);
    ASSERT_EQ(folders[2].m_strPath, "/lib/new");
    CFileItems items = data.m_Items;
    items[0].m_cStatus = 'A';
    items[2].m_cStatus = 'A';
    items.push_back(Item("fresh.c", 2, 5, 5, 100, 'A'));
    // Starts from the stored counters and raises just the last record. The write brings the item
    // count from 3 to 4 and the folder count from 2 to 3, while the voided count stays 1.
    CControlCounters counters = data.m_Counters;
    counters.m_nLastRec = 5;
    // Rewrites the file in place. The record for "/lib/new" takes 4 + 2 + 8 = 14 bytes, which
    // moves the first item from 280 to 294, so the item chain and the name rows need new offsets.
    ASSERT_EQ(WriteControlFile(m_Prompt, m_File, m_Dir.Path(), folders, items, counters, "25"), 0);

    CControlFileData after;
    ASSERT_EQ(ReadBack(after), 0);
    EXPECT_EQ(after.m_Counters, (CControlCounters{4, 1, 0, 5, 3}));
    EXPECT_EQ(after.m_Folders, (std::vector<std::string>{"/lib", "/lib/sub", "/lib/new"}));
    EXPECT_EQ(after.m_Items, items);
    EXPECT_EQ(FindFileItem(after.m_Items, after.m_NameRows, "fresh.c", 2), 3);
    EXPECT_EQ(FindFileItem(after.m_Items, after.m_NameRows, "b", 1), 2);
}

TEST_F(ControlFileTest, ReorganisationQuestionAboveThePercent) {
    struct Case {
        // Sizes in bytes that add up to 100 in each case, so the voided size is also the
        // percentage.
        uint32_t voided, live;
        const char* reorg;
        int answer;  // 0: no question
        int result;
    } cases[] = {
        {11, 89, "10", IDYES, 1},  // 11 %: asked, Yes re-indexes
        {11, 89, "10", IDNO, 2},   // declined
        {10, 90, "10", 0, 0},      // exactly 10 %: not asked
        {26, 74, "", IDNO, 2},     // an empty percent reads as 25
        {25, 75, "", 0, 0},
        {0, 100, "0", 0, 0},       // nothing voided
    };
    for (const Case& c : cases) {
        TempDir dir;
        CFile file;
        ASSERT_TRUE(file.Open(ControlFilePath(dir.Path()), OpenMode::Create, Share::Exclusive));
        CFileItems items = {Item("gone.txt", 0, 0, 0, c.voided, 'R'), Item("kept.txt", 0, 1, 1, c.live, 'A')};
        CControlCounters counters{0, 0, 0, 1, 0};
        CScriptedPrompt prompt;
        // An answer is queued only where a question is expected; the message count below checks
        // that it was asked once, or not at all.
        if (c.answer) prompt.Answer(c.answer);
        int result = WriteControlFile(prompt, file, dir.Path(), Folders({"/lib"}), items, counters, c.reorg);
        EXPECT_EQ(result, c.result) << c.voided << "/" << c.reorg;
        ASSERT_EQ(prompt.Messages().size(), c.answer ? 1u : 0u) << c.voided << "/" << c.reorg;
        if (c.answer) {
            EXPECT_EQ(prompt.Messages()[0].text,
                      "The library has reached the reorganization percent point.\n"
                      "Do you want to re-index the library now.");
            EXPECT_EQ(prompt.Messages()[0].buttons, Buttons::YesNo);
        }
        // The counters are brought up to date and the control file stays whatever the answer.
        // After a Yes the result 1 is the caller's sign to re-index; the old index is not deleted
        // here.
        EXPECT_EQ(counters.m_nDelCount, 1);
        EXPECT_TRUE(PathExists(ControlFilePath(dir.Path())));
    }
}

// With no live item left the write closes the control file and deletes it together with the table
// and index files, but leaves the directory. It tells the user and returns 0, so this is not a
// failure.
TEST_F(ControlFileTest, EveryItemVoidLeavesNoIndex) {
    Create();
    m_Dir.Write("tfindex00.tdx", "x");
    m_Dir.Write(kTableFileName, "x");
    CFileItems items = {Item("gone.txt", 0, 0, 0, 10, 'R'), Item("dropped.txt", 0, 0, 0, 20, 'D', 0)};
    CControlCounters counters{2, 0, 0, 3, 1};
    EXPECT_EQ(WriteControlFile(m_Prompt, m_File, m_Dir.Path(), Folders({"/lib"}), items, counters, "25"), 0);
    EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{"The Library is empty. No files available to index."});
    EXPECT_EQ(counters.m_nCtlCount, 0);
    EXPECT_EQ(counters.m_nDelCount, 1);  // the dropped item was voided without being counted
    EXPECT_FALSE(m_File.IsOpen());
    for (const char* name : {kControlFileName, kTableFileName, "tfindex00.tdx"}) EXPECT_FALSE(PathExists(m_Dir / name));
    EXPECT_TRUE(IsDirectory(m_Dir.Path()));
}

// Both stored sizes are 0, so neither a size total nor a percentage can tell whether the Library
// is empty. The live status 'A' has to decide it, and no question or message appears.
TEST_F(ControlFileTest, ALiveItemOfSizeZeroKeepsTheLibrary) {
    // A file of exactly 4 GiB is stored with size 0; it is still a live document.
    Create();
    CFileItems items = {Item("huge.iso", 0, 0, 9, 0, 'A'), Item("gone.txt", 0, 10, 10, 0, 'R')};
    CControlCounters counters{0, 0, 0, 10, 0};
    EXPECT_EQ(WriteControlFile(m_Prompt, m_File, m_Dir.Path(), Folders({"/lib"}), items, counters, "25"), 0);
    EXPECT_TRUE(m_Prompt.Messages().empty());
    EXPECT_EQ(counters.m_nCtlCount, 2);
    EXPECT_TRUE(PathExists(Path()));
}

TEST_F(ControlFileTest, WriteFailureNamesItsCauseAndDeletesNothing) {
    // Both files exist beforehand, so that a deletion on the failure path would show in the checks
    // at the end.
    m_Dir.Write(kControlFileName, Bytes().zeros(20).i32(256).i32(256).i32(256).s);
    m_Dir.Write(kTableFileName, "x");
    // Writing through a read-only descriptor fails with EBADF, whose system text is the last line
    // of the expected message.
    ASSERT_TRUE(m_File.Open(Path(), OpenMode::Read, Share::Exclusive));  // writes fail
    CFileItems items = {Item("a.txt", 0, 0, 0, 10, 'A')};
    CControlCounters counters;
    EXPECT_EQ(WriteControlFile(m_Prompt, m_File, m_Dir.Path(), Folders({"/lib"}), items, counters, "25"), -1);
    EXPECT_EQ(m_Prompt.Texts(),
              std::vector<std::string>{
                  "Error writing the Library Control file.\nCorrect the problem and try again.\nBad file descriptor."});
    EXPECT_TRUE(PathExists(Path()));
    EXPECT_TRUE(PathExists(m_Dir / kTableFileName));
}

TEST(ControlFileMessageTest, CorruptHeader) {
    EXPECT_EQ(CorruptControlFileMessage("Letters"),
              "The Control file for the Library:\n      \"Letters\"\ncontains bad or invalid information.\n"
              "Delete the Library and recreate it!");
    // The limits themselves are accepted, 1000000 items and 100000 folders, and one more of either
    // is refused, as is a negative count.
    EXPECT_TRUE(ControlHeaderInRange(CControlCounters{1000000, 0, 0, 0, 100000}));
    EXPECT_FALSE(ControlHeaderInRange(CControlCounters{1000001, 0, 0, 0, 0}));
    EXPECT_FALSE(ControlHeaderInRange(CControlCounters{0, 0, 0, 0, 100001}));
    EXPECT_FALSE(ControlHeaderInRange(CControlCounters{0, 0, 0, 0, -1}));
}

}  // namespace
}  // namespace tallowfin
