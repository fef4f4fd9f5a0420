// The Library dialogs' checks without a window: the Library Properties page, the
// extension patterns, the folder choice, and removing and renaming a Library in the
// CFG files.
#include "core/app/LibraryEditing.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Each case starts from a page that passes, changes one thing or two, and runs the check once. A
// case with two faults, such as "name before owner", fixes the order of the checks, because only
// the first fault found may be reported.
TEST(LibraryEditingTest, PropertiesChecksInTheirOrder) {
    struct Case {
        const char* what;
        void (*edit)(CLibraryProperties&);
        // Only the beginning of the message is compared, so a case needs to give no more than the
        // part that identifies it.
        const char* message;  // "" when the page may be left
    };
    // The values sit at the limits: 34 characters pass and 35 do not, 100 percent passes and 101
    // does not. "reorg huge" has twenty digits, more than a 64-bit number can hold, and must still
    // be reported as greater than 100 percent, not as text and not as a wrapped small number.
    const Case cases[] = {
        {"plain", [](CLibraryProperties&) {}, ""},
        {"empty name", [](CLibraryProperties& p) { p.m_strName.clear(); },
         "None of the required Library Properties have been\n"},
        {"34 characters", [](CLibraryProperties& p) { p.m_strName = std::string(34, 'n'); }, ""},
        {"35 characters", [](CLibraryProperties& p) { p.m_strName = std::string(35, 'n'); },
         "The Library name is limited to 34 characters.\nReenter the Library name.\n\n"},
        {"name before owner",
         [](CLibraryProperties& p) {
             p.m_strName = std::string(35, 'n');
             p.m_strOwner = std::string(35, 'o');
         },
         "The Library name is limited"},
        {"owner 35", [](CLibraryProperties& p) { p.m_strOwner = std::string(35, 'o'); },
         "The Owner name is limited to 34 characters.\n"},
        {"reorg empty", [](CLibraryProperties& p) { p.m_strReorgPercent.clear(); },
         "Index Reorganization percentage not entered or zero!"},
        {"reorg text", [](CLibraryProperties& p) { p.m_strReorgPercent = "2x"; },
         "Index Reorganization Percentage value is not numeric!"},
        {"reorg 100", [](CLibraryProperties& p) { p.m_strReorgPercent = "100"; }, ""},
        {"reorg 101", [](CLibraryProperties& p) { p.m_strReorgPercent = "101"; },
         "Index Reorganization greater than 100 percent!"},
        {"reorg huge", [](CLibraryProperties& p) { p.m_strReorgPercent = "99999999999999999999"; },
         "Index Reorganization greater than 100 percent!"},
        {"level empty",
         [](CLibraryProperties& p) { p.m_strRefineType = "L"; },
         "Refine Search Level Percentage value not entered or zero!"},
        {"level text",
         [](CLibraryProperties& p) {
             // The refine value is looked at according to the refine type, so the type has to be
             // set along with it.
             p.m_strRefineType = "L";
             // The minus sign alone makes the value not numeric, so there is no separate message
             // for negative numbers.
             p.m_strRefineValue = "-5";
         },
         "Refine Search Level Percentage value is not numeric!"},
        {"level 101",
         [](CLibraryProperties& p) {
             p.m_strRefineType = "L";
             p.m_strRefineValue = "101";
         },
         "Refine Search Level Percentage is greater than 100 percent!"},
        {"file empty", [](CLibraryProperties& p) { p.m_strRefineType = "F"; },
         "Refine Search File Count value not entered or zero!"},
        {"file text",
         [](CLibraryProperties& p) {
             p.m_strRefineType = "F";
             p.m_strRefineValue = "1 0";
         },
         "Refine Search File Count value is not numeric!"},
        {"file 5000 has no upper limit",
         [](CLibraryProperties& p) {
             p.m_strRefineType = "F";
             p.m_strRefineValue = "5000";
         },
         ""},
    };
    for (const Case& c : cases) {
        CLibraryProperties page;
        page.m_strName = "Letters";
        c.edit(page);
        CScriptedPrompt prompt;
        // The Library is new in each round. An empty name after a refusal therefore proves that
        // the check filled in nothing before it found the fault.
        CLibrary lib;
        int result = CheckLibraryProperties(prompt, page, false, "01/31/2006", lib);
        if (*c.message == '\0') {
            EXPECT_EQ(result, 0) << c.what;
            EXPECT_TRUE(prompt.Messages().empty()) << c.what;
        } else {
            EXPECT_EQ(result, -1) << c.what;
            ASSERT_EQ(prompt.Messages().size(), 1u) << c.what;
            EXPECT_EQ(prompt.Messages()[0].text.rfind(c.message, 0), 0u) << c.what << ": " << prompt.Messages()[0].text;
            EXPECT_TRUE(lib.m_strName.empty()) << c.what;  // nothing taken
        }
    }
}

