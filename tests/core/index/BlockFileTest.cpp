// Block file names, row lengths, continuation after lastrec, and Outdex's bytes.
#include "core/index/BlockFile.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/index/IndexFolder.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Prompt.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

TEST(BlockFileNameTest, TwoBase36Digits) {
    struct Case {
        int block;
        const char* name;
    } cases[] = {{0, "tfindex00.tdx"}, {9, "tfindex09.tdx"},  {10, "tfindex0A.tdx"}, {35, "tfindex0Z.tdx"},
                 {36, "tfindex10.tdx"}, {37, "tfindex11.tdx"}, {1295, "tfindexZZ.tdx"}, {1296, ""},
                 {-1, ""}};
    for (const Case& c : cases) EXPECT_EQ(BlockFileName(c.block), c.name) << c.block;
}

TEST(BlockFileTest, RowBytesOfABlock) {
    struct Case {
        int32_t lastrec;
        int block;
        int bytes;
    } cases[] = {
        {9, 0, 2},            // 10 records
        {7, 0, 1},            // 8 records
        {65535, 0, 8192},     // full block
        {65535, 1, 0},        // nothing in block 1 yet
        {65536, 1, 1},        // its first record
        {200000, 0, 8192},    // earlier blocks are full
        {200000, 3, 425},     // 200000 - 196608 = 3392 -> 3393 records
    };
    for (const Case& c : cases) EXPECT_EQ(BlockRowBytes(c.lastrec, c.block), c.bytes) << c.lastrec << "/" << c.block;
}

TEST(BlockFileTest, ContinuationAfterLastRec) {
    struct Case {
        int32_t lastrec;
        int32_t next;
        int bytesOnDisk;
        int position;
    } cases[] = {
        {7, 8, 1, 8},            // 8 records: the first byte stays, new bits start in the second
        {9, 10, 2, 2},           // 10 records: the second byte gains bits 2..7
        {15, 16, 2, 8},
        {65535, 65536, 0, 0},    // a new block file, nothing carried over
        {65536, 65537, 1, 1},
        {131070, 131071, 8192, 7},
    };
    for (const Case& c : cases) {
        CBlockContinuation k = ContinueAfter(c.lastrec);
        EXPECT_EQ(k.m_nNextRecord, c.next) << c.lastrec;
        EXPECT_EQ(k.m_nBytesOnDisk, c.bytesOnDisk) << c.lastrec;
        EXPECT_EQ(k.m_nRecordPosition, c.position) << c.lastrec;
    }
}

class OutdexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Block.Allocate()); }

    // A block file of 769 rows of rowBytes, row j filled by fill(j, byte).
    template <typename Fill>
    std::string MakeBlockFile(int block, int rowBytes, Fill fill) {
        std::string bytes(static_cast<size_t>(kBlockRows) * static_cast<size_t>(rowBytes), '\0');
        for (int j = 0; j < kBlockRows; ++j)
            for (int b = 0; b < rowBytes; ++b)
                bytes[static_cast<size_t>(j * rowBytes + b)] = static_cast<char>(fill(j, b));
        return m_Dir.Write(BlockFileName(block), bytes);
    }
    std::string Row(const std::string& file, int rowBytes, int j) {
        return file.substr(static_cast<size_t>(j * rowBytes), static_cast<size_t>(rowBytes));
    }

    TempDir m_Dir;
    CIndexBlock m_Block;
    CScriptedPrompt m_Prompt;
};

TEST_F(OutdexTest, BlockOfTenRecordsHasRowsOfTwoBytes) {
    m_Block.SetBit(5, 0);                   // record 0, pattern row 5
    m_Block.SetBit(kEndOfDocumentRow, 9);   // record 9 ends a document
    m_Block.SetBit(767, 8);
    ASSERT_EQ(Outdex(m_Prompt, m_Dir.Path(), 0, m_Block, 0, 10), 0);
    std::string file = TempDir::Read(m_Dir / "tfindex00.tdx~");
    ASSERT_EQ(file.size(), 1538u);
    EXPECT_EQ(Row(file, 2, 5), std::string("\x80\x00", 2));
    EXPECT_EQ(Row(file, 2, 767), std::string("\x00\x80", 2));
    EXPECT_EQ(Row(file, 2, 768), std::string("\x00\x40", 2));
    EXPECT_EQ(Row(file, 2, 0), std::string("\x00\x00", 2));
    EXPECT_TRUE(m_Prompt.Messages().empty());
    EXPECT_FALSE(PathExists(m_Dir / "tfindex.@@@"));
    // The in-memory block is empty again.
    EXPECT_FALSE(m_Block.TestBit(5, 0));
    EXPECT_FALSE(m_Block.TestBit(kEndOfDocumentRow, 9));
}

