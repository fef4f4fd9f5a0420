// Opening an index for a search: the tables, the open-failure messages, and the
// expression handling of the engine.
#include <gtest/gtest.h>

#include "SearchTestLibrary.h"

using namespace tallowfin;
using tallowfin::testing::CSearchTestLibrary;

// The 16 characters of a.txt fill part of record 0, and the next file begins on a new record, so
// b.txt starts at record 1. Folder 0 spans items 0 to 2 although item 1 belongs to "sub": the low
// and high numbers bound a folder's files and don't promise that each item between them is its
// own.
TEST(SearchEngineCreate, LoadsCountersFoldersAndFileItems) {
    CSearchTestLibrary lib;
    lib.Add("a.txt", "alpha beta gamma");
    lib.Add("b.txt", std::string(600, 'x') + " delta").m_strFolder = "sub";
    lib.Add("c.txt", "epsilon");
    lib.Build();
    auto e = lib.Engine();
    EXPECT_EQ(e->FileItemCount(), 3);
    ASSERT_EQ(e->Folders().size(), 2u);
    EXPECT_EQ(e->Folders()[0].m_nLowFile, 0);
    EXPECT_EQ(e->Folders()[0].m_nHighFile, 2);
    EXPECT_EQ(e->Folders()[1].m_nLowFile, 1);
    EXPECT_EQ(e->Folders()[1].m_nHighFile, 1);
    EXPECT_EQ(e->Files()[1].m_nFirstRecord, 1);
    EXPECT_EQ(e->FilePath(1), lib.m_strDocs + "/sub/b.txt");
    EXPECT_EQ(e->FindFileItemOfPath(lib.m_strDocs + "/c.txt"), 2);
    // The name exists, but in the other folder, so the lookup must compare both parts.
    EXPECT_EQ(e->FindFileItemOfPath(lib.m_strDocs + "/sub/c.txt"), -1);
    EXPECT_TRUE(lib.m_Prompt.Messages().empty());
}

// Items are numbered in the order added, voided ones included. For b.txt, item 2 is voided and
// passed over, and item 3 wins over the equally live item 4. The folder "sub/a.txt.d" begins like
// the path of item 1, which catches a lookup that compares only the start of a path.
TEST(SearchEngineCreate, PathsFindTheFirstLiveItemOfTheirFolder) {
    CSearchTestLibrary lib;
    lib.Add("a.txt", "one");
    lib.Add("a.txt", "two").m_strFolder = "sub";
    lib.Add("b.txt", "old").m_cStatus = kStatusVoided;
    lib.Add("b.txt", "new");
    lib.Add("b.txt", "again");  // a second live item of the same path
    lib.Add("a.txt", "three").m_strFolder = "sub/a.txt.d";
    lib.Build();
    auto e = lib.Engine();
    const std::string& d = lib.m_strDocs;
    struct Case {
        std::string path;
        int item;
    } cases[] = {
        {d + "/a.txt", 0},       {d + "/sub/a.txt", 1}, {d + "/b.txt", 3},  {d + "/sub/a.txt.d/a.txt", 5},
        {d + "/sub/b.txt", -1},  {d + "/A.txt", -1},    {d + "/a.tx", -1},  {d + "/sub", -1},
        {d + "//a.txt", -1},     {"a.txt", -1},         {"", -1},
    };
    // The misses cover a wrong folder, other letter case, a shortened name, a bare folder, a
    // doubled slash, a name without folder and an empty path. A successful lookup also makes the
    // item the current file; after a miss the current number is left unchecked.
    for (const Case& c : cases) {
        EXPECT_EQ(e->FindFileItemOfPath(c.path), c.item) << c.path;
        if (c.item >= 0) {
            EXPECT_EQ(e->CurrentFileNumber(), c.item) << c.path;
        }
    }
}