TEST(LibraryEditingTest, PropertiesFillTheTwelveFields) {
    CLibraryProperties page;
    page.m_strName = "Disk";
    page.m_strOwner = "Ann";
    page.m_strScope = "1";
    page.m_strVolumnLabel = "Backup 3";
    page.m_strIndexUpdate = "A";
    page.m_strReorgPercent = "30";
    page.m_strRefineType = "L";
    page.m_strRefineValue = "20";
    page.m_bAutoSpellCheck = true;
    CScriptedPrompt prompt;
    CLibrary lib;
    // The true passed here is what sets m_strReindex to "Y"; the second call below passes false
    // and leaves it empty.
    ASSERT_EQ(CheckLibraryProperties(prompt, page, true, "02/03/2004", lib), 0);
    EXPECT_EQ(lib.m_strName, "Disk");
    EXPECT_EQ(lib.m_strOwner, "Ann");
    EXPECT_EQ(lib.m_strDateCreated, "02/03/2004");
    EXPECT_EQ(lib.m_strScope, "1");
    EXPECT_EQ(lib.m_strVolumnLabel, "Backup 3");
    EXPECT_EQ(lib.m_strIndexUpdate, "A");
    EXPECT_EQ(lib.m_strReorgPercent, "30");
    EXPECT_EQ(lib.m_strRefineType, "L");
    EXPECT_EQ(lib.m_strRefineValue, "20");
    EXPECT_EQ(lib.m_strAutoSpellCheck, "Y");
    EXPECT_EQ(lib.m_strReindex, "Y");

    // Manual refine stores "0"; the label belongs to removable media only.
    page.m_strScope = "2";
    page.m_strRefineType = "N";
    page.m_strRefineValue = "77";
    page.m_bAutoSpellCheck = false;
    CLibrary local;
    ASSERT_EQ(CheckLibraryProperties(prompt, page, false, "02/03/2004", local), 0);
    EXPECT_EQ(local.m_strRefineValue, "0");
    EXPECT_EQ(local.m_strVolumnLabel, "");
    EXPECT_EQ(local.m_strAutoSpellCheck, "N");
    EXPECT_EQ(local.m_strReindex, "");

    // The date changes daily, so only its form is checked: month, day and four-digit year with
    // slashes make ten characters, with the first slash at index 2.
    EXPECT_EQ(TodayDateText().size(), 10u);
    EXPECT_EQ(TodayDateText()[2], '/');
}

TEST(LibraryEditingTest, ExtensionPatterns) {
    const std::pair<const char*, const char*> patterns[] = {
        {"txt", "*.TXT"}, {".doc", "*.DOC"}, {"*.pdf", "*.PDF"}, {".", "*."}, {"", "*."}, {"Wpd", "*.WPD"}};
    // An extension may come with or without a dot or a star and ends in capitals. An empty one
    // gives "*.", the pattern for files without an extension.
    for (const auto& [ext, pattern] : patterns) EXPECT_EQ(ExtensionPattern(ext), pattern) << ext;

    const std::pair<const char*, const char*> files[] = {
        {"readme", "*."}, {"notes.txt", "*.TXT"}, {"a.b.Doc", "*.DOC"}, {".profile", ""}, {"x.", "*."}};
    // The last dot counts, so "a.b.Doc" gives "*.DOC". A name with its only dot in front gives no
    // pattern at all, and a dot at the end is treated like no extension.
    for (const auto& [name, pattern] : files) EXPECT_EQ(FilePattern(name), pattern) << name;

    std::vector<CLibraryExtension> out;
    // Four entries give three patterns: "txt" becomes "*.TXT" again and is dropped, and the order
    // of first appearance is kept.
    ASSERT_TRUE(ParseExtensionList("TXT,doc,.,txt", out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].m_strPattern, "*.TXT");
    EXPECT_EQ(out[1].m_strPattern, "*.DOC");
    EXPECT_EQ(out[2].m_strPattern, "*.");
    // An empty entry makes the whole list fail, so files without an extension have to be asked for
    // with a single dot. Stars, inner dots, bars, slashes and blanks are refused too; a bar, for
    // one, separates the parts of an ExtensionN= value in the CFG file.
    for (const char* bad : {"", ",", "TXT,", ",TXT", "T*T", "a.b", "a|b", "a/b", "t t"})
        EXPECT_FALSE(ParseExtensionList(bad, out)) << bad;
}

