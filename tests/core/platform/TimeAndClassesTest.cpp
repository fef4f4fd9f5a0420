// FILETIME and date-time conversions, the fixed character classes, and the sorted
// directory enumeration.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform/CharClass.h"
#include "core/platform/Directory.h"
#include "core/platform/Format.h"
#include "core/platform/Time.h"
#include "support/TempDir.h"

using namespace tallowfin;
using tallowfin::testing::TempDir;

TEST(Time, FileTimeOfTheUnixEpoch) {
    timespec ts{0, 0};
    // FileTime counts steps of 100 ns from 1601-01-01. The Unix epoch lies 11,644,473,600 seconds
    // later, which times 10,000,000 gives this number.
    EXPECT_EQ(FileTimeFromTimespec(ts), 116444736000000000ULL);
    // Fifteen steps of 100 ns are 1500 ns.
    timespec back = TimespecFromFileTime(116444736000000000ULL + 15);
    EXPECT_EQ(back.tv_sec, 0);
    EXPECT_EQ(back.tv_nsec, 1500);
}

TEST(Time, DateTimeDaysSince1899) {
    EXPECT_DOUBLE_EQ(MakeDateTime({1899, 12, 30}), 0.0);
    EXPECT_DOUBLE_EQ(MakeDateTime({1900, 1, 1}), 2.0);
    // From 1900-01-01, day 2, to 2000-01-01 there are 100 * 365 + 24 leap days = 36524 days, which
    // gives 36526. Noon adds the half.
    EXPECT_DOUBLE_EQ(MakeDateTime({2000, 1, 1, 12, 0, 0}), 36526.5);
    DateParts p = SplitDateTime(36526.5);
    EXPECT_EQ(p.year, 2000);
    EXPECT_EQ(p.month, 1);
    EXPECT_EQ(p.day, 1);
    EXPECT_EQ(p.hour, 12);
}

TEST(Time, DayPastMonthEndIsClamped) {
    // The day stops at the month's end and does not roll over into March. The next line has the
    // leap year, where the limit is 29.
    EXPECT_DOUBLE_EQ(MakeDateTime({2023, 2, 31}), MakeDateTime({2023, 2, 28}));
    EXPECT_DOUBLE_EQ(MakeDateTime({2024, 2, 30}), MakeDateTime({2024, 2, 29}));
    EXPECT_DOUBLE_EQ(MakeDateTime({2024, 4, 31}), MakeDateTime({2024, 4, 30}));
}

TEST(Time, FileTimeAndDateTimeRoundTrip) {
    // 10:30:05 is 37805 / 86400 of a day, which a double cannot hold exactly. Plain truncation on
    // the way back could give second 4, so the conversion has to round.
    FileTime ft = FileTimeFromDateTime(MakeDateTime({2021, 6, 15, 10, 30, 5}));
    DateParts p = SplitDateTime(DateTimeFromFileTime(ft));
    EXPECT_EQ(p.year, 2021);
    EXPECT_EQ(p.month, 6);
    EXPECT_EQ(p.day, 15);
    EXPECT_EQ(p.hour, 10);
    EXPECT_EQ(p.minute, 30);
    EXPECT_EQ(p.second, 5);
}

TEST(CharClass, HighBytesAreCaselessLetters) {
    using namespace charclass;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // never end.
    for (int c = 0x80; c < 0x100; ++c) {
        EXPECT_TRUE(IsAlpha(static_cast<unsigned char>(c)));
        EXPECT_FALSE(IsUpper(static_cast<unsigned char>(c)));
        EXPECT_FALSE(IsLower(static_cast<unsigned char>(c)));
        EXPECT_EQ(ToUpper(static_cast<unsigned char>(c)), c);
    }
    EXPECT_TRUE(IsPunct('\''));
    EXPECT_TRUE(IsSpace('\t'));
    EXPECT_FALSE(IsPunct(' '));
    EXPECT_EQ(ToUpper('q'), 'Q');
    EXPECT_TRUE(IsDigit('7'));
    EXPECT_FALSE(IsAlpha('7'));
}

TEST(Directory, EnumerationSortsByUpperCasedNameThenBytes) {
    TempDir dir;
    for (const char* n : {"b.txt", "A.txt", "a.txt", "_x", "B", "a"}) dir.Write(n, "x");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.Path(), entries));
    std::vector<std::string> names;
    for (auto& e : entries) names.push_back(e.name);
    // Upper-casing puts "_" (0x5F) after the letters, whereas lower-casing would put it before
    // them. "A.txt" and "a.txt" are equal once upper-cased, so their raw bytes decide.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "A.txt", "a.txt", "B", "b.txt", "_x"}));
}

TEST(Directory, SubfoldersLeaveOutFilesAndLinks) {
    TempDir dir;
    dir.Write("file", "x");
    for (const char* n : {"b", "A", "a"}) std::filesystem::create_directory(dir / n);
    // The link leads to a real folder and must still be left out, so entries are judged without
    // following links.
    std::filesystem::create_directory_symlink(dir / "a", dir / "link");
    std::filesystem::create_symlink(dir / "file", dir / "filelink");
    std::vector<std::string> names;
    ASSERT_TRUE(ListSubfolders(dir.Path(), names));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_FALSE(ListSubfolders(dir / "missing", names));
}

TEST(Directory, FolderHasEntries) {
    TempDir dir;
    std::filesystem::create_directory(dir / "empty");
    EXPECT_FALSE(FolderHasEntries(dir / "empty"));
    // A missing folder gives the same answer as an empty one, so callers cannot tell the two apart
    // by this function.
    EXPECT_FALSE(FolderHasEntries(dir / "missing"));
    dir.Write("empty/.hidden", "x");
    EXPECT_TRUE(FolderHasEntries(dir / "empty"));
}

TEST(Directory, PathHelpers) {
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/", "b"), "/b");
    EXPECT_EQ(ParentPath("/a/b"), "/a");
    // The parent of a top-level name is "/" and not an empty string. In the same way, trimming
    // must keep the lone slash of the root.
    EXPECT_EQ(ParentPath("/a"), "/");
    EXPECT_EQ(BaseName("/a/b/"), "b");
    EXPECT_EQ(TrimTrailingSlash("/"), "/");
}

TEST(Format, LongLinesAreWrittenWhole) {
    // The text is longer than the buffers usually set aside for formatted output, so a fixed one
    // of up to 5000 bytes would cut it.
    std::string big(5000, 'x');
    EXPECT_EQ(Format("\n%s|%d", big.c_str(), 42), "\n" + big + "|42");
}
