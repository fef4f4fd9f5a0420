// The profile file: lookups, edits that keep the file's order, and the whole-file write.
#include "core/platform/ProfileFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

TEST(ProfileFile, LookupsIgnoreCaseTrimBlanksAndTakeTheFirstOfTwins) {
    CProfileFile p;
    // The first Rank line has blanks on both sides of the key and the value, and the lines end in
    // CR LF. A lookup must return just "Y", so neither the blanks nor the carriage return may stay
    // in the value.
    p.Parse("; a comment\r\n[Setup Values]\r\n  Rank = Y \r\nrank=N\r\n[setup values]\r\nSize=Q\r\n");
    EXPECT_EQ(p.GetString("SETUP VALUES", "RANK"), "Y");
    EXPECT_EQ(p.GetString("Setup Values", "Size", "dflt"), "dflt");  // the twin section is never read
    EXPECT_EQ(p.GetString("Nowhere", "Rank", "dflt"), "dflt");
    // This overload reports by its return value and fills v only on success. The preset text shows
    // that a failed lookup leaves the caller's string alone.
    std::string v = "unchanged";
    EXPECT_FALSE(p.GetString("Setup Values", "Missing", v));
    EXPECT_EQ(v, "unchanged");
}

// A folder's section is named by its path, and a path may hold "]".
TEST(ProfileFile, ASectionNameEndsAtItsLastBracket) {
    CProfileFile p;
    // The header is stored as "[L|/data/old]x [2]]". Ending the name at the first "]" would cut it
    // to "L|/data/old", and the lookup after the second parse would miss.
    p.WriteString("L|/data/old]x [2]", "SubDirs", "Y");
    CProfileFile q;
    q.Parse(p.Text());
    EXPECT_EQ(q.Sections(), (std::vector<std::string>{"L|/data/old]x [2]"}));
    EXPECT_EQ(q.GetString("L|/data/old]x [2]", "SubDirs"), "Y");
}

// The history keys begin with the Library's name, which may begin with "[".
TEST(ProfileFile, AKeyThatBeginsWithABracketIsNoSection) {
    CProfileFile p;
    p.WriteString("Search Values", "Library1", "[Old]");
    p.WriteInt("Search Values", "[Old]Values", 1);
    // The stored line starts with "[" and holds a "]" inside its value, yet it must be read as a
    // key. Library1 above covers the mirror case, a line that ends in "]" but does not start with
    // "[".
    p.WriteString("Search Values", "[Old]Value1", "FullText(\"a]b\")");
    p.WriteString("Search Values", "Library2", "B");
    CProfileFile q;
    q.Parse(p.Text());
    EXPECT_EQ(q.Sections(), (std::vector<std::string>{"Search Values"}));
    EXPECT_EQ(q.GetInt("Search Values", "[Old]Values", 0), 1);
    EXPECT_EQ(q.GetString("Search Values", "[Old]Value1"), "FullText(\"a]b\")");
    EXPECT_EQ(q.GetString("Search Values", "Library2"), "B");
}

TEST(ProfileFile, ValuesAreReadWholeWhateverTheirLength) {
    // The path comes to 11 + 1000 + 4 = 1015 characters, so a reader with a fixed buffer of 1000
    // bytes or less would cut it.
    std::string longPath = "/home/user/" + std::string(1000, 'd') + "/end";
    CProfileFile p;
    p.Parse("[L]\nFolder1=L|" + longPath + "\nExpr=a=b=c\n");
    EXPECT_EQ(p.GetString("L", "Folder1"), "L|" + longPath);
    EXPECT_EQ(p.GetString("L", "Expr"), "a=b=c");  // only the first "=" separates
}