TEST(LibraryEditingTest, GatheredExtensionsSkipIndexFilesAndHiddenNames) {
    TempDir dir;
    dir.Write("f/readme", "x");
    dir.Write("f/notes.txt", "x");
    dir.Write("f/NOTES2.TXT", "x");
    dir.Write("f/tfindex.ctl", "x");
    dir.Write("f/tfindex00.tdx", "x");
    dir.Write("f/.hidden.md", "x");
    dir.Write("f/sub/a.pdf", "x");
    dir.Write("f/.git/b.c", "x");
    // notes.txt and NOTES2.TXT count as one pattern. The result has a fixed order, which a plain
    // directory iteration does not promise, so the names must be visited in a defined order.
    EXPECT_EQ(GatherExtensions(dir / "f", false), (std::vector<std::string>{"*.TXT", "*."}));
    // Going into the sub-folders adds "*.PDF" from sub but not "*.C", because the hidden folder
    // .git is skipped together with its contents.
    EXPECT_EQ(GatherExtensions(dir / "f", true), (std::vector<std::string>{"*.TXT", "*.", "*.PDF"}));
    // Asked between directory entries; a stop keeps what was found so far.
    int asked = 0;
    // The callback agrees three times and refuses at the fourth call. The count of 4 checked
    // afterwards shows that it is not asked again once it has refused.
    EXPECT_EQ(GatherExtensions(dir / "f", true, [&asked] { return ++asked < 4; }),
              (std::vector<std::string>{"*.TXT"}));
    EXPECT_EQ(asked, 4);
}

TEST(LibraryEditingTest, FolderAndScopeChoices) {
    TempDir dir;
    dir.Write("docs/a.txt", "x");
    std::string file = dir.Write("file", "x");
    CScriptedPrompt prompt;
    EXPECT_EQ(CheckFolderChoice(prompt, dir / "docs", "2"), 0);
    EXPECT_EQ(CheckFolderChoice(prompt, dir / "missing", "2"), -1);
    EXPECT_EQ(CheckFolderChoice(prompt, file, "2"), -1);
    // The folder exists, so the refusal comes from scope "3" alone, which also wants a
    // tallowfin.cfg in the folder. An empty one is enough, as the check after the next write
    // shows.
    EXPECT_EQ(CheckFolderChoice(prompt, dir / "docs", "3"), -1);  // no CFG file to publish with
    ASSERT_EQ(prompt.Messages().size(), 3u);
    EXPECT_EQ(prompt.Messages()[0].text, dir / "missing" + " is not an acceptable folder name!\nReselect the folder source.");
    EXPECT_EQ(prompt.Messages()[2].text.rfind("The root folder that you have selected:\n\t" + dir / "docs" + "\n", 0), 0u);
    dir.Write("docs/tallowfin.cfg", "");
    EXPECT_EQ(CheckFolderChoice(prompt, dir / "docs", "3"), 0);

    CLibrary lib;
    EXPECT_EQ(AddLibraryFolder(lib, "/a", false), 0);
    EXPECT_EQ(AddLibraryFolder(lib, "/b", false), 1);
    // Adding a path a second time does not make a second entry. The index of the existing folder
    // is returned and its sub-folder flag takes the new value.
    EXPECT_EQ(AddLibraryFolder(lib, "/a", true), 0);
    ASSERT_EQ(lib.m_Folders.size(), 2u);
    EXPECT_TRUE(lib.m_Folders[0].m_bSubDirs);

    CScriptedPrompt appPrompt;
    CTallowfinApp app(appPrompt);
    app.m_nNetworkAccess = 1;
    EXPECT_EQ(CheckScopeChoice(app, "4", "New"), -1);
    app.m_nNetworkAccess = 2;
    // The access level now suffices, but neither the network CFG location nor the network index
    // root is set, so scope "4" is still refused, this time with a different message.
    EXPECT_EQ(CheckScopeChoice(app, "4", "New"), -1);
    app.m_strNetworkCFGLocation = dir / "net.cfg";
    app.m_strNetworkIndexRoot = dir.Path();
    EXPECT_EQ(CheckScopeChoice(app, "4", "New"), 0);
    auto publish = std::make_unique<CLibrary>();
    publish->m_strName = "Cd";
    publish->m_strScope = "3";
    app.m_pLibraries.push_back(std::move(publish));
    EXPECT_EQ(CheckScopeChoice(app, "3", "New"), -1);
    // The Library's own name is passed so that editing the one publish Library does not count it
    // as a second one.
    EXPECT_EQ(CheckScopeChoice(app, "3", "Cd"), 0);  // the Library itself does not count
    EXPECT_EQ(CheckScopeChoice(app, "2", "New"), 0);
    // Each of the three refusals gave one message, and the accepted choices gave none.
    ASSERT_EQ(appPrompt.Messages().size(), 3u);
    EXPECT_EQ(appPrompt.Messages()[0].text, NetworkDeniedMessage("setup"));
    EXPECT_EQ(appPrompt.Messages()[1].text.rfind("You are attempting to create a network Library and\n", 0), 0u);
    EXPECT_EQ(appPrompt.Messages()[2].text.rfind("There is already a library with CD/DVD Publish Scope", 0), 0u);

    CLibrary net;
    net.m_strScope = "4";
    app.m_nNetworkAccess = 1;
    EXPECT_TRUE(NetworkActionDenied(app, net));
    app.m_nNetworkAccess = 2;
    EXPECT_FALSE(NetworkActionDenied(app, net));
    EXPECT_EQ(NetworkDeniedMessage("delete"),
              "You are attempting to delete an Network library and you do\n"
              "not have the proper access permissions for this task.\n\nThe function selected is denied!!");
}

