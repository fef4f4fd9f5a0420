// The table file: the kept set of frequent trigrams, its bytes, loading and refusing it.
#include "core/index/TableFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/index/IndexFolder.h"
#include "core/platform/Directory.h"
#include "core/platform/Prompt.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Writes the index as three base-26 digits, so numerical order is also alphabetical order: 0 is
// AAA, 3 is AAD, 257 is AJX (0, 9, 23) and 6000 is IWU (8, 22, 20). The index must stay below
// 17576, or the first character runs past Z.
std::string Name(int index) {
    return {static_cast<char>('A' + index / 676), static_cast<char>('A' + index / 26 % 26),
            static_cast<char>('A' + index % 26)};
}

// Makes a trigram look as if it occurred in count different records. A trigram counts once until
// ClearSeen is called, so without that call in the loop the count would rise by one at most. The
// string needs at least three characters.
void See(CTrigramCounts& counts, const std::string& t, int count) {
    const auto a = static_cast<unsigned char>(t[0]), b = static_cast<unsigned char>(t[1]),
               c = static_cast<unsigned char>(t[2]);
    for (int i = 0; i < count; ++i) {
        counts.ClearSeen();
        counts.Count(a, b, c, HashRow(a, b, c));
    }
}

// Returns the kept trigrams in table order. The load is checked with EXPECT because the ASSERT
// macros return without a value and cannot be used in a function that returns one. An entry is
// three letters and a NUL; only the letters go into the name.
std::vector<std::string> Load(const std::string& path) {
    CFrequentTrigrams table;
    EXPECT_EQ(LoadTableFile(path, table), kTableLoaded);
    std::vector<std::string> names;
    for (const auto& e : table.Entries()) names.emplace_back(e.data(), 3);
    return names;
}

TEST(TableFileTest, CountsOncePerRecord) {
    CTrigramCounts counts;
    const size_t the = static_cast<size_t>(CFrequentTrigrams::LetterTrigramIndex('T', 'H', 'E'));
    // -1 marks a trigram that has not been counted yet and so has no hash row.
    EXPECT_EQ(counts.m_nHashRow[the], -1);
    counts.Count('T', 'H', 'E', 7);
    // The second call falls in the same record and adds nothing; only after ClearSeen does the
    // same trigram count again.
    counts.Count('T', 'H', 'E', 7);
    EXPECT_EQ(counts.m_nCount[the], 1);
    counts.ClearSeen();
    counts.Count('T', 'H', 'E', 7);
    EXPECT_EQ(counts.m_nCount[the], 2);
    EXPECT_EQ(counts.m_nHashRow[the], 7);
}

TEST(TableFileTest, BinaryFormOfASmallTable) {
    TempDir dir;
    CScriptedPrompt prompt;
    CTrigramCounts counts;
    See(counts, "THE", 3);
    See(counts, "AND", 1);
    See(counts, "ING", 2);
    ASSERT_EQ(BuildTableFile(prompt, dir.Path(), counts), 0);
    // Four bytes of count, low byte first, then three entries of four bytes: 16 in all. The
    // entries are in alphabetical order, not by frequency, which would put THE first. The length
    // is given because the bytes contain NULs, and the literal is split because the A of AND is a
    // hexadecimal digit and would become part of the \x00 before it.
    EXPECT_EQ(TempDir::Read(dir / "tfindex.tbl"), std::string("\x03\x00\x00\x00" "AND\0" "ING\0" "THE\0", 16));
    EXPECT_TRUE(prompt.Messages().empty());
    EXPECT_EQ(Load(dir / "tfindex.tbl"), (std::vector<std::string>{"AND", "ING", "THE"}));
}

TEST(TableFileTest, KeptSetOnATieFollowsTheExchangeSort) {
    // AAA once, AAB and AAC twice, 255 later trigrams three times: 256 places for the 255
    // threes and one of the twos. The exchange sort moves AAC ahead of AAB; a stable
    // sort would keep AAB.
    TempDir dir;
    CScriptedPrompt prompt;
    CTrigramCounts counts;
    See(counts, "AAA", 1);
    See(counts, "AAB", 2);
    See(counts, "AAC", 2);
    // Indexes 3 to 257 are the 255 trigrams AAD to AJX. With the three above, 258 compete for 256
    // places, so two have to drop out: AAA with the lowest count and one of the tied pair.
    for (int i = 3; i < 258; ++i) See(counts, Name(i), 3);
    ASSERT_EQ(BuildTableFile(prompt, dir.Path(), counts), 0);
    std::vector<std::string> kept = Load(dir / "tfindex.tbl");
    // Must stop the test on a mismatch, since the fixed subscripts below would read outside a
    // shorter vector.
    ASSERT_EQ(kept.size(), 256u);
    EXPECT_EQ(kept[0], "AAC");
    EXPECT_EQ(kept[1], "AAD");
    EXPECT_EQ(kept[255], Name(257));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "AAB"), 0);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "AAA"), 0);
}

TEST(TableFileTest, OnlyTheFirst6000TrigramsCompete) {
    TempDir dir;
    CScriptedPrompt prompt;
    CTrigramCounts counts;
    for (int i = 0; i < 6001; ++i) See(counts, Name(i), 1);
    // Raises IWU from 1 to 100. If it competed it would be kept and, being last in the alphabet,
    // would stand at the back. Instead the back is Name(255), AJV: the competitors all have count
    // 1 and the first 256 of them are kept.
    See(counts, Name(6000), 99);  // the 6,001st in alphabetical order, most frequent
    ASSERT_EQ(BuildTableFile(prompt, dir.Path(), counts), 0);
    std::vector<std::string> kept = Load(dir / "tfindex.tbl");
    ASSERT_EQ(kept.size(), 256u);
    EXPECT_EQ(kept.front(), "AAA");
    EXPECT_EQ(kept.back(), Name(255));
}

