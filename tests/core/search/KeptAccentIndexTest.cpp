// An index kept from an older build (tests/fixtures/kept-accent-index, folding mark 2, accented words) is read
// by this build and answers by the rule its mark stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/ControlFile.h"
#include "core/index/IndexFolder.h"
#include "core/index/IndexFormat.h"
#include "core/platform/File.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"

namespace tallowfin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class KeptAccentIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path kept = fs::path(TALLOWFIN_TEST_DATA) / "fixtures/kept-accent-index";
        const std::string docs = m_Dir / "docs";
        fs::copy(kept / "docs", docs);
        m_App.m_strLocalCFGLocation = m_Dir / "tallowfin.cfg";
        m_App.m_strLocalIndexRoot = m_Dir / "index";
        m_App.m_pLibraries.push_back(testing::MakeTestLibrary("Accents", docs, {"*.TXT", "*.HTML"}));
        ASSERT_TRUE(m_App.SaveAllLibraries());
        m_App.SelectCurrentLibrary("Accents");
        ASSERT_NE(m_App.m_pCurLibrary, nullptr);
        const std::string index = IndexFolderPath(m_App, *m_App.m_pCurLibrary);
        fs::create_directories(index);
        for (const fs::directory_entry& e : fs::directory_iterator(kept / "index")) fs::copy(e.path(), index / e.path().filename());

        // The folder record names the folder the documents had when the index was
        // written; it becomes this test's copy of them.
        CFile control;
        ASSERT_TRUE(control.Open(index + "/tfindex.ctl", OpenMode::ReadWrite, Share::Exclusive));
        CControlFileData data;
        ASSERT_EQ(ReadControlFile(control, data), 0);
        ASSERT_EQ(data.m_nFolding, 2);
        ASSERT_EQ(data.m_Folders, std::vector<std::string>{"/kept-index/docs"});
        std::vector<CFolderEntry> folders(1);
        folders[0].m_strPath = docs;
        ASSERT_EQ(WriteControlFile(m_Prompt, control, index, folders, data.m_Items, data.m_Counters, "25"), 0);
        control.Close();
        ASSERT_TRUE(m_Prompt.Texts().empty());
    }

    // The names of the documents a one-term search finds, sorted.
    std::vector<std::string> Found(const std::string& term) {
        CSearchEngine engine(m_App);
        EXPECT_EQ(engine.Create(), 1);
        EXPECT_TRUE(engine.ParseSearchExpression("FullText(\"" + term + "\")"));
        EXPECT_EQ(engine.Run(SearchMode::Verify), 1);
        std::vector<std::string> names;
        for (int i = 0; i < engine.ResultCount(); ++i) names.push_back(fs::path(engine.ResultEntry(i).m_strPath).filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir m_Dir;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
};

TEST_F(KeptAccentIndexTest, AnIndexOfFoldingMarkTwoAnswersWithItsRules) {
    using V = std::vector<std::string>;
    const struct {
        const char* m_pTerm;
        V m_Found;
    } cases[] = {
        {"menu", {"nfc.txt", "nfd.txt"}},
        {"cafe", {"menu.html", "plain.txt"}},
        {"caf\xC3\xA9", {"nfc.txt", "upper.txt"}},           // café
        {"Z\xC3\xBCrich", {"plain.txt"}},                     // Zürich
        {"cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", {"menu.html"}},  // crème brûlée
        {"\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", {"words.txt"}},  // москва
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.m_pTerm), c.m_Found) << c.m_pTerm;
    EXPECT_TRUE(m_Prompt.Texts().empty());
}

}  // namespace
}  // namespace tallowfin
