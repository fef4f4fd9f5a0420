// Segments of large documents: their start, block numbers, name and bytes, the
// cleaning of old segments, and names that try to leave the index folder.
#include "core/results/FileSegment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Lines of 100 bytes (99 letters and a line feed), with some lines replaced.
std::string Lines(int64_t size) {
    // Whole lines are added until the size is reached, then the surplus is cut off. Every multiple
    // of 100 is therefore a line start, which the offsets in the tests rely on.
    std::string s;
    s.reserve(static_cast<size_t>(size));
    while (static_cast<int64_t>(s.size()) < size) s += std::string(99, 'A') + '\n';
    s.resize(static_cast<size_t>(size));
    return s;
}

// Overwrites bytes without inserting, so the size and all later offsets stay the same.
void Put(std::string& s, int64_t at, const std::string& text) { s.replace(static_cast<size_t>(at), text.size(), text); }

class FileSegmentTest : public ::testing::Test {
protected:
    // m_Dir has to be declared before m_Index, whose initializer uses it.
    TempDir m_Dir;
    std::string m_Index = m_Dir.Path() + "/index";
    void SetUp() override { fs::create_directories(m_Index); }
};

TEST_F(FileSegmentTest, SequenceFileStartsAtTheRecordLineBeforeTheHit) {
    std::string doc = Lines(2'500'000);
    Put(doc, 1'100'000, "//");
    Put(doc, 1'200'000, "//");  // the nearest record line before the hit
    // 1'230'050 lies 50 bytes into a line. It is nearer to the hit than 1'200'000, so a search
    // that ignored line starts would stop here.
    Put(doc, 1'230'050, "//");  // inside a line: not a record start
    Put(doc, 1'300'000, "//");  // after the hit
    const std::string path = m_Dir.Write("docs/genome.seq", doc);

    const CFileSegment seg = MakeFileSegment(path, 1'234'567, true, m_Index);
    ASSERT_FALSE(seg.m_strPath.empty());
    // The block number is 1'234'567 / 100'000 rounded down, 12, and the file's 2'500'000 bytes
    // make 25 blocks.
    EXPECT_EQ(seg.m_strPath, m_Index + "/Block 12 of 25 blocks from genome.seq");
    EXPECT_EQ(seg.m_nBlock, 12);
    EXPECT_EQ(seg.m_nBlocks, 25);
    EXPECT_EQ(seg.m_nStart, 1'200'000);
    EXPECT_EQ(TempDir::Read(seg.m_strPath), doc.substr(1'200'000, 100'000));
}

TEST_F(FileSegmentTest, SequenceFileWithoutRecordLinesStartsAtZero) {
    // The upper-case extension must still select the sequence rules. Under the rules for plain
    // text the segment would start at the hit itself.
    const std::string path = m_Dir.Write("flat.SEQ", Lines(2'100'000));
    const CFileSegment seg = MakeFileSegment(path, 1'500'000, true, m_Index);
    EXPECT_EQ(seg.m_nStart, 0);
    // The block number follows the hit, 1'500'000 / 100'000 = 15, even though the segment starts
    // at 0.
    EXPECT_EQ(seg.m_nBlock, 15);
}

TEST_F(FileSegmentTest, FastaStaysOnALineStartElseGoesBackToTheHeaderLine) {
    std::string doc = Lines(2'200'000);
    Put(doc, 1'000'000, ">seq1");
    Put(doc, 1'050'000, "A>notheader");
    const std::string path = m_Dir.Write("reads.fasta", doc);
    EXPECT_EQ(MakeFileSegment(path, 1'100'000, true, m_Index).m_nStart, 1'100'000);  // a line starts there
    // One byte past a line start the search goes back. It passes the ">" at 1'050'001, which is
    // not first on its line, and stops at the header at 1'000'000.
    EXPECT_EQ(MakeFileSegment(path, 1'100'001, true, m_Index).m_nStart, 1'000'000);
    // The hit is inside the header line, so that line's own start is the answer.
    EXPECT_EQ(MakeFileSegment(m_Dir.Write("reads.fas", doc), 1'000'003, true, m_Index).m_nStart, 1'000'000);
}

TEST_F(FileSegmentTest, TextFileStartsExactlyAtTheHitAndTheLastBlockIsShort) {
    std::string doc = Lines(2'000'001);
    const std::string path = m_Dir.Write("log.txt", doc);
    const CFileSegment seg = MakeFileSegment(path, 1'500'007, true, m_Index);
    // The offset is 7 bytes into a line and is kept as it is, because plain text has no records to
    // align to.
    EXPECT_EQ(seg.m_nStart, 1'500'007);
    EXPECT_EQ(TempDir::Read(seg.m_strPath), doc.substr(1'500'007, 100'000));

    const CFileSegment last = MakeFileSegment(path, 1'950'000, false, m_Index);
    // From 1'950'000 only 50'001 bytes are left of the 2'000'001, so the segment is shorter than
    // 100'000 and must not be padded.
    EXPECT_EQ(TempDir::Read(last.m_strPath), doc.substr(1'950'000));  // the file's last byte included
}

TEST_F(FileSegmentTest, OnlyFilesAboveTwoMillionBytesAreLarge) {
    // The limit itself does not count as large; one byte more does.
    EXPECT_FALSE(IsLargeFile(m_Dir.Write("exact.txt", std::string(2'000'000, 'x'))));
    EXPECT_TRUE(IsLargeFile(m_Dir.Write("over.txt", std::string(2'000'001, 'x'))));
    EXPECT_FALSE(IsLargeFile(m_Dir / "missing.txt"));
    EXPECT_FALSE(IsLargeFile(m_Dir.Path()));
}

TEST_F(FileSegmentTest, MakingASegmentRemovesOnlyOldSegmentFiles) {
    const std::string outside = m_Dir.Write("outside.txt", "keep me");
    m_Dir.Write("index/Block 1 of 30 blocks from old.txt", "old");
    m_Dir.Write("index/tfindex.ctl", "control");
    m_Dir.Write("index/tfindex00.tdx", "block");
    // This name begins with "Block" but has no blank after it, so it must stay. "Block folder" has
    // the blank and stays because it is a folder.
    m_Dir.Write("index/Blockade.txt", "not a segment");
    fs::create_directories(m_Index + "/Block folder");
    fs::create_symlink(outside, m_Index + "/Block link");  // the link goes, its target stays

    const CFileSegment seg = MakeFileSegment(m_Dir.Write("big.txt", Lines(2'300'000)), 5, false, m_Index);
    ASSERT_FALSE(seg.m_strPath.empty());
    EXPECT_FALSE(fs::exists(m_Index + "/Block 1 of 30 blocks from old.txt"));
    EXPECT_TRUE(fs::exists(m_Index + "/tfindex.ctl"));
    EXPECT_TRUE(fs::exists(m_Index + "/tfindex00.tdx"));
    EXPECT_TRUE(fs::exists(m_Index + "/Blockade.txt"));
    EXPECT_TRUE(fs::is_directory(m_Index + "/Block folder"));
    // Removal must act on the link and not on what it points to, which is why the outside file is
    // read again below.
    EXPECT_FALSE(fs::is_symlink(m_Index + "/Block link"));
    EXPECT_EQ(TempDir::Read(outside), "keep me");
}

TEST_F(FileSegmentTest, HostileNamesStayInTheIndexFolder) {
    const std::string doc = Lines(2'100'000);
    // The name has 254 characters. The prefix "Block 0 of 21 blocks from " adds 26, which would
    // exceed the 255 bytes a file name may have, so the name has to be shortened.
    const std::string longName = std::string(250, 'n') + ".seq";
    const std::string names[] = {"..\\..\\evil.txt", "-rf .txt", "new\nline.txt", longName};
    for (const std::string& name : names) {
        const std::string path = m_Dir.Write("docs/" + name, doc);
        const CFileSegment seg = MakeFileSegment(path, 0, false, m_Index);
        ASSERT_FALSE(seg.m_strPath.empty()) << name;
        // Whatever the document is called, the segment must be a direct child of the index folder,
        // and its bytes must still be the document's first block.
        EXPECT_EQ(fs::path(seg.m_strPath).parent_path(), fs::path(m_Index)) << name;
        EXPECT_LE(fs::path(seg.m_strPath).filename().string().size(), 255u);
        EXPECT_EQ(TempDir::Read(seg.m_strPath), doc.substr(0, 100'000)) << name;
    }
    // The long name keeps its extension, so the sequence rules still know the segment.
    EXPECT_EQ(fs::path(MakeFileSegment(m_Dir / ("docs/" + longName), 0, false, m_Index).m_strPath).extension(), ".seq");

    // A folder path in place of a document makes no segment.
    EXPECT_TRUE(MakeFileSegment(m_Dir / "docs/..", 0, false, m_Index).m_strPath.empty());
}

TEST_F(FileSegmentTest, ALinkPlantedUnderTheSegmentNameIsNotFollowed) {
    const std::string outside = m_Dir.Write("victim.txt", "untouched");
    const std::string path = m_Dir.Write("big.txt", Lines(2'100'000));
    // The planted name must be exactly the one the call will use: offset 0 is block 0, and
    // 2'100'000 bytes are 21 blocks. With any other name the test would not meet the link at all.
    fs::create_symlink(outside, m_Index + "/Block 0 of 21 blocks from big.txt");
    const CFileSegment seg = MakeFileSegment(path, 0, false, m_Index);
    ASSERT_FALSE(seg.m_strPath.empty());
    // A regular file has taken the link's place, so the segment's bytes did not go to the outside
    // file.
    EXPECT_FALSE(fs::is_symlink(seg.m_strPath));
    EXPECT_EQ(TempDir::Read(outside), "untouched");
}

TEST_F(FileSegmentTest, FailuresGiveAnEmptyPath) {
    const std::string path = m_Dir.Write("big.txt", Lines(2'100'000));
    // A failure shows only in the empty m_strPath, so callers have to test it before using the
    // segment.
    EXPECT_TRUE(MakeFileSegment(m_Dir / "missing.txt", 0, false, m_Index).m_strPath.empty());
    EXPECT_TRUE(MakeFileSegment(path, 0, false, m_Dir / "no-such-folder").m_strPath.empty());
    EXPECT_TRUE(MakeFileSegment(path, 0, false, "").m_strPath.empty());
}

TEST(FileSegmentBlocks, BlockOffsetsStayInsideTheFile) {
    // 25 full blocks end at 2'500'000 and the remaining 50'000 bytes form the last one.
    EXPECT_EQ(LastBlockOffset(2'550'000), 2'500'000);
    EXPECT_EQ(LastBlockOffset(2'500'000), 2'400'000);  // an exact multiple has no empty last block
    EXPECT_EQ(LastBlockOffset(0), 0);
    CFileSegment seg;
    seg.m_nFileSize = 2'550'000;
    seg.m_nStart = 2'450'000;
    EXPECT_EQ(NextBlockOffset(seg), -1);  // its next block would start at the end
    seg.m_nStart = 2'400'000;
    // 2'400'000 + 100'000 is still below the size of 2'550'000, so a next block exists, even if a
    // short one.
    EXPECT_EQ(NextBlockOffset(seg), 2'500'000);
    EXPECT_EQ(PreviousBlockOffset(seg), 2'300'000);
    seg.m_nStart = 50'000;
    // Going back 100'000 from 50'000 would be negative, so it stops at 0. Only a segment that
    // already starts at 0 gets -1, for no previous block.
    EXPECT_EQ(PreviousBlockOffset(seg), 0);
    seg.m_nStart = 0;
    EXPECT_EQ(PreviousBlockOffset(seg), -1);
}

}  // namespace
}  // namespace tallowfin