TEST(TableFileTest, NothingSeenGivesAnEmptyTable) {
    TempDir dir;
    CScriptedPrompt prompt;
    ASSERT_EQ(BuildTableFile(prompt, dir.Path(), CTrigramCounts()), 0);
    // An empty table is still a file with a count of zero. It loads as a valid table, unlike a
    // file of no bytes, which is refused below.
    EXPECT_EQ(TempDir::Read(dir / "tfindex.tbl"), std::string(4, '\0'));
    EXPECT_TRUE(Load(dir / "tfindex.tbl").empty());
}

TEST(TableFileTest, CreateFailuresNameTheirCause) {
    TempDir dir;
    CTrigramCounts counts;
    const std::string head = "An attempt was made to create the Table file in the folder:\n\n";
    {
        CScriptedPrompt prompt;
        EXPECT_EQ(BuildTableFile(prompt, dir / "missing", counts), -1);
        EXPECT_EQ(prompt.Texts(), std::vector<std::string>{head + dir / "missing" +
                                                           "\n\nThe path name is bad or the path was not found.\n"
                                                           "Correct the problem and try again."});
    }
    {
        // Held by another opener.
        dir.Write("held/tfindex.tbl", "");
        CFile holder;
        // The holder only reads, but its exclusive share is enough to block the writer. It has to
        // stay open until BuildTableFile has returned, and closes at the end of this block.
        ASSERT_TRUE(holder.Open(dir / "held/tfindex.tbl", OpenMode::Read, Share::Exclusive));
        CScriptedPrompt prompt;
        EXPECT_EQ(BuildTableFile(prompt, dir / "held", counts), -1);
        EXPECT_EQ(prompt.Texts(), std::vector<std::string>{head + dir / "held" +
                                                           "\n\nThe operation failed for an unknown reason.\n"
                                                           "Try to correct the problem and try again."});
    }
    // Root is not bound by permission bits, so the folder would not refuse the file and this part
    // is left out.
    if (::geteuid() != 0) {
        ASSERT_TRUE(MakeDirectory(dir / "locked"));
        // Read and search for the owner but no write: the folder can be entered, but no file can
        // be created in it.
        ASSERT_EQ(::chmod((dir / "locked").c_str(), 0500), 0);
        CScriptedPrompt prompt;
        EXPECT_EQ(BuildTableFile(prompt, dir / "locked", counts), -1);
        EXPECT_EQ(prompt.Texts(), std::vector<std::string>{head + dir / "locked" +
                                                           "\n\nAccess to the folder or file was denied.\n"
                                                           "Correct the problem and try again."});
        ::chmod((dir / "locked").c_str(), 0700);
    }
}

TEST(TableFileTest, TruncatedOrGarbledTablesAreRefused) {
    TempDir dir;
    const std::string path = dir / "tfindex.tbl";
    // The bytes are built with explicit lengths where they contain NULs. The count is read low
    // byte first: 01 01 00 00 is 257, one over the limit, and 00 01 00 00 is 256, the largest
    // allowed. A count of 2 needs 4 + 2 * 4 = 12 bytes, so the entries cut short at 10 do not
    // suffice.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"count cut short", std::string("\x01\x00", 2)},
        {"entries cut short", std::string("\x02\x00\x00\x00" "AND\0" "IN", 10)},
        {"bytes after the entries", std::string("\x01\x00\x00\x00" "AND\0" "X", 9)},
        {"negative count", std::string("\xFF\xFF\xFF\xFF", 4)},
        {"more than 256", std::string("\x01\x01\x00\x00", 4) + std::string(257 * 4, 'A')},
        {"a byte after 256 entries", std::string("\x00\x01\x00\x00", 4) + std::string(256 * 4 + 1, 'A')},
        {"not ascending", std::string("\x02\x00\x00\x00" "THE\0" "AND\0", 12)},
        {"lower case", std::string("\x01\x00\x00\x00" "and\0", 8)},
        {"no NUL", std::string("\x01\x00\x00\x00" "ANDS", 8)},
    };
    for (const Case& c : cases) {
        dir.Write("tfindex.tbl", c.bytes);
        CFrequentTrigrams table;
        // Filled beforehand so that the zero count below proves that a refused file empties the
        // table and leaves no earlier entries in use.
        table.Assign({{'I', 'N', 'G', '\0'}});
        EXPECT_EQ(LoadTableFile(path, table), kTableGarbled) << c.what;
        EXPECT_EQ(table.Count(), 0) << c.what;
    }
    // Starts as None, so NotFound can only come from the call. A missing file has its own result,
    // apart from a garbled one, and its cause selects the message number.
    OpenCause cause = OpenCause::None;
    CFrequentTrigrams table;
    EXPECT_EQ(LoadTableFile(dir / "none.tbl", table, &cause), kTableCannotOpen);
    EXPECT_EQ(cause, OpenCause::NotFound);
    EXPECT_EQ(OpenFailureMessage(IndexFile::Table, cause), 610);
}

}  // namespace
}  // namespace tallowfin
