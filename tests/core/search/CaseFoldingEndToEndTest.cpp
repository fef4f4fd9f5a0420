// Case folding end to end: UTF-8 documents (plain text, streamed, and Word documents,
// scanned in memory) indexed by the indexer and searched by the engine. A term without
// an upper-case letter finds every case of its letters; a term with one matches
// exactly. An index of an earlier version (no folding mark) still gives every answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFormat.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/OfficeZip.h"
#include "core/platform/File.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/IndexedLibrary.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Each text goes into name.txt and name.docx.
const struct {
    const char* m_pName;
    const char* m_pText;
} kTexts[] = {
    {"cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xBE\xD1\x80\xD1\x8F\xD0\xBA\xD0\xB0\xD0\xBC "
                 "\xD0\xB8\xD0\xB7 \xD0\x9E\xD0\x94\xD0\x95\xD0\xA1\xD0\xA1\xD0\xAB"},  // Привет морякам из ОДЕССЫ
    {"greek", "\xCE\x98\xCE\x86\xCE\x9B\xCE\x91\xCE\xA3\xCE\xA3\xCE\x91 \xCE\xBA\xCE\xB1\xCE\xB9 "
              "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1"},                               // ΘΆΛΑΣΣΑ και Ελλάδα
    {"latin1", "\xC3\x89lan vital \xC3\xBC" "ber alles"},                                       // Élan vital über alles
    {"latinext", "\xC5\x81\xC3\xB3" "d\xC5\xBA and \xC5\x92uvre"},                              // Łódź and Œuvre
};

class CaseFoldingEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDocs = m_Dir / "docs";
        for (const auto& t : kTexts) {
            m_Dir.Write(std::string("docs/") + t.m_pName + ".txt", std::string(t.m_pText) + "\n");
            m_Dir.Write(std::string("docs/") + t.m_pName + ".docx",
                        testing::MakeZip(testing::WordPackage(
                            testing::WordDocumentXml(std::string("<w:p><w:r><w:t>") + t.m_pText + "</w:t></w:r></w:p>"))));
        }
        ASSERT_NO_FATAL_FAILURE(testing::IndexNewLibrary(m_App, m_Dir, "Letters", m_strDocs, {"*.TXT", "*.DOCX"}));
        ASSERT_TRUE(m_Prompt.Texts().empty());
    }

    // The documents a one-term search finds, without extensions: "cyrillic" when both
    // cyrillic.txt and cyrillic.docx are found.
    std::vector<std::string> Found(const std::string& term) {
        m_pEngine = std::make_unique<CSearchEngine>(m_App);
        EXPECT_EQ(m_pEngine->Create(), 1);
        EXPECT_TRUE(m_pEngine->ParseSearchExpression("FullText(\"" + term + "\")"));
        EXPECT_EQ(m_pEngine->Run(SearchMode::Verify), 1);
        std::vector<std::string> stems;
        for (int i = 0; i < m_pEngine->ResultCount(); ++i) {
            std::filesystem::path p(m_pEngine->ResultEntry(i).m_strPath);
            const std::string stem = p.stem().string();
            if (p.extension() == ".txt") stems.push_back(stem + ".txt");
            else stems.push_back(stem + ".docx");
        }
        std::sort(stems.begin(), stems.end());
        // Each text is found as plain text and as a Word document, or not at all.
        std::vector<std::string> both;
        for (size_t i = 0; i + 1 < stems.size(); i += 2) {
            EXPECT_EQ(stems[i].substr(0, stems[i].find('.')), stems[i + 1].substr(0, stems[i + 1].find('.')));
            both.push_back(stems[i].substr(0, stems[i].find('.')));
        }
        EXPECT_EQ(stems.size() % 2, 0u) << term;
        m_pEngine.reset();
        return both;
    }

    // accentsFold: the index folds accents (else every term matches with accents exact).
    void ExpectTable(bool accentsFold) {
        using V = std::vector<std::string>;
        const struct {
            const char* m_pTerm;
            V m_Found;
        } cases[] = {
            {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", {"cyrillic"}},  // привет: folds
            {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", {"cyrillic"}},  // Привет: exact
            {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", {}},            // ПРИВЕТ: a capital term does not fold
            {"\xD0\xBE\xD0\xB4\xD0\xB5\xD1\x81\xD1\x81\xD1\x8B", {"cyrillic"}},  // одессы
            {"\xCE\xB8\xCE\xAC\xCE\xBB\xCE\xB1\xCF\x83\xCF\x83\xCE\xB1", {"greek"}},  // θάλασσα
            {"\xCE\xB5\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", {"greek"}},          // ελλάδα
            {"\xCE\x95\xCE\x9B\xCE\x9B\xCE\x86\xCE\x94\xCE\x91", {}},                 // ΕΛΛΆΔΑ
            {"\xC3\xA9lan vital", {"latin1"}},                                        // élan vital
            {"\xC3\x89lan", {"latin1"}},                                              // Élan
            {"\xC3\x89LAN", {}},
            {"elan", accentsFold ? V{"latin1"} : V{}},                               // Élan without its accent
            {"uber", accentsFold ? V{"latin1"} : V{}},
            {"\xC3\xBC" "ber", {"latin1"}},                                           // über
            {"\xC5\x82\xC3\xB3" "d\xC5\xBA", {"latinext"}},                           // łódź
            {"\xC5\x93uvre", {"latinext"}},                                           // œuvre
            {"ALLES", {}},
            {"alles", {"latin1"}},
        };
        for (const auto& c : cases) EXPECT_EQ(Found(c.m_pTerm), c.m_Found) << c.m_pTerm;
    }

    TempDir m_Dir;
    std::string m_strDocs;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
    std::unique_ptr<CSearchEngine> m_pEngine;
};

TEST_F(CaseFoldingEndToEndTest, LowerCaseTermsFindEveryCaseAndCapitalTermsMatchExactly) {
    ExpectTable(true);
    EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{});
}

TEST_F(CaseFoldingEndToEndTest, AnIndexOfAnEarlierFoldingGivesTheSameAnswersAndSaysReindex) {
    // The earliest version left the header's reserved bytes at zero; the next marked 1
    // (every byte 0x80-0xFF a letter).
    for (const char mark : {0, 1}) {
        m_Prompt.Clear();
        CFile control;
        ASSERT_TRUE(control.Open(m_Dir / "index/Letters/tfindex.ctl", OpenMode::ReadWrite, Share::Exclusive));
        const char bytes[4] = {mark, 0, 0, 0};
        ASSERT_TRUE(control.WriteAt(kFoldingMarkAt, bytes, sizeof bytes));
        control.Close();

        EXPECT_EQ(Found("alles"), std::vector<std::string>{"latin1"});
        EXPECT_TRUE(m_Prompt.Texts().empty());  // an ASCII term needs no word
        ExpectTable(false);
        ASSERT_FALSE(m_Prompt.Texts().empty()) << int{mark};
        EXPECT_THAT(m_Prompt.Texts()[0], ::testing::HasSubstr("was indexed by an earlier version of Tallowfin.\n"));
        EXPECT_THAT(m_Prompt.Texts()[0], ::testing::EndsWith("Re-index this Library to make these searches fast."));
    }
}

TEST_F(CaseFoldingEndToEndTest, AnIndexOfANewerFoldingIsRefused) {
    CFile control;
    ASSERT_TRUE(control.Open(m_Dir / "index/Letters/tfindex.ctl", OpenMode::ReadWrite, Share::Exclusive));
    const char newer[4] = {static_cast<char>(kFoldingCurrent + 1), 0, 0, 0};
    ASSERT_TRUE(control.WriteAt(kFoldingMarkAt, newer, sizeof newer));
    control.Close();
    CSearchEngine engine(m_App);
    EXPECT_EQ(engine.Create(), 0);
    EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{"The index of the Library\n      \"Letters\"\n"
                                                            "was written by a newer version of Tallowfin.\n"
                                                            "Re-index this Library."});
}

}  // namespace
}  // namespace tallowfin