TEST_F(OutdexTest, FullBlockAndSecondBlock) {
    m_Block.SetBit(0, 65535);
    ASSERT_EQ(Outdex(m_Prompt, m_Dir.Path(), 36, m_Block, 0, kRecordsPerBlock), 0);
    std::string file = TempDir::Read(m_Dir / "tfindex10.tdx~");
    ASSERT_EQ(file.size(), 6299648u);
    EXPECT_EQ(static_cast<unsigned char>(file[8191]), 0x01);
}

TEST_F(OutdexTest, ContinuingABlockOfEightRecordsKeepsItsBytes) {
    // Block 0 holds records 0-7 (lastrec 7): one byte per row.
    MakeBlockFile(0, 1, [](int j, int) { return j == 3 ? 0xA5 : j == 768 ? 0x01 : 0; });
    CBlockContinuation k = ContinueAfter(7);
    ASSERT_EQ(k.m_nBytesOnDisk, 1);
    // Records 8 and 9 in row 3; record 9 ends its document.
    m_Block.SetBit(3, k.m_nRecordPosition);
    m_Block.SetBit(3, k.m_nRecordPosition + 1);
    m_Block.SetBit(768, k.m_nRecordPosition + 1);
    ASSERT_EQ(Outdex(m_Prompt, m_Dir.Path(), 0, m_Block, k.m_nBytesOnDisk, k.m_nRecordPosition + 2), 0);
    std::string file = TempDir::Read(m_Dir / "tfindex00.tdx~");
    ASSERT_EQ(file.size(), 769u * 2);
    EXPECT_EQ(Row(file, 2, 3), std::string("\xA5\xC0", 2));
    EXPECT_EQ(Row(file, 2, 768), std::string("\x01\x40", 2));
    EXPECT_EQ(Row(file, 2, 4), std::string("\x00\x00", 2));
}

TEST_F(OutdexTest, ContinuingABlockOfTenRecordsMergesTheLastByte) {
    // Block 2 holds records 0-9 (lastrec 131,081): two bytes per row.
    MakeBlockFile(2, 2, [](int j, int b) { return j == 7 ? (b == 0 ? 0xAB : 0x80) : 0; });
    CBlockContinuation k = ContinueAfter(2 * kRecordsPerBlock + 9);
    ASSERT_EQ(k.m_nBytesOnDisk, 2);
    ASSERT_EQ(k.m_nRecordPosition, 2);
    // Records 10 to 17: bits 2..7 of the old last byte, then bits 0..1 of a new byte.
    for (int r = 10; r <= 17; ++r) m_Block.SetBit(7, k.m_nRecordPosition + r - 10);
    ASSERT_EQ(Outdex(m_Prompt, m_Dir.Path(), 2, m_Block, 2, k.m_nRecordPosition + 8), 0);
    std::string file = TempDir::Read(m_Dir / "tfindex02.tdx~");
    ASSERT_EQ(file.size(), 769u * 3);
    EXPECT_EQ(Row(file, 3, 7), std::string("\xAB\xBF\xC0", 3));
    EXPECT_EQ(Row(file, 3, 6), std::string("\x00\x00\x00", 3));
}

TEST_F(OutdexTest, ContinuingWithoutNewRecordsKeepsEveryOldByte) {
    MakeBlockFile(0, 2, [](int j, int b) { return j == 768 ? (b == 0 ? 0x01 : 0x40) : 0; });
    ASSERT_EQ(Outdex(m_Prompt, m_Dir.Path(), 0, m_Block, 2, 0), 0);
    std::string file = TempDir::Read(m_Dir / "tfindex00.tdx~");
    ASSERT_EQ(file.size(), 769u * 2);
    EXPECT_EQ(Row(file, 2, 768), std::string("\x01\x40", 2));
}

TEST_F(OutdexTest, AfterLastRecordOfAFullBlockANewFileStarts) {
    MakeBlockFile(0, kRowBytes, [](int, int) { return 0xFF; });
    CBlockContinuation k = ContinueAfter(65535);
    m_Block.SetBit(0, k.m_nRecordPosition);
    ASSERT_EQ(Outdex(m_Prompt, m_Dir.Path(), 1, m_Block, k.m_nBytesOnDisk, k.m_nRecordPosition + 1), 0);
    EXPECT_EQ(TempDir::Read(m_Dir / "tfindex01.tdx~").substr(0, 2), std::string("\x80\x00", 2));
    EXPECT_EQ(TempDir::Read(m_Dir / "tfindex01.tdx~").size(), 769u);
    EXPECT_EQ(TempDir::Read(m_Dir / "tfindex00.tdx").size(), 6299648u);
    EXPECT_FALSE(PathExists(m_Dir / "tfindex00.tdx~"));
}