// The CFG file starts empty and is filled by a real save of two Libraries, so the tests below work
// on sections and history keys as the program writes them. Both Libraries use the temporary folder
// itself, which exists and so is not dropped at a reload.
class LibraryEditingCfgTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_App.m_strLocalCFGLocation = m_Dir.Write("tallowfin.cfg", "");
        for (const char* name : {"Letters", "Memos"}) {
            auto lib = std::make_unique<CLibrary>();
            lib->m_strName = name;
            lib->m_strDateCreated = "01/31/2006";
            lib->m_strScope = "2";
            lib->m_strIndexUpdate = "M";
            lib->m_strRefineType = "N";
            // The search text contains the Library's name, so the name occurs in the file as a
            // value too and not just in sections and keys.
            lib->m_SearchHistory = {std::string("FullText(\"") + name + "\")"};
            CLibraryFolder folder;
            folder.m_strPath = m_Dir.Path();
            folder.m_Extensions = {{"*.TXT"}};
            lib->m_Folders.push_back(folder);
            m_App.m_pLibraries.push_back(std::move(lib));
        }
        // A fatal failure in SetUp keeps the test body from running on a file that was not
        // written.
        ASSERT_TRUE(m_App.SaveAllLibraries());
    }
    std::string Cfg() const { return TempDir::Read(m_Dir / "tallowfin.cfg"); }

    TempDir m_Dir;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
};

TEST_F(LibraryEditingCfgTest, RemoveTakesEverySectionOfTheLibrary) {
    // The Library is made the current one first, so that its removal has to reset m_pCurLibrary
    // and not leave it pointing to a freed object.
    m_App.SelectCurrentLibrary("Letters");
    ASSERT_TRUE(RemoveLibrary(m_App, "Letters"));
    EXPECT_EQ(m_App.m_pCurLibrary, nullptr);
    // The bare name is searched for, which covers the Library's lines, its folder sections, its
    // history keys and the saved search text in one check.
    EXPECT_EQ(Cfg().find("Letters"), std::string::npos) << Cfg();
    ASSERT_TRUE(m_App.ReloadLibraries());
    // Memos was the second entry, so loading it alone and with its history shows that the
    // remaining entries were numbered afresh.
    ASSERT_EQ(m_App.m_pLibraries.size(), 1u);
    EXPECT_EQ(m_App.m_pLibraries[0]->m_strName, "Memos");
    EXPECT_EQ(m_App.m_pLibraries[0]->m_SearchHistory, std::vector<std::string>{"FullText(\"Memos\")"});
    // Removing a name that is gone returns false without a message, so telling the user is left to
    // the caller.
    EXPECT_FALSE(RemoveLibrary(m_App, "Letters"));
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(LibraryEditingCfgTest, RenameMovesSectionsAndHistory) {
    ASSERT_TRUE(RenameLibrary(m_App, "Letters", "Post"));
    // Nothing was selected before the rename, so the rename itself makes the Library the current
    // one under its new name.
    EXPECT_EQ(m_App.m_strCurLibraryName, "Post");
    ASSERT_NE(m_App.m_pCurLibrary, nullptr);
    // Only the history expression still names the old name.
    for (const char* old : {"[Letters", "=Letters", "LettersValue"})
        EXPECT_EQ(Cfg().find(old), std::string::npos) << old << "\n" << Cfg();
    ASSERT_TRUE(m_App.ReloadLibraries());
    CLibrary* post = m_App.FindLibrary("Post");
    ASSERT_NE(post, nullptr);
    // The rename changes the keys of the history but not the saved search expressions. That is why
    // the check above looks for the old name only in the forms used by sections, names and history
    // keys.
    EXPECT_EQ(post->m_SearchHistory, std::vector<std::string>{"FullText(\"Letters\")"});
    ASSERT_EQ(post->m_Folders.size(), 1u);
    EXPECT_EQ(post->m_Folders[0].m_Extensions[0].m_strPattern, "*.TXT");
    // The position is compared because a rename done as a removal and an addition would put the
    // Library behind Memos.
    EXPECT_EQ(m_App.m_pLibraries[0]->m_strName, "Post");  // keeps its place
    EXPECT_FALSE(RenameLibrary(m_App, "Letters", "Again"));
}

}  // namespace
}  // namespace tallowfin
