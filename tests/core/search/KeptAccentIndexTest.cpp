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
#include "core/index/LibraryIndexer.h"
#include "core/platform/File.h"
#include "core/platform/Progress.h"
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

// Folding mark 2 folds no accents: every term matches with accents exact (cafe finds no
// café), café finds its precomposed and decomposed forms alike, and a term without a
// diacritic that has accented forms says once that a re-index would find them.
TEST_F(KeptAccentIndexTest, AnIndexOfFoldingMarkTwoMatchesAccentsExactlyAndSaysReindex) {
    using V = std::vector<std::string>;
    const std::string notice = "The Library\n      \"Accents\"\nwas indexed by an earlier version of Tallowfin.\n"
                               "Words are found only with the accents they are typed with.\n"
                               "Re-index this Library to find them with or without accents.";
    const struct {
        const char* m_pTerm;
        V m_Found;
        bool m_bNotice;
    } cases[] = {
        {"menu", {"nfc.txt", "nfd.txt"}, true},
        {"cafe", {"menu.html", "plain.txt"}, true},
        {"zurich", {}, true},
        {"caf\xC3\xA9", {"nfc.txt", "nfd.txt", "upper.txt"}, false},          // café
        {"cafe\xCC\x81", {"nfc.txt", "nfd.txt", "upper.txt"}, false},         // café decomposed
        {"caf?", {"menu.html", "nfc.txt", "nfd.txt", "plain.txt", "upper.txt"}, true},
        {"Z\xC3\xBCrich", {"plain.txt"}, false},                               // Zürich
        {"cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", {"menu.html"}, false},         // crème brûlée
        {"creme", {}, true},
        {"\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", {"words.txt"}, true},  // москва
        {"2027", {}, false},
    };
    for (const auto& c : cases) {
        m_Prompt.Clear();
        EXPECT_EQ(Found(c.m_pTerm), c.m_Found) << c.m_pTerm;
        EXPECT_EQ(m_Prompt.Texts(), c.m_bNotice ? V{notice} : V{}) << c.m_pTerm;
    }
}

// Re-indexed, the same Library folds accents.
TEST_F(KeptAccentIndexTest, ReindexedItFindsWordsWithOrWithoutAccents) {
    CSilentProgress progress;
    ASSERT_EQ(RunFullIndex(m_App, progress), 0);
    using V = std::vector<std::string>;
    const struct {
        const char* m_pTerm;
        V m_Found;
    } cases[] = {
        {"cafe", {"menu.html", "nfc.txt", "nfd.txt", "plain.txt", "upper.txt"}},
        {"caf\xC3\xA9", {"nfc.txt", "nfd.txt", "upper.txt"}},
        {"zurich", {"plain.txt"}},
        {"creme brulee", {"menu.html"}},
        {"elegant naive resume", {"words.txt"}},
        {"\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB0", {"words.txt"}},  // елка finds ёлка
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.m_pTerm), c.m_Found) << c.m_pTerm;
    EXPECT_TRUE(m_Prompt.Texts().empty());
}

}  // namespace
}  // namespace tallowfin
