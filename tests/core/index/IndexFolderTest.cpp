// The index folder: where it lies, which files exist, whether the control file opens
// and holds sound counters, the messages, and deleting the set.
#include "core/index/IndexFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/app/TallowfinApp.h"
#include "core/index/ControlFile.h"
#include "core/platform/Directory.h"
#include "core/platform/Prompt.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Builds the 20 bytes of counters a control file begins with: five 32-bit values, lowest byte
// first, in the order ctl, del, blk, last, dir. For example -1700 is 0xFFFFF95C and comes out as
// the bytes 5C F9 FF FF.
std::string Counters(int32_t ctl, int32_t del, int32_t blk, int32_t last, int32_t dir) {
    std::string s;
    // The cast to unsigned makes the shift work on the two's complement bits, so negative counters
    // such as the -1700 marker keep their exact byte pattern.
    for (int32_t v : {ctl, del, blk, last, dir})
        for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// Gives each test an application whose local and network roots are two different folders below one
// temp folder. A path resolved against the wrong root therefore shows up as a wrong folder or a
// missing file. m_Prompt is declared before m_App because m_App is constructed from it, and
// members are built in declaration order.
class IndexFolderTest : public ::testing::Test {
protected:
    IndexFolderTest() : m_App(m_Prompt) {
        m_App.m_strLocalIndexRoot = m_Dir / "local";
        m_App.m_strNetworkIndexRoot = m_Dir / "net";
    }
    // Spelled out by hand instead of calling IndexFolderPath, so the tests have an expected path
    // that doesn't depend on the function they check. It only names the folder and doesn't create
    // it.
    std::string Folder() const { return m_Dir / "local/Letters"; }
    // Tests call this without creating the folder first, so it relies on m_Dir.Write making the
    // parent folders. A second call with the same name replaces the contents, which the tables of
    // cases below depend on.
    void Put(const std::string& name, const std::string& bytes) { m_Dir.Write("local/Letters/" + name, bytes); }

    TempDir m_Dir;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App;
};

// Scope "2" leads to the local root and "4" to the network root; the Library's name is the last
// part of the path in both cases.
TEST_F(IndexFolderTest, FolderByScope) {
    CLibrary lib;
    lib.m_strName = "Letters";
    lib.m_strScope = "2";
    EXPECT_EQ(IndexFolderPath(m_App, lib), m_Dir / "local/Letters");
    lib.m_strScope = "4";
    EXPECT_EQ(IndexFolderPath(m_App, lib), m_Dir / "net/Letters");
    // The block number is written as two base 36 digits: 36 is 1 * 36 + 0, hence "10". Code that
    // builds or parses these names as decimal would look for the wrong file.
    EXPECT_EQ(BlockFilePath(Folder(), 36), Folder() + "/tfindex10.tdx");
    EXPECT_EQ(WorkFilePath(Folder()), Folder() + "/tfindex.@@@");
}

TEST_F(IndexFolderTest, CreateIndexFolder) {
    EXPECT_FALSE(IndexFolderExists(m_App, IndexLocation::Local, "Letters"));
    EXPECT_EQ(CreateIndexFolder(m_Prompt, Folder()), 0);
    EXPECT_TRUE(IndexFolderExists(m_App, IndexLocation::Local, "Letters"));
    // An existing folder counts as success, so callers need not test for it first.
    EXPECT_EQ(CreateIndexFolder(m_Prompt, Folder()), 0);  // already there
    // "plain" is a regular file, so no folder can be made below it. This fails for root too, which
    // a folder with its permissions removed would not.
    const std::string blocked = m_Dir.Write("plain", "x") + "/Letters";
    EXPECT_EQ(CreateIndexFolder(m_Prompt, blocked), -1);
    // The list holds exactly one message, which also shows that the two successful calls above
    // said nothing.
    EXPECT_EQ(m_Prompt.Texts(),
              std::vector<std::string>{"Could not create the Tallowfin Index folder:\n      \"" + blocked + "\"\n" +
                                       "Check the folder name or its path for errors."});
}

// The result is a set of bits, one for each missing file: 1 for the control file, 2 for block file
// 0 and 4 for the table file. With nothing there it is 1 + 2 + 4 = 7, and each file put in place
// clears its bit.
TEST_F(IndexFolderTest, CheckIndexFilesFlags) {
    EXPECT_EQ(CheckIndexFiles(m_App, IndexLocation::Local, "Letters"), 7);
    Put("tfindex.ctl", Counters(1, -1700, -1700, -1700, 1));
    Put("tfindex.tbl", std::string(4, '\0'));
    EXPECT_EQ(CheckIndexFiles(m_App, IndexLocation::Local, "Letters"), kBlockFile0Missing);  // preprocessed
    EXPECT_TRUE(TableFileExists(m_App, IndexLocation::Local, "Letters"));
    // An empty file is enough to clear the last bit, since this check looks at whether the files
    // exist and not at what they hold.
    Put("tfindex00.tdx", "");
    EXPECT_EQ(CheckIndexFiles(m_App, IndexLocation::Local, "Letters"), 0);
    // The same Library name under the network root still lacks all three files, so the location
    // and not just the name decides what is checked.
    EXPECT_EQ(CheckIndexFiles(m_App, IndexLocation::Network, "Letters"), 7);
}

// Several bits can be set but only one message is given. For 7 the control file (1) wins; for 6,
// which is 4 + 2, the table file (4) wins over the block file; the block file's message comes only
// when 2 stands alone.
TEST_F(IndexFolderTest, CheckIndexFilesMessagesInTheOrderOneFourTwo) {
    const std::string head = "\n      \"Letters\"\n";
    EXPECT_EQ(CheckIndexFilesMessage(7, "Letters"),
              "The Control file is missing from Library:" + head + "Delete the Library and recreate it.");
    EXPECT_EQ(CheckIndexFilesMessage(6, "Letters"),
              "The Setup information is missing for Library:" + head +
                  "You should delete the Library and recreate it!!");
    EXPECT_EQ(CheckIndexFilesMessage(2, "Letters"), "The Tallowfin Index for the Library:" + head +
                                                        "is missing or has not been created.\n"
                                                        "You must Index the Library before Searching.");
    EXPECT_EQ(CheckIndexFilesMessage(0, "Letters"), "");
}

TEST_F(IndexFolderTest, CheckControlFileResults) {
    // The counters are judged one after another and a later finding replaces an earlier one. With
    // del -1700 and blk -5 the marker is found first and the bad counter then replaces it; with
    // del -5 and last -1700 it is the other way round. The directory count is judged after the
    // control count, so a bad one hides a bad control count. The 19 byte case holds sound values
    // and fails only for its length, one byte short of 20.
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {
        {"indexed", Counters(3, 1, 0, 40, 2), kControlValid},
        {"preprocessed", Counters(3, -1700, -1700, -1700, 2), kControlNotIndexed},
        {"ctlcount 0", Counters(0, 0, 0, 0, 1), kControlBadCtlCount},
        {"ctlcount too large", Counters(1000001, 0, 0, 0, 1), kControlBadCtlCount},
        {"dircount negative", Counters(3, 0, 0, 0, -1), kControlBadDirCount},
        {"dircount overrides ctlcount", Counters(0, 0, 0, 0, 100001), kControlBadDirCount},
        {"delcount too large", Counters(3, 100001, 0, 0, 1), kControlBadCounter},
        {"lastrec too large", Counters(3, 0, 0, 10000001, 1), kControlBadCounter},
        {"later counter overrides the marker", Counters(3, -1700, -5, 0, 1), kControlBadCounter},
        {"marker overrides an earlier counter", Counters(3, -5, 0, -1700, 1), kControlNotIndexed},
        {"too short for the counters", Counters(3, 0, 0, 0, 1).substr(0, 19), kControlBadCounter},
    };
    for (const Case& c : cases) {
        Put("tfindex.ctl", c.bytes);
        EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Letters"), c.result) << c.what;
    }
    // Readers share the file: one holding it open (or locked) keeps no other out.
    CFile holder;
    // The file still holds the 19 bytes of the last case, so kControlBadCounter below proves that
    // the file was opened and read despite the holder. A lock that kept readers out would give
    // kControlCannotOpen instead.
    ASSERT_TRUE(holder.Open(ControlFilePath(Folder()), OpenMode::Read, Share::Exclusive));
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Letters"), kControlBadCounter);
    holder.Close();
    RemoveFile(ControlFilePath(Folder()));
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Letters"), kControlCannotOpen);
}

TEST_F(IndexFolderTest, CheckControlFileMessages) {
    const std::string head = "\n      \"Letters\"\n";
    EXPECT_EQ(CheckControlFileMessage(1, "Letters"),
              "The Control file for the Library:" + head +
                  "does not exist or it could be in use by another process.\n"
                  "Fix this problem and retry the search!!\n\n"
                  "NOTE:\tIf the Control file is not in current use\n"
                  "     \tdelete the Library and recreate it.");
    // Results 2 and 3 are different findings but call for the same remedy, so they share one text.
    for (int r : {2, 3})
        EXPECT_EQ(CheckControlFileMessage(r, "Letters"),
                  "The Tallowfin Index for the Library:" + head + "has been corrupted. Reindex the Library.\n");
    EXPECT_EQ(CheckControlFileMessage(4, "Letters"),
              "The Tallowfin Index for the Library:" + head + "has not been created. Index the Library.\n");
    EXPECT_EQ(CheckControlFileMessage(5, "Letters"), "The Control file for the Library:" + head +
                                                         "has been corrupted and contains bad data.\n"
                                                         "Try deleting the Library and recreating it.");
    EXPECT_EQ(CheckControlFileMessage(0, "Letters"), "");
}

TEST_F(IndexFolderTest, OpenControlFileMessages) {
    const std::string path = ControlFilePath(Folder());
    CFile file;
    CControlCounters counters;
    // Nothing has been put in the folder yet, so this is the plain "not found" case, message 602.
    EXPECT_EQ(OpenControlFile(file, path, counters), 602);
    Put("tfindex.ctl", Counters(5, -1700, -1700, -1700, 2));
    // Counters holding the -1700 marker are accepted here: a Library that is only preprocessed has
    // a control file that can be opened. CheckControlFile reports the same state as not indexed.
    ASSERT_EQ(OpenControlFile(file, path, counters), 0);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(counters, (CControlCounters{5, -1700, -1700, -1700, 2}));
    // A second opener shares it.
    CFile second;
    EXPECT_EQ(OpenControlFile(second, path, counters), 0);
    EXPECT_TRUE(second.IsOpen());
    second.Close();
    // The file must be closed before the loop, otherwise the IsOpen check there could not tell
    // whether a failed call leaves the file closed.
    file.Close();
    // A negative control count, a negative directory count, and a header cut to 12 bytes, which
    // holds just three of the five counters. Each is reported as corrupt, and the file that was
    // opened to read them is not left open.
    for (const std::string& bytes : {Counters(-1, 0, 0, 0, 2), Counters(1, 0, 0, 0, -3), Counters(1, 0, 0, 0, 1).substr(0, 12)}) {
        Put("tfindex.ctl", bytes);
        EXPECT_EQ(OpenControlFile(file, path, counters), 614);
        EXPECT_FALSE(file.IsOpen());
    }
    // Root may open a file whatever its permission bits say, so the access denied case can't be
    // produced when the tests run as root.
    if (::geteuid() != 0) {
        Put("tfindex.ctl", Counters(1, 0, 0, 0, 1));
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        EXPECT_EQ(OpenControlFile(file, path, counters), 603);
    }
}

// Each file has its own run of four ids for not found, access denied, sharing violation and other:
// 602 to 605 for the control file, 606 to 609 for block 0, 610 to 613 for the table. Running out
// of file handles has nothing to do with which file it was, so it gives 601 for each of them, and
// no cause gives 0.
TEST(IndexMessageTest, OpenFailuresByFileAndCause) {
    struct Case {
        IndexFile file;
        OpenCause cause;
        int id;
    } cases[] = {
        {IndexFile::Control, OpenCause::NotFound, 602},       {IndexFile::Control, OpenCause::TooManyOpenFiles, 601},
        {IndexFile::Control, OpenCause::AccessDenied, 603},   {IndexFile::Control, OpenCause::SharingViolation, 604},
        {IndexFile::Control, OpenCause::Other, 605},          {IndexFile::Block0, OpenCause::NotFound, 606},
        {IndexFile::Block0, OpenCause::TooManyOpenFiles, 601}, {IndexFile::Block0, OpenCause::AccessDenied, 607},
        {IndexFile::Block0, OpenCause::SharingViolation, 608}, {IndexFile::Block0, OpenCause::Other, 609},
        {IndexFile::Table, OpenCause::NotFound, 610},          {IndexFile::Table, OpenCause::TooManyOpenFiles, 601},
        {IndexFile::Table, OpenCause::AccessDenied, 611},      {IndexFile::Table, OpenCause::SharingViolation, 612},
        {IndexFile::Table, OpenCause::Other, 613},             {IndexFile::Table, OpenCause::None, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenFailureMessage(c.file, c.cause), c.id);
    // Covers 614 as well, the corrupt control file, which belongs to no open cause and so is
    // missing from the table above.
    for (int id = 601; id <= 614; ++id) EXPECT_FALSE(IndexMessageText(id).empty()) << id;
    EXPECT_EQ(IndexMessageText(600), "");
    EXPECT_EQ(IndexMessageText(604),
              "A sharing violation has occured on the Control file for the selected Library.\n"
              "Resolve this problem and try again.");
    EXPECT_EQ(IndexMessageText(609),
              "An unspecified error occured accesing the Index file for the selected Library.\n"
              "Try to resolve this problem and try again.");
    EXPECT_EQ(IndexMessageText(613),
              "An unspecified error occured accessing the table file for the specified Library.\n"
              "Try to resolve this problem and try again.");
    EXPECT_EQ(IndexMessageText(614), "The Control file is corrupt.\nResolve the problem and try again.");
}

TEST_F(IndexFolderTest, DeletingBlockFilesAndTheSet) {
    // Block 2 is left out on purpose to make a gap in the sequence, and notes.txt stands for a
    // file that is not part of the set.
    for (const char* name : {"tfindex00.tdx", "tfindex01.tdx", "tfindex03.tdx", "tfindex.ctl", "tfindex.tbl",
                             "tfindex.@@@", "notes.txt"})
        Put(name, "x");
    EXPECT_EQ(DeleteBlockFiles(Folder()), 2);  // stops at the missing block 2
    EXPECT_FALSE(PathExists(Folder() + "/tfindex01.tdx"));
    EXPECT_TRUE(PathExists(Folder() + "/tfindex03.tdx"));

    CFile control;
    ASSERT_TRUE(control.Open(ControlFilePath(Folder()), OpenMode::ReadWrite, Share::Exclusive));
    // Takes the control file while it is still open and closes it itself. Unlike DeleteBlockFiles
    // it also gets rid of block 3 behind the gap, as the listing below shows.
    DeleteIndexFiles(control, Folder());
    EXPECT_FALSE(control.IsOpen());
    std::vector<DirEntry> left;
    ASSERT_TRUE(ListDirectory(Folder(), left));
    // Has to stop the test when it fails, because left[0] is read next.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "notes.txt");
    EXPECT_EQ(CheckIndexFiles(m_App, IndexLocation::Local, "Letters"), 7);
}

}  // namespace
}  // namespace tallowfin
