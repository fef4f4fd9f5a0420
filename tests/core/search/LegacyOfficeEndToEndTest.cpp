// Word, Excel and PowerPoint 97-2003 documents end to end: the documents LibreOffice made
// (tests/core/index/fixtures/legacy) are indexed by the indexer and searched. Their words
// are found, UTF-16 and accented text too, the hits show the filter's text, a text saved
// under a .doc name is still read as text, and an encrypted document is found by its name
// with its reason listed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/CompoundBuilder.h"
#include "core/index/RefusedDocuments.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/IndexedLibrary.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;
using testing::TempDir;

class LegacyOfficeEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string fixtures = std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/legacy/";
        for (const char* name : {"ledger.doc", "inventory.xls", "voyage.ppt"})
            m_Dir.Write(std::string("docs/") + name, TempDir::Read(fixtures + name));
        m_Dir.Write("docs/notes.doc", "plain notes about the breakwater, saved as .doc\n");
        std::string fib(0x400, '\0');
        fib[0] = '\xEC', fib[1] = '\xA5', fib[2] = '\xC1', fib[0x0B] = 0x01;  // fEncrypted
        m_Dir.Write("docs/locked.doc", testing::MakeCompoundFile({{"WordDocument", fib}}));
        ASSERT_NO_FATAL_FAILURE(testing::IndexNewLibrary(m_App, m_Dir, "Legacy", m_Dir / "docs", {"*.DOC", "*.XLS", "*.PPT"}));
        EXPECT_TRUE(m_Prompt.Texts().empty()) << m_Prompt.Texts()[0];
    }

    std::vector<std::string> Found(const std::string& expression) {
        m_pEngine = std::make_unique<CSearchEngine>(m_App);
        EXPECT_EQ(m_pEngine->Create(), 1);
        EXPECT_TRUE(m_pEngine->ParseSearchExpression(expression));
        EXPECT_EQ(m_pEngine->Run(SearchMode::Verify), 1);
        std::vector<std::string> names;
        for (int i = 0; i < m_pEngine->ResultCount(); ++i)
            names.push_back(std::filesystem::path(m_pEngine->ResultEntry(i).m_strPath).filename().string());
        return names;
    }

    std::string FirstHit(const std::string& name) {
        EXPECT_GE(m_pEngine->PrepareHits(m_Dir / ("docs/" + name)), 0);
        int term = 0;
        std::string hit;
        int64_t pos = 0;
        EXPECT_EQ(m_pEngine->GetNextHitInFile(term, hit, pos), 0);
        m_pEngine->ReleaseDocument();
        return hit;
    }

    TempDir m_Dir;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
    std::unique_ptr<CSearchEngine> m_pEngine;
};

TEST_F(LegacyOfficeEndToEndTest, EveryFormatIsFoundAndHitsShowItsText) {
    using V = std::vector<std::string>;
    EXPECT_THAT(Found("FullText(\"breakwater\")"), UnorderedElementsAreArray(V{"ledger.doc", "notes.doc"}));
    EXPECT_EQ(FirstHit("ledger.doc"), "Fog rolled over the breakwater before midnight.");
    EXPECT_EQ(Found("FullText(\"trimmed the wick\")"), V{"ledger.doc"});
    EXPECT_EQ(Found("FullText(\"Gr\xC3\xBCnwald\")"), V{"ledger.doc"});
    EXPECT_EQ(Found("FullText(\"cobalt rim\")"), V{"inventory.xls"});
    EXPECT_EQ(FirstHit("inventory.xls"), "cobalt rim, chipped");
    EXPECT_EQ(Found("FullText(\"quartermaster\")"), V{"voyage.ppt"});
    EXPECT_EQ(FirstHit("voyage.ppt"), "Remember to thank the quartermaster");
    // The raw bytes are not indexed: no word of the containers' own is found.
    EXPECT_TRUE(Found("FullText(\"WordDocument\")").empty());
    EXPECT_TRUE(Found("FullText(\"Outline\")").empty());
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(LegacyOfficeEndToEndTest, AnEncryptedDocumentIsFoundByNameWithItsReason) {
    EXPECT_EQ(Found("Document(Name=\"locked\")"), std::vector<std::string>{"locked.doc"});
    const std::vector<CRefusedDocument> refused = ReadRefusedDocuments(m_Dir / "index/Legacy");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].m_strPath, m_Dir / "docs/locked.doc");
    EXPECT_THAT(refused[0].m_strReason, HasSubstr("encrypted"));
}

}  // namespace
}  // namespace tallowfin