TEST_F(OutdexTest, AContinuedBlockWrittenFullStaysAtFullRowLength) {
    // A document overflowing a continued block writes it at full length: the rows
    // end at 8,192 bytes, not E - 1 + 8,192.
    MakeBlockFile(0, 2, [](int, int b) { return b == 0 ? 0x11 : 0x80; });
    m_Block.SetBit(1, 2);
    ASSERT_EQ(Outdex(m_Prompt, m_Dir.Path(), 0, m_Block, 2, kRecordsPerBlock), 0);
    std::string file = TempDir::Read(m_Dir / "tfindex00.tdx~");
    ASSERT_EQ(file.size(), 6299648u);
    EXPECT_EQ(file.substr(kRowBytes, 3), std::string("\x11\xA0\x00", 3));
}

TEST_F(OutdexTest, FailuresShowTheirMessage) {
    // No index folder: the work file cannot be created.
    m_Block.SetBit(0, 0);
    EXPECT_NE(Outdex(m_Prompt, m_Dir / "missing", 0, m_Block, 0, 1), 0);
    // Continuing a block file that is not there, or not 769 rows of E bytes, or is
    // held by another opener.
    EXPECT_NE(Outdex(m_Prompt, m_Dir.Path(), 0, m_Block, 1, 9), 0);
    m_Dir.Write("tfindex00.tdx", std::string(769 * 2 - 1, '\0'));
    EXPECT_NE(Outdex(m_Prompt, m_Dir.Path(), 0, m_Block, 2, 9), 0);
    m_Dir.Write("tfindex00.tdx", std::string(769, '\0'));
    // A block past the last nameable one.
    EXPECT_NE(Outdex(m_Prompt, m_Dir.Path(), 1296, m_Block, 0, 9), 0);
    // A full disk while the rows are written.
    SetWriteFault(3, ENOSPC, true);
    EXPECT_NE(Outdex(m_Prompt, m_Dir.Path(), 0, m_Block, 1, 9), 0);
    ClearWriteFault();

    EXPECT_EQ(m_Prompt.Texts(),
              (std::vector<std::string>{"Cannot create the Index work file.\nNo such file or directory.",
                                        "Cannot open the index file.", "Cannot open the index file.",
                                        "Error writing the index file.",
                                        "Error writing the index file.\nThe disk is full."}));
    for (const auto& m : m_Prompt.Messages()) EXPECT_EQ(m.buttons, Buttons::Ok);
    // The block file in place is untouched, nothing is left aside, and no work file is left.
    EXPECT_EQ(TempDir::Read(m_Dir / "tfindex00.tdx"), std::string(769, '\0'));
    EXPECT_FALSE(PathExists(m_Dir / "tfindex00.tdx~"));
    EXPECT_FALSE(PathExists(m_Dir / "tfindex.@@@"));
    // The bits are still there for the caller.
    EXPECT_TRUE(m_Block.TestBit(0, 0));
    // A reader holding the block file does not keep the run from continuing it.
    CFile reader;
    ASSERT_TRUE(reader.Open(m_Dir / "tfindex00.tdx", OpenMode::Read, Share::Shared));
    EXPECT_EQ(Outdex(m_Prompt, m_Dir.Path(), 0, m_Block, 1, 9), 0);
    EXPECT_EQ(TempDir::Read(m_Dir / "tfindex00.tdx~").substr(0, 1), "\x80");
}

TEST(BlockFileTest, ReadBlockRowStopsAtTheFileEnd) {
    TempDir dir;
    std::string bytes(769 * 2, '\0');
    bytes[768 * 2 + 1] = 0x40;
    dir.Write("tfindex00.tdx", bytes);
    CFile f;
    ASSERT_TRUE(f.Open(dir / "tfindex00.tdx", OpenMode::Read, Share::Exclusive));
    uint8_t row[2];
    ASSERT_TRUE(ReadBlockRow(f, 2, 768, row));
    EXPECT_EQ(row[1], 0x40);
    EXPECT_FALSE(ReadBlockRow(f, 3, 768, row));
    EXPECT_FALSE(ReadBlockRow(f, 2, 769, row));
}

}  // namespace
}  // namespace tallowfin
