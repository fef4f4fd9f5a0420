// Office documents end to end: a Library of the OpenDocument and Office Open XML
// documents LibreOffice made (tests/core/index/fixtures/office) and of hostile
// archives is preprocessed and indexed by the indexer, then searched. Each format's
// words are found, phrases across formatting runs too, the hits show the filter's
// text, and every hostile archive is refused with its log line and reason and found by
// its name only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFormat.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/OfficeZip.h"
#include "core/index/RefusedDocuments.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"

namespace tallowfin {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;
using testing::TempDir;

const char* const kDocuments[] = {"harbour.odt",    "harbour.docx",  "harbour.fodt", "inventory.ods",
                                  "inventory.xlsx", "inventory.fods", "inline.xlsx", "voyage.odp",
                                  "voyage.pptx",    "voyage.fodp"};

class OfficeEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDocs = m_Dir / "docs";
        const std::string fixtures = std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/office/";
        for (const char* name : kDocuments) m_Dir.Write(std::string("docs/") + name, TempDir::Read(fixtures + name));

        // The hostile archives, each otherwise a sound Word package.
        const std::string docx = TempDir::Read(fixtures + "harbour.docx");
        auto word = [](const std::string& words) {
            return testing::WordPackage(testing::WordDocumentXml("<w:p><w:r><w:t>" + words + "</w:t></w:r></w:p>"));
        };
        auto bomb = testing::WordPackage(testing::WordDocumentXml(std::string(8 << 20, ' ')));
        auto dotdot = word("dotdot words");
        dotdot.push_back({"../../escaped.txt", "escaped"});
        auto encrypted = word("encrypted words");
        encrypted[1].m_bEncrypted = true;
        m_Dir.Write("docs/bomb.docx", testing::MakeZip(bomb));
        m_Dir.Write("docs/dotdot.docx", testing::MakeZip(dotdot));
        m_Dir.Write("docs/encrypted.docx", testing::MakeZip(encrypted));
        m_Dir.Write("docs/truncated.docx", docx.substr(0, docx.size() - 100));

        m_App.m_strLocalCFGLocation = m_Dir / "tallowfin.cfg";
        m_App.m_strLocalIndexRoot = m_Dir / "index";
        m_App.m_bCreateLogfile = true;
        ASSERT_TRUE(m_App.OpenLog());
        m_App.m_pLibraries.push_back(testing::MakeTestLibrary(
            "Office", m_strDocs, {"*.ODT", "*.DOCX", "*.FODT", "*.ODS", "*.XLSX", "*.FODS", "*.ODP", "*.PPTX", "*.FODP"}));
        m_App.m_pCurLibrary = m_App.m_pLibraries.back().get();
        ASSERT_TRUE(m_App.SaveAllLibraries());
        m_App.SelectCurrentLibrary("Office");
        ASSERT_NE(m_App.m_pCurLibrary, nullptr);

        // A refused document is indexed by its name, without a question.
        {
            CSilentProgress progress;
            CLibraryIndexer pre(m_App, progress);
            ASSERT_EQ(pre.PreprocessLibrary(), 0);
        }
        CSilentProgress progress;
        ASSERT_EQ(RunFullIndex(m_App, progress), 0);
        m_IndexMessages = m_Prompt.Texts();
        EXPECT_TRUE(m_Prompt.Unexpected().empty());
        m_Prompt.Clear();
        m_App.CloseLog();
    }

    CSearchEngine& Search(const std::string& expression) {
        m_pEngine.reset();
        m_pEngine = std::make_unique<CSearchEngine>(m_App);
        EXPECT_EQ(m_pEngine->Create(), 1);
        EXPECT_TRUE(m_pEngine->ParseSearchExpression(expression));
        EXPECT_EQ(m_pEngine->Run(SearchMode::Verify), 1);
        return *m_pEngine;
    }

    std::vector<std::string> Found(const std::string& expression) {
        CSearchEngine& engine = Search(expression);
        std::vector<std::string> names;
        for (int i = 0; i < engine.ResultCount(); ++i)
            names.push_back(std::filesystem::path(engine.ResultEntry(i).m_strPath).filename().string());
        return names;
    }

    // The first hit string of a document found by the last search.
    std::string FirstHit(const std::string& name) {
        EXPECT_GE(m_pEngine->PrepareHits(m_strDocs + "/" + name), 0);
        int term = 0;
        std::string hit;
        int64_t pos = 0;
        EXPECT_EQ(m_pEngine->GetNextHitInFile(term, hit, pos), 0);
        m_pEngine->ReleaseDocument();
        return hit;
    }

    TempDir m_Dir;
    std::string m_strDocs;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
    std::vector<std::string> m_IndexMessages;
    std::unique_ptr<CSearchEngine> m_pEngine;
};