// Each case damages a sound index in one way and expects Create to return 0 with one message. The
// "@" in a text stands for the index folder, whose path isn't known until the case's own Library
// exists.
TEST(SearchEngineCreate, OpenFailureMessages) {
    struct Case {
        const char* name;
        std::function<void(CSearchTestLibrary&)> spoil;
        std::string text;
        Buttons buttons;
    } cases[] = {
        {"no index folder", [](CSearchTestLibrary& l) { std::filesystem::remove_all(l.IndexFolder()); },
         "The Index folder\n     \"" + std::string("@") + "\"\ndoes not exist.\nCheck the above path for errors.",
         Buttons::Ok},
        {"an empty index folder",
         [](CSearchTestLibrary& l) {
             // An index folder that exists but is empty must be reported in the same words as one
             // that is missing.
             std::filesystem::remove_all(l.IndexFolder());
             std::filesystem::create_directory(l.IndexFolder());
         },
         "The Index folder\n     \"" + std::string("@") + "\"\ndoes not exist.\nCheck the above path for errors.",
         Buttons::Ok},
        {"no control file", [](CSearchTestLibrary& l) { RemoveFile(ControlFilePath(l.IndexFolder())); },
         IndexMessageText(602), Buttons::Ok},
        {"preprocessed control file",
         [](CSearchTestLibrary& l) {
             // Puts a control file in the state left by preprocessing in place of the finished
             // one. The file is there, so the message speaks of corruption instead of absence.
             CFile f;
             ASSERT_TRUE(f.Open(ControlFilePath(l.IndexFolder()), OpenMode::Create, Share::Exclusive));
             ASSERT_TRUE(WritePreprocessedControlFile(f, 1, 1));
         },
         "The Control file is corrupt.\nResolve the problem and try again.", Buttons::Ok},
        {"no block file 0", [](CSearchTestLibrary& l) { RemoveFile(BlockFilePath(l.IndexFolder(), 0)); },
         "Could not find the Index file for the selected Library.\nResolve the problem and try again.",
         Buttons::OkCancel},
        {"no table file", [](CSearchTestLibrary& l) { RemoveFile(TableFilePath(l.IndexFolder())); },
         IndexMessageText(610), Buttons::OkCancel},
    };
    // A new Library per case keeps the damage of one from reaching the next.
    for (auto& c : cases) {
        CSearchTestLibrary lib;
        lib.Add("a.txt", "alpha beta");
        lib.Build();
        c.spoil(lib);
        // OK is the answer even where Cancel is offered, and Create still has to fail.
        lib.m_Prompt.Answer(IDOK);
        CSearchEngine e(lib.m_App);
        EXPECT_EQ(e.Create(), 0) << c.name;
        ASSERT_EQ(lib.m_Prompt.Messages().size(), 1u) << c.name;
        std::string expected = c.text;
        // Texts without an "@" pass through unchanged.
        if (auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, lib.IndexFolder());
        EXPECT_EQ(lib.m_Prompt.Messages()[0].text, expected) << c.name;
        EXPECT_EQ(lib.m_Prompt.Messages()[0].buttons, c.buttons) << c.name;
    }
}

// The scope is changed after the index was built, so the index stays under the local root and
// nothing exists under "netroot". Create therefore fails, yet IndexFolder must already give the
// network path it tried.
TEST(SearchEngineCreate, NetworkScopeUsesTheNetworkRoot) {
    CSearchTestLibrary lib;
    lib.Add("a.txt", "alpha");
    lib.Build();
    lib.m_App.m_pCurLibrary->m_strScope = "4";
    lib.m_App.m_strNetworkIndexRoot = lib.m_Dir / "netroot";
    CSearchEngine e(lib.m_App);
    EXPECT_EQ(e.Create(), 0);
    EXPECT_EQ(e.IndexFolder(), lib.m_Dir / "netroot/Lib");
}

TEST(SearchEngineParse, ReplacesTheTermsOfAnEarlierParse) {
    CSearchTestLibrary lib;
    lib.Add("a.txt", "alpha");
    lib.Build();
    auto e = lib.Engine();
    // The quote before ccc is never closed, so the parse fails, but the two terms read before it
    // remain. The next parse must start from none: adding to them would give three terms instead
    // of one.
    EXPECT_FALSE(e->ParseSearchExpression("FullText(\"aaa\" AND \"bbb\" AND \"ccc)"));
    EXPECT_EQ(e->TermCount(), 2);
    EXPECT_TRUE(e->ParseSearchExpression("FullText(\"ddd\")"));
    ASSERT_EQ(e->TermCount(), 1);
    EXPECT_EQ(e->TermText(0), "ddd");
    // An expression with no FullText part is valid and leaves no terms, so "ddd" must be gone as
    // well.
    EXPECT_TRUE(e->ParseSearchExpression("Document(Days <= 7)"));
    EXPECT_EQ(e->TermCount(), 0);
    EXPECT_EQ(e->ProximityDistance(), 0);
}