// An empty value gives the default ("SearchCount=" keeps 5 saved searches, not 0).
TEST(ProfileFile, IntegersReadLeadingDigits) {
    // Text without a leading digit, such as "abc", gives 0 and not the default. Only a value that
    // is empty after trimming gives 42, and a number too large for int stops at INT_MAX.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"12", 12}, {"-3", -3}, {"7a", 7}, {"abc", 0}, {"", 42}, {"  ", 42}, {"99999999999999", INT_MAX}};
    for (const auto& c : cases) {
        CProfileFile p;
        p.Parse(std::string("[S]\nK=") + c.text + "\n");
        EXPECT_EQ(p.GetInt("S", "K", 42), c.expected) << c.text;
    }
    // With no section at all the default comes back, the same as for an empty value.
    CProfileFile empty;
    EXPECT_EQ(empty.GetInt("S", "K", 42), 42);
}

TEST(ProfileFile, EditsKeepOrderAndAppendNewSectionsAfterABlankLine) {
    CProfileFile p;
    p.Parse("[A]\nx=1\n\n[B]\ny=2\n");
    p.WriteString("a", "z", "3");      // new key of A goes after its last key, before the blank line
    p.WriteString("B", "Y", "20");     // existing key keeps its place and spelling
    p.WriteString("C", "w", "4");      // new section at the end after one blank line
    p.WriteInt("C", "n", -5);
    // The lookup of "Y" found "y", and the line keeps its lower-case key while the value changes
    // to 20. The blank line that parted A from B still follows A's new last key.
    EXPECT_EQ(p.Text(), "[A]\nx=1\nz=3\n\n[B]\ny=20\n\n[C]\nw=4\nn=-5\n");
    EXPECT_EQ(p.Sections(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(p.Keys("c"), (std::vector<std::string>{"w", "n"}));
}

TEST(ProfileFile, DeletingSectionsAndKeys) {
    CProfileFile p;
    // The note and the blank line before [C] belong to B's range and go with it. The blank line
    // before [B] belongs to A, which is why one blank line is left between A and C.
    p.Parse("[A]\nx=1\n\n[B]\ny=2\n; note\n\n[C]\nz=3\n");
    EXPECT_TRUE(p.DeleteSection("b"));  // with every line up to the next section
    EXPECT_FALSE(p.DeleteSection("B"));
    EXPECT_TRUE(p.DeleteKey("A", "X"));
    EXPECT_FALSE(p.DeleteKey("A", "x"));
    EXPECT_EQ(p.Text(), "[A]\n\n[C]\nz=3\n");
    p.WriteString("B", "y", "again");  // a deleted section comes back at the end
    EXPECT_EQ(p.Text(), "[A]\n\n[C]\nz=3\n\n[B]\ny=again\n");

    // Two headers that differ only in case are one name to a lookup, but both stay in the text as
    // separate sections.
    CProfileFile twins;
    twins.Parse("[T]\nx=1\n[t]\nx=2\n");
    EXPECT_EQ(twins.GetString("T", "x"), "1");
    EXPECT_TRUE(twins.DeleteSection("T"));  // the first goes; its twin is found from then on
    EXPECT_EQ(twins.GetString("T", "x"), "2");
    EXPECT_EQ(twins.Text(), "[t]\nx=2\n");
}

TEST(ProfileFile, LineBreaksInValuesCannotAddKeysOrSections) {
    CProfileFile p;
    // Written as it stands, this value would become three lines, the second a header and the third
    // a key. Each line feed is stored as a blank instead, which keeps the value on one line.
    p.WriteString("S", "Owner", "Bob\n[Evil]\nk=v");
    CProfileFile q;
    q.Parse(p.Text());
    EXPECT_FALSE(q.HasSection("Evil"));
    EXPECT_EQ(q.GetString("S", "Owner"), "Bob [Evil] k=v");
}

TEST(ProfileFile, AFileReadAndWrittenUnchangedStaysByteForByte) {
    const std::string text = "; written by hand\n\n[A]\nx = 1\n# kept\nno equals sign\n\n[B]\ny=2\n";
    CProfileFile p;
    p.Parse(text);
    // Setting x to the value it already has still rewrites its line as key=value, so "x = 1" loses
    // its blanks. The comments, the blank lines and the line without an equals sign come back as
    // they were.
    p.WriteString("A", "x", "1");
    EXPECT_EQ(p.Text(), "; written by hand\n\n[A]\nx=1\n# kept\nno equals sign\n\n[B]\ny=2\n");
}

TEST(ProfileFile, SaveReplacesTheWholeFileAndKeepsItsMode) {
    TempDir dir;
    std::string path = dir.Write("t.cfg", "[A]\nx=1\n");
    ::chmod(path.c_str(), 0640);
    CProfileFile p(path);
    ASSERT_TRUE(p.Load());
    EXPECT_TRUE(p.Exists());
    p.WriteString("A", "x", "2");
    std::string error;
    ASSERT_TRUE(p.Save(&error)) << error;
    EXPECT_EQ(TempDir::Read(path), "[A]\nx=2\n");
    struct stat st{};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits that st_mode also carries. 0640 differs from the 0644 a
    // new file gets under the common umask of 022, so a mode that was not carried over would show.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temp file is left behind.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(ProfileFile, SaveThroughALinkReplacesTheLinkedFile) {
    TempDir dir;
    std::string real = dir.Write("real.cfg", "[A]\nx=1\n");
    std::string link = dir / "link.cfg";
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    CProfileFile p(link);
    ASSERT_TRUE(p.Load());
    p.WriteString("A", "x", "2");
    ASSERT_TRUE(p.Save());
    // Renaming a new file onto the link's own path would turn the link into a plain file and leave
    // real.cfg with the old value. Both are checked, the link here and the target below.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempDir::Read(real), "[A]\nx=2\n");
}

TEST(ProfileFile, AWritableFileInAFolderClosedToNewFilesIsWrittenInPlace) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    TempDir dir;
    // The old value is longer than the new one. Overwriting in place without shortening the file
    // would leave a tail of old digits behind.
    std::string path = dir.Write("shared/t.cfg", "[A]\nx=1111111111\n");
    ::chmod((dir / "shared").c_str(), 0500);
    CProfileFile p(path);
    ASSERT_TRUE(p.Load());
    p.WriteString("A", "x", "2");
    std::string error;
    // At mode 0500 the folder accepts no new entries, but the file itself can still be written.
    // The save therefore has to succeed without creating a file beside it.
    bool saved = p.Save(&error);
    ::chmod(path.c_str(), 0444);
    p.WriteString("A", "x", "3");
    // Now the file is read-only as well, so neither way of saving is open. The result is kept in a
    // variable and checked after the folder's mode is restored.
    bool readOnlySaved = p.Save();
    ::chmod((dir / "shared").c_str(), 0700);
    EXPECT_TRUE(saved) << error;
    EXPECT_FALSE(readOnlySaved);
    // The value 3 exists only in memory. The failed save must leave the result of the last good
    // one on disk.
    EXPECT_EQ(TempDir::Read(path), "[A]\nx=2\n");
}

TEST(ProfileFile, MissingFileReadsEmptyAndFailuresAreReported) {
    TempDir dir;
    CProfileFile missing(dir / "none.cfg");
    // A missing file counts as an empty profile and not as an error, so Exists is what tells the
    // two apart.
    EXPECT_TRUE(missing.Load());
    EXPECT_FALSE(missing.Exists());

    std::filesystem::create_directory(dir / "folder.cfg");
    CProfileFile folder(dir / "folder.cfg");
    std::string error;
    EXPECT_FALSE(folder.Load(&error));
    EXPECT_FALSE(error.empty());
    folder.WriteString("A", "x", "1");
    EXPECT_FALSE(folder.Save(&error));

    CProfileFile nowhere(dir / "no/such/folder/t.cfg");
    nowhere.WriteString("A", "x", "1");
    // The string still holds the message from the folder case. Without clearing it the last check
    // would pass even if this Save reported nothing.
    error.clear();
    EXPECT_FALSE(nowhere.Save(&error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tallowfin