TEST_F(OfficeEndToEndTest, EveryFormatIsFoundAndHitsShowItsText) {
    using V = std::vector<std::string>;
    EXPECT_THAT(Found("FullText(\"amber lantern\")"), UnorderedElementsAreArray(V{"harbour.odt", "harbour.docx", "harbour.fodt"}));
    // harbour.fodt holds the index's first record, beside the dropped archives.
    for (const char* name : {"harbour.fodt", "harbour.odt", "harbour.docx"})
        EXPECT_EQ(FirstHit(name), "The amber lantern swung over the quay while the tide came in.") << name;
    // A word whose letters lie in two runs.
    EXPECT_THAT(Found("FullText(\"splittered mast\")"), UnorderedElementsAreArray(V{"harbour.odt", "harbour.docx", "harbour.fodt"}));
    EXPECT_EQ(FirstHit("harbour.docx"), "A splittered mast lay on the shingle.");
    // Late in the text: the records of the filter's text line up with the index.
    EXPECT_THAT(Found("FullText(\"customs shed\")"), UnorderedElementsAreArray(V{"harbour.odt", "harbour.docx", "harbour.fodt"}));

    EXPECT_THAT(Found("FullText(\"cobalt rim\")"),
                UnorderedElementsAreArray(V{"inventory.ods", "inventory.xlsx", "inventory.fods", "inline.xlsx"}));
    EXPECT_EQ(FirstHit("inventory.xlsx"), "cobalt rim, chipped");
    EXPECT_EQ(Found("FullText(\"kettle\")"), V{"inline.xlsx"});

    EXPECT_THAT(Found("FullText(\"quartermaster\")"), UnorderedElementsAreArray(V{"voyage.odp", "voyage.pptx", "voyage.fodp"}));
    EXPECT_EQ(FirstHit("voyage.pptx"), "Remember to thank the quartermaster");
    EXPECT_EQ(FirstHit("voyage.fodp"), "Remember to thank the quartermaster");
    EXPECT_THAT(Found("FullText(\"hardtack & lime\")"), UnorderedElementsAreArray(V{"voyage.odp", "voyage.pptx", "voyage.fodp"}));
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(OfficeEndToEndTest, HostileArchivesAreRefusedLoggedAndFoundByName) {
    EXPECT_TRUE(m_IndexMessages.empty()) << m_IndexMessages[0];
    const char* const refused[] = {"bomb.docx", "dotdot.docx", "encrypted.docx", "truncated.docx"};
    const std::string log = TempDir::Read(m_Dir / "logfile.txt");
    const char* const reasons[] = {"member word/document.xml inflates beyond", "member path ../../escaped.txt leaves the package",
                                   "member word/document.xml is encrypted", "not a readable zip archive"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_THAT(log, HasSubstr("\nOffice document refused:\n\t" + m_strDocs + "/" + refused[i] + "\n\t" + reasons[i]));

    // Listed with their reasons, in file-number order (the run sorts by type, then by name).
    const std::vector<CRefusedDocument> list = ReadRefusedDocuments(m_Dir / "index/Office");
    ASSERT_EQ(list.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].m_strPath, m_strDocs + "/" + refused[i]);
        EXPECT_THAT(list[i].m_strReason, HasSubstr(reasons[i]));
    }
    // Found by name, never by their words; nothing was written beside the documents or
    // the index.
    EXPECT_EQ(Found("Document(Name=\"dotdot\")"), std::vector<std::string>{"dotdot.docx"});
    EXPECT_EQ(Found("Document(Name=\"truncated\")"), std::vector<std::string>{"truncated.docx"});
    EXPECT_TRUE(Found("FullText(\"dotdot\")").empty());
    EXPECT_TRUE(Found("FullText(\"encrypted words\")").empty());
    std::set<std::string> docs;
    for (const auto& e : std::filesystem::directory_iterator(m_strDocs)) docs.insert(e.path().filename().string());
    EXPECT_EQ(docs.size(), std::size(kDocuments) + 4);
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "index/escaped.txt"));
    EXPECT_EQ(Found("FullText(\"quartermaster\")").size(), 3u);
}

}  // namespace
}  // namespace tallowfin
