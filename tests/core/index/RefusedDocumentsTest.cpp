// Documents indexed by name only: empty files, binary files and refused documents. The
// indexer keeps them as items without text, lists the refused ones with their reasons
// in the index folder, and an incremental run keeps the list of the documents it kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/index/IndexFormat.h"
#include "core/index/IndexerFixture.h"
#include "core/index/RefusedDocuments.h"

namespace tallowfin {
namespace {

using testing::IndexerFixture;
using testing::TempDir;

const std::string kElf = std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) + "hiddenword in a program\n";

class RefusedDocumentsTest : public IndexerFixture {
protected:
    const CFileItem* Item(const CControlFileData& data, const std::string& name) {
        for (const CFileItem& item : data.m_Items)
            if (item.m_strName == name) return &item;
        ADD_FAILURE() << name << " has no file item";
        return nullptr;
    }
};

TEST(LooksBinaryTest, NulInTheFirst8KBUnlessAByteOrderMarkSaysText) {
    struct Case {
        std::string head;
        bool binary;
    } cases[] = {
        {"plain words\n", false},
        {std::string("a\0b", 3), true},
        {std::string(8191, 'x') + std::string(1, '\0'), true},          // the last byte of the probe
        {std::string(8192, 'x') + std::string(1, '\0'), false},         // beyond it
        {std::string("\xFF\xFE" "a\0b\0", 6), false},                   // UTF-16LE
        {std::string("\xFE\xFF\0a\0b", 6), false},                      // UTF-16BE
        {std::string("\0\0\xFE\xFF\0\0\0a", 8), false},                 // UTF-32BE
        {std::string("\xFF\xFE\0\0a\0\0\0", 8), false},                 // UTF-32LE begins as UTF-16LE
        {std::string("\xEF\xBB\xBF" "a\0", 5), true},                   // a UTF-8 mark says nothing of NULs
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LooksBinary(c.head), c.binary) << c.head.size();
}

TEST(RefusedListTest, WritesReadsAndStopsAtTheFirstBadLine) {
    TempDir dir;
    ASSERT_TRUE(WriteRefusedList(dir.Path(), {{7, "late"}, {2, "tab\there\nand line"}, {7, "twice"}}));
    EXPECT_EQ(TempDir::Read(dir / "tfindex.ref"), "TFREF01\n2\ttab here and line\n7\tlate\n");
    EXPECT_EQ(ReadRefusedList(dir.Path()), (std::vector<CRefusal>{{2, "tab here and line"}, {7, "late"}}));

    struct Case {
        const char* file;
        std::vector<CRefusal> read;
    } cases[] = {
        {"TFREF01\n1\ta\n3\tb\n", {{1, "a"}, {3, "b"}}},
        {"TFREF02\n1\ta\n", {}},                       // another format
        {"TFREF01\n3\ta\n1\tb\n", {{3, "a"}}},         // not ascending
        {"TFREF01\n1\ta\nx\tb\n2\tc\n", {{1, "a"}}},    // not a number
        {"TFREF01\n1\ta\n2\tunterminated", {{1, "a"}}},
        {"TFREF01\n\tno number\n", {}},
        {"TFREF01\n99999999999\ttoo large\n", {}},
    };
    for (const Case& c : cases) {
        dir.Write("tfindex.ref", c.file);
        EXPECT_EQ(ReadRefusedList(dir.Path()), c.read) << c.file;
    }
    ASSERT_TRUE(WriteRefusedList(dir.Path(), {}));
    EXPECT_FALSE(std::filesystem::exists(dir / "tfindex.ref"));
}

TEST_F(RefusedDocumentsTest, EmptyAndBinaryFilesAreIndexedByNameOnly) {
    Doc("empty.txt", "");
    Doc("empty.doc", "");  // an office name does not make an empty file a document
    Doc("program", kElf);
    Doc("wide.txt", std::string("\xFF\xFE" "w\0i\0d\0e\0", 10));
    Doc("plain.txt", "plain hiddenword\n");
    ASSERT_NO_FATAL_FAILURE(BuildIndex());

    const CControlFileData data = ReadControl();
    ASSERT_EQ(data.m_Items.size(), 5u);
    for (const char* name : {"empty.txt", "empty.doc", "program"}) {
        const CFileItem* item = Item(data, name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_cStatus, kStatusIndexed) << name;
        EXPECT_EQ(item->m_cType, kTypeNameOnly) << name;
        EXPECT_EQ(item->m_nFirstRecord, item->m_nLastRecord) << name;  // one record, no text
    }
    EXPECT_EQ(Item(data, "wide.txt")->m_cType, kTypeConvertedText);  // UTF-16, read as its UTF-8 text
    EXPECT_EQ(Item(data, "plain.txt")->m_cType, kTypeText);

    // Only the binary file lost text: it alone is refused.
    const std::vector<CRefusedDocument> refused = ReadRefusedDocuments(m_strIndex);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].m_strPath, m_strDocs + "/program");
    EXPECT_EQ(refused[0].m_strReason, kBinaryFileReason);
    EXPECT_EQ(RefusalCounts(refused), (std::vector<std::pair<std::string, int>>{{kBinaryFileReason, 1}}));
}

TEST_F(RefusedDocumentsTest, AnIncrementalRunKeepsTheRefusalsOfTheDocumentsItKept) {
    m_App.m_pCurLibrary->m_strReorgPercent = "99";  // no reorganisation question
    Doc("program", kElf);
    Doc("tool", kElf + "v1");
    Doc("plain.txt", "plain words\n");
    ASSERT_NO_FATAL_FAILURE(BuildIndex());
    ASSERT_EQ(ReadRefusedDocuments(m_strIndex).size(), 2u);

    // tool becomes text, a new binary file comes: program's refusal stays.
    Doc("tool", "now a text\n");
    Touch("tool", 1700000000);
    Doc("library", kElf);
    ASSERT_EQ(Incremental(), 0);
    std::vector<std::string> paths;
    for (const CRefusedDocument& d : ReadRefusedDocuments(m_strIndex)) paths.push_back(d.m_strPath);
    EXPECT_EQ(paths, (std::vector<std::string>{m_strDocs + "/program", m_strDocs + "/library"}));

    // A run with nothing to do keeps the list; a full run rebuilds it.
    ASSERT_EQ(Incremental(), 0);
    EXPECT_EQ(ReadRefusedDocuments(m_strIndex).size(), 2u);
    std::filesystem::remove(std::filesystem::path(m_strDocs) / "program");
    ASSERT_EQ(FullIndex(), 0);
    ASSERT_EQ(ReadRefusedDocuments(m_strIndex).size(), 1u);
    EXPECT_EQ(ReadRefusedDocuments(m_strIndex)[0].m_strPath, m_strDocs + "/library");
}

}  // namespace
}  // namespace tallowfin
