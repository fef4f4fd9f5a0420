// Library definitions in the CFG files: loading with its read rules and messages,
// the search history, saving, erasing and the current Library.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/app/TallowfinApp.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Every message expected here about a bad CFG parameter ends with this sentence after a blank
// line. The tests compare whole texts, so a change of wording in the program has to be made here
// too.
const std::string kCheck = "Check the CFG file or delete the file and recreate it.";

// Replaces each occurrence and goes on searching behind the inserted text, so a replacement may
// contain the searched text itself, as when "Scope1=" becomes "Scope1=\n;". The searched text must
// not be empty: find would match at once again and again, and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The file of the Letters Library with one folder (sub-folders included), *.DOC
// and *.TXT, and two saved searches; DOCS stands for the folder's path.
const std::string kLetters =
    "[Setup Values]\nSearchCount=5\nRank=Y\nPathTitle=P\nSize=Y\nModified=Y\nCombine=N\n\n"
    "[Tallowfin Libraries]\nLibraries=1\nLibrary1=Letters\nPublishRoot1=\nOwner1=Ann\n"
    "DateCreated1=01/31/2006\nLibrarySize1=12 MBytes\nScope1=2\nVolumnLabel1=\nIndexUpdate1=M\n"
    "ReorgPercent1=25\nReindex1=NULL\nRefineType1=N\nRefineValue1=0\nAutoSpellCheck1=N\n\n"
    "[Letters]\nFolders=1\nFolder1=Letters|DOCS\n\n"
    "[Letters|DOCS]\nSubDirs=Y\nExtensions=2\nExtension1=Letters|DOCS|*.DOC\nExtension2=Letters|DOCS|*.TXT\n\n"
    "[Search Values]\nLibraries=1\nLibrary1=Letters\nLettersValues=2\n"
    "LettersValue1=FullText(\"latest\")\nLettersValue2=FullText(\"before\")\n";

// One Library's [Tallowfin Libraries] lines with the given replacements.
std::string LibraryLines(int n, const std::string& name, const std::string& scope, const std::string& extra = {}) {
    // The number becomes the end of each key, so n = 2 gives Library2, Owner2 and so on.
    // PublishRoot, LibrarySize, VolumnLabel and ReorgPercent are left out, and a file with these
    // lines still loads. The extra text is added unchanged, so its keys must carry the same number
    // themselves.
    std::string s = std::to_string(n);
    return "Library" + s + "=" + name + "\nOwner" + s + "=o\nDateCreated" + s + "=01/02/2003\nScope" + s + "=" +
           scope + "\nIndexUpdate" + s + "=M\nReindex" + s + "=NULL\nRefineType" + s + "=N\nRefineValue" + s +
           "=0\nAutoSpellCheck" + s + "=N\n" + extra;
}

// Gives each test a program object whose settings file and two CFG files lie in a temp folder of
// its own. No CFG file exists at first: a test writes one with Local or Network, or fills the
// Library list with MakeLibrary and saves it. The messages the program shows are collected in the
// prompt, where the tests read them back.
class ConfigFileTest : public ::testing::Test {
protected:
    ConfigFileTest() : app(prompt) {
        app.Settings().SetPath(dir / "settings.conf");
        docs = dir / "Docs";
        std::filesystem::create_directories(docs);
        app.m_strLocalCFGLocation = dir / "tallowfin.cfg";
        app.m_strNetworkCFGLocation = dir / "net.cfg";
    }

    // Overwrites the local CFG file and returns its path. Each DOCS in the text, in folder entries
    // and section names alike, becomes the real path, so a test text must not use these capitals
    // for anything else.
    std::string Local(const std::string& text) { return dir.Write("tallowfin.cfg", Replace(text, "DOCS", docs)); }
    std::string Network(const std::string& text) { return dir.Write("net.cfg", Replace(text, "DOCS", docs)); }

    // Builds the smallest definition that can be saved and loaded again: one folder with one
    // pattern, and the other members left at their defaults. The caller owns it until it is moved
    // into the program's list. The scope decides the file it is saved to: "2" goes to the local
    // one, "4" to the network one.
    std::unique_ptr<CLibrary> MakeLibrary(const std::string& name, const std::string& scope) {
        auto lib = std::make_unique<CLibrary>();
        lib->m_strName = name;
        lib->m_strOwner = "o";
        lib->m_strDateCreated = "01/02/2003";
        lib->m_strScope = scope;
        lib->m_strIndexUpdate = "M";
        lib->m_strRefineType = "N";
        CLibraryFolder f;
        f.m_strPath = docs;
        f.m_Extensions.push_back({"*.TXT"});
        lib->m_Folders.push_back(f);
        return lib;
    }

    TempDir dir;
    std::string docs;
    // The prompt is declared before the program objects that report to it, so it is constructed
    // first and destroyed last. Swapping the two would hand the constructor of app a prompt that
    // does not exist yet.
    CScriptedPrompt prompt;
    CTallowfinApp app;
};

// The comparison is by bytes, so kLetters also fixes the order of the keys, the blank lines and
// the numbering that a save produces. A new key in the saved format has to be added there as well.
TEST_F(ConfigFileTest, WorkedExampleLoadsAndRoundTripsByteForByte) {
    std::string path = Local(kLetters);
    const std::string original = TempDir::Read(path);
    ASSERT_TRUE(app.ReloadLibraries());
    EXPECT_TRUE(prompt.Texts().empty());

    ASSERT_EQ(app.m_pLibraries.size(), 1u);
    const CLibrary& lib = *app.m_pLibraries[0];
    EXPECT_EQ(lib.m_strName, "Letters");
    EXPECT_EQ(lib.m_strOwner, "Ann");
    EXPECT_EQ(lib.m_strDateCreated, "01/31/2006");
    EXPECT_EQ(lib.m_strLibrarySize, "12 MBytes");
    EXPECT_EQ(lib.m_strReindex, "");  // "NULL" reads as empty
    ASSERT_EQ(lib.m_Folders.size(), 1u);
    EXPECT_EQ(lib.m_Folders[0].m_strPath, docs);
    EXPECT_TRUE(lib.m_Folders[0].m_bSubDirs);
    ASSERT_EQ(lib.m_Folders[0].m_Extensions.size(), 2u);
    EXPECT_EQ(lib.m_Folders[0].m_Extensions[0].m_strPattern, "*.DOC");
    EXPECT_EQ(lib.m_Folders[0].m_Extensions[1].m_strPattern, "*.TXT");
    EXPECT_EQ(lib.m_SearchHistory, (std::vector<std::string>{"FullText(\"latest\")", "FullText(\"before\")"}));

    ASSERT_TRUE(app.SaveAllLibraries());
    EXPECT_EQ(TempDir::Read(path), original);

    // The same Library built in memory and saved into a new file gives the same bytes.
    std::filesystem::remove(path);
    // The file is gone while Letters is still in memory. A save merges with what is on disk, and a
    // missing file must not be taken there for the removal of all its Libraries.
    ASSERT_TRUE(app.SaveAllLibraries());
    EXPECT_EQ(TempDir::Read(path), original);
}

TEST_F(ConfigFileTest, MissingFileMessages) {
    // The second argument says whether the file is the network one, and it picks the message. The
    // two texts differ in more than the words local and network, so each is spelled out in full
    // and compared to the last space and line break.
    EXPECT_FALSE(app.LoadLibraries(dir / "none.cfg", false));
    EXPECT_FALSE(app.LoadLibraries(dir / "none.cfg", true));
    EXPECT_EQ(prompt.Texts(),
              (std::vector<std::string>{
                  "The Tallowfin local CFG file does not exist in the location\n"
                  "assigned by Tallowfin Setup. This is probably because the\n"
                  "CFG location has not been assigned or has been deleted.\n\n"
                  "Select OK to Exit and then select the nenu item:\nFile | Tallowfin Setup.\n\n",
                  "The Tallowfin network CFG file does not exist in the location\n"
                  "assigned by Tallowfin Setup. This is probably because the \n"
                  "CFG location has not been assigned or has been deleted.\n\n"
                  "Select OK to Exit and then select the menu item:\nFile | Tallowfin Setup.\n\n"}));
    EXPECT_EQ(prompt.Messages()[0].caption, "Tallowfin");
}

// A file without Libraries is no error: the load returns true and the setup values are taken. The
// second load of the same file adds no text, which shows that the program remembers the reminder
// from one load to the next.
TEST_F(ConfigFileTest, NoLocalLibrariesRemindsOncePerRun) {
    Local("[Setup Values]\nSearchCount=3\n");
    EXPECT_TRUE(app.LoadLibraries(app.m_strLocalCFGLocation, false));
    EXPECT_EQ(app.m_nSearchSaveCount, 3);
    EXPECT_TRUE(app.LoadLibraries(app.m_strLocalCFGLocation, false));
    Network("");
    EXPECT_TRUE(app.LoadLibraries(app.m_strNetworkCFGLocation, true));  // never for the network file
    EXPECT_EQ(prompt.Texts(),
              (std::vector<std::string>{"Currently there are no local Libraries defined. This is\n"
                                        "just a reminder and will not be repeated this session.\n\n"
                                        "Continue and you will be able to use network Libraries\n"
                                        "(if any) or create your first local Tallowfin Library."}));
    EXPECT_TRUE(app.m_pLibraries.empty());
    EXPECT_EQ(app.m_nSearchSaveCount, 5);  // the network file, read last, wins with its default
}

// Empties one key at a time, in a local and in a network file, and leaves the rest sound, so the
// message can only come from that key.
TEST_F(ConfigFileTest, EmptyRequiredFieldFailsTheLoadWithItsMessage) {
    for (const char* key : {"DateCreated", "Scope", "IndexUpdate", "Reindex", "RefineType", "RefineValue",
                            "AutoSpellCheck"}) {
        for (bool network : {false, true}) {
            SCOPED_TRACE(std::string(key) + (network ? " network" : " local"));
            // Moves the value to a line of its own behind a semicolon, where it no longer counts:
            // "Scope1=2" becomes "Scope1=" followed by ";2". For Reindex this separates two cases,
            // since the word NULL is accepted and reads as empty, while a key with nothing behind
            // it fails the load.
            std::string lines = Replace(LibraryLines(1, "L", network ? "4" : "2"), std::string(key) + "1=",
                                        std::string(key) + "1=\n;");
            std::string text = "[Tallowfin Libraries]\nLibraries=1\n" + lines;
            std::string file = network ? Network(text) : Local(text);
            prompt.Clear();
            app.FreeLibraries();
            EXPECT_FALSE(app.LoadLibraries(file, network));
            EXPECT_TRUE(app.m_pLibraries.empty());  // the record is deleted
            // The message names the key with a literal N in place of the number, so an empty
            // Scope1 is reported as "ScopeN=".
            EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{
                                          "One of the " + std::string(key) + "N= parameters in the Tallowfin\n" +
                                          (network ? "network" : "local") +
                                          " CFG file is missing or is incorrect.\n\n" + kCheck}));
        }
    }
}

// A missing name and a malformed one get the same message, and the load fails without keeping the
// Library. The bar is refused as well because it separates the Library from the folder in section
// names such as L|DOCS.
TEST_F(ConfigFileTest, MissingOrMalformedLibraryNamesFailTheLoad) {
    // A name that is not a plain folder name could lead an index path out of its root.
    for (const char* name : {"", "a/b", "..", ".", ".hidden", "a|b", "../../etc"}) {
        SCOPED_TRACE(name);
        Local("[Tallowfin Libraries]\nLibraries=1\n" + LibraryLines(1, name, "2"));
        prompt.Clear();
        app.FreeLibraries();
        EXPECT_FALSE(app.LoadLibraries(app.m_strLocalCFGLocation, false));
        EXPECT_TRUE(app.m_pLibraries.empty());
        EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"One of the LibraryN= parameters in the Tallowfin\n"
                                                            "local CFG file is missing or is incorrect.\n\n" +
                                                            kCheck}));
    }
}

TEST_F(ConfigFileTest, ReadRulesForLabelsReorganisationAndSubFolders) {
    // Rem has neither a label nor a reorganisation line, while Loc has both with nothing behind
    // them, so the checks below tell a missing key from an empty one. Two more rules are needed
    // for the load to succeed: Folders=0 is valid, and the part before the bar in "x|*.A" need not
    // match the section it stands in.
    std::string text = "[Tallowfin Libraries]\nLibraries=2\n" + LibraryLines(1, "Rem", "1") +
                       LibraryLines(2, "Loc", "2", "ReorgPercent2=\nVolumnLabel2=\n") +
                       "[Rem]\nFolders=1\nFolder1=Rem|DOCS\n[Rem|DOCS]\nSubDirs=y\nExtensions=1\nExtension1=x|*.A\n"
                       "[Loc]\nFolders=0\n";
    Local(text);
    ASSERT_TRUE(app.LoadLibraries(app.m_strLocalCFGLocation, false));
    ASSERT_EQ(app.m_pLibraries.size(), 2u);
    EXPECT_EQ(app.m_pLibraries[0]->m_strVolumnLabel, "<Label not Specified>");
    EXPECT_EQ(app.m_pLibraries[1]->m_strVolumnLabel, "");
    EXPECT_EQ(app.m_pLibraries[0]->m_strReorgPercent, "25");  // missing
    EXPECT_EQ(app.m_pLibraries[1]->m_strReorgPercent, "25");  // empty

    struct Case {
        const char* value;
        bool yes;
    } cases[] = {{"Y", true}, {"y", true}, {"Yes", true}, {"1", false}, {"N", false}, {"", false}};
    for (const auto& c : cases) {
        // Each round starts from the unchanged text and not from the file of the round before, so
        // "SubDirs=y" is there to be replaced every time.
        Local(Replace(text, "SubDirs=y", std::string("SubDirs=") + c.value));
        app.FreeLibraries();
        ASSERT_TRUE(app.LoadLibraries(app.m_strLocalCFGLocation, false));
        EXPECT_EQ(app.m_pLibraries[0]->m_Folders.at(0).m_bSubDirs, c.yes) << c.value;
    }
}

// An unmounted disk or a share that is down for one load must not cost the definition.
TEST_F(ConfigFileTest, FoldersThatAreGoneStayInTheDefinition) {
    // Three folders that a strict loader might drop or alter: one that does not exist, the root,
    // whose path is nothing but a slash and would become empty if trailing slashes were cut, and
    // one with the pattern "*.", which has nothing after its dot.
    Local("[Tallowfin Libraries]\nLibraries=1\n" + LibraryLines(1, "L", "2") +
          "[L]\nFolders=3\nFolder1=L|DOCS/gone\nFolder2=L|/\nFolder3=L|DOCS\n"
          "[L|DOCS/gone]\nSubDirs=Y\nExtensions=1\nExtension1=L|DOCS/gone|*.TXT\n"
          "[L|/]\nExtensions=1\nExtension1=L|/|*.TXT\n[L|DOCS]\nExtensions=1\nExtension1=L|DOCS|*.\n");
    ASSERT_TRUE(app.ReloadLibraries());
    const auto& folders = app.m_pLibraries.at(0)->m_Folders;
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].m_strPath, docs + "/gone");
    EXPECT_TRUE(folders[0].m_bSubDirs);
    EXPECT_EQ(folders[1].m_strPath, "/");
    EXPECT_EQ(folders[2].m_strPath, docs);
    EXPECT_EQ(folders[2].m_Extensions.at(0).m_strPattern, "*.");
    // The next save writes the folder that is gone back with its extensions.
    ASSERT_TRUE(app.SaveAllLibraries());
    std::string saved = TempDir::Read(app.m_strLocalCFGLocation);
    // The searched text runs over several lines, so it also proves the order of the folders and
    // that the numbering has no gap where the missing one stands.
    EXPECT_NE(saved.find("[L]\nFolders=3\nFolder1=L|" + docs + "/gone\nFolder2=L|/\nFolder3=L|" + docs + "\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("[L|" + docs + "/gone]\nSubDirs=Y\nExtensions=1\n"), std::string::npos) << saved;
}

// A folder's path names its section; brackets in the path must not cut that name.
TEST_F(ConfigFileTest, AFolderPathWithBracketsSurvivesSaveAndLoad) {
    // The section is then named "[L|.../Docs [2006]/a]b]". A reader that stopped at the first
    // closing bracket would get a name ending in "Docs [2006", find no extensions under the real
    // one and fail the load.
    std::string odd = dir / "Docs [2006]/a]b";
    std::filesystem::create_directories(odd);
    auto lib = MakeLibrary("L", "2");
    lib->m_Folders[0].m_strPath = odd;
    lib->m_Folders[0].m_bSubDirs = true;
    app.m_pLibraries.push_back(std::move(lib));
    ASSERT_TRUE(app.SaveAllLibraries());
    ASSERT_TRUE(app.ReloadLibraries());
    EXPECT_TRUE(prompt.Texts().empty());
    ASSERT_EQ(app.m_pLibraries.size(), 1u);
    ASSERT_EQ(app.m_pLibraries[0]->m_Folders.size(), 1u);
    const CLibraryFolder& f = app.m_pLibraries[0]->m_Folders[0];
    EXPECT_EQ(f.m_strPath, odd);
    EXPECT_TRUE(f.m_bSubDirs);
    ASSERT_EQ(f.m_Extensions.size(), 1u);
    EXPECT_EQ(f.m_Extensions[0].m_strPattern, "*.TXT");
}

// A Library name may begin with "["; its history keys then do too, and must not
// read as sections that hide the history of the Libraries after it.
TEST_F(ConfigFileTest, ANameInBracketsKeepsItsHistoryAndTheOthers) {
    // The history keys are made of the name and a suffix, so this one writes lines such as
    // "[Old]Values=1" and "[Old]Value1=...". Library B comes second on purpose, since its history
    // stands below those lines.
    app.m_pLibraries.push_back(MakeLibrary("[Old]", "2"));
    app.m_pLibraries.push_back(MakeLibrary("B", "2"));
    app.m_pLibraries[0]->m_SearchHistory = {"FullText(\"old\")"};
    app.m_pLibraries[1]->m_SearchHistory = {"FullText(\"b\")"};
    ASSERT_TRUE(app.SaveAllLibraries());
    ASSERT_TRUE(app.ReloadLibraries());
    EXPECT_TRUE(prompt.Texts().empty());
    ASSERT_EQ(app.m_pLibraries.size(), 2u);
    EXPECT_EQ(app.m_pLibraries[0]->m_strName, "[Old]");
    EXPECT_EQ(app.m_pLibraries[0]->m_Folders.size(), 1u);
    EXPECT_EQ(app.m_pLibraries[0]->m_SearchHistory, (std::vector<std::string>{"FullText(\"old\")"}));
    EXPECT_EQ(app.m_pLibraries[1]->m_SearchHistory, (std::vector<std::string>{"FullText(\"b\")"}));
}

// Checks which message each faulty entry gives and how much of the Library is left in the list
// after the failed load.
TEST_F(ConfigFileTest, FolderAndExtensionErrors) {
    const std::string head = "[Tallowfin Libraries]\nLibraries=1\n" + LibraryLines(1, "L", "2");
    const std::string folderMsg = "One of the FolderN= parameters in the Tallowfin\n"
                                  "local CFG file is missing or is incorrect.\n\n" + kCheck;
    const std::string extMsg = "One of the ExtensionN= parameters in the Tallowfin\n"
                               "local CFG file is missing or is incorrect.\n\n" + kCheck;
    // A count that is zero and a count that is missing share this message. It names the key
    // Extensions= without an N, unlike the one for a single faulty ExtensionN= entry.
    const std::string zeroMsg = "One of the Extensions= parameters in the Tallowfin\n"
                                "local CFG file is zero or has not been entered.\n\n" + kCheck;
    // Folder 1 is sound; folder 2 (or its extensions) is faulty.
    const std::string good = "[L|DOCS]\nExtensions=1\nExtension1=L|DOCS|*.TXT\n";
    // Only the first folder is given here, and each case adds its own Folder2 line. Where folder 2
    // needs a valid entry it is "L|DOCS/": the slash makes it a different section name from
    // "L|DOCS", so its extensions can be faulty while those of folder 1 stay sound.
    const std::string two = "[L]\nFolders=2\nFolder1=L|DOCS\n";
    struct Case {
        const char* what;
        std::string body;
        std::string message;
        // The folders left in the Library after the failure. A faulty Folder2 entry leaves none,
        // not even the sound folder 1, whereas a fault in the extensions of folder 2 leaves folder
        // 1 in place.
        size_t foldersKept;
    } cases[] = {
        {"empty folder", two + "Folder2=\n" + good, folderMsg, 0},
        {"folder without bar", two + "Folder2=" + docs + "\n" + good, folderMsg, 0},
        {"zero extensions", two + "Folder2=L|DOCS/\n" + good + "[L|DOCS/]\nExtensions=0\n", zeroMsg, 1},
        {"missing extensions", two + "Folder2=L|DOCS/\n" + good, zeroMsg, 1},
        {"empty extension", two + "Folder2=L|DOCS/\n" + good + "[L|DOCS/]\nExtensions=2\nExtension1=a|*.A\n",
         extMsg, 1},
        {"extension without bar", two + "Folder2=L|DOCS/\n" + good + "[L|DOCS/]\nExtensions=1\nExtension1=*.A\n",
         extMsg, 1},
    };
    for (bool network : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (network ? " network" : " local"));
            std::string file = network ? Network(head + c.body) : Local(head + c.body);
            prompt.Clear();
            // A failed load leaves its Library in the list, so the list is emptied before each
            // round. The count of one below then speaks of this load alone.
            app.FreeLibraries();
            EXPECT_FALSE(app.LoadLibraries(file, network));
            // The network text is derived from the local one. The line break in the searched text
            // ties the replacement to the start of the second line, where the kind of file is
            // named.
            EXPECT_EQ(prompt.Texts(),
                      (std::vector<std::string>{network ? Replace(c.message, "\nlocal CFG", "\nnetwork CFG")
                                                        : c.message}));
            ASSERT_EQ(app.m_pLibraries.size(), 1u);  // the Library stays for the caller to free
            EXPECT_EQ(app.m_pLibraries[0]->m_Folders.size(), c.foldersKept);
        }
    }
}

TEST_F(ConfigFileTest, SearchCountCutsTheHistoryOnReadAndWrite) {
    std::string text = Replace(Replace(kLetters, "SearchCount=5", "SearchCount=3"), "LettersValues=2",
                               "LettersValues=5");
    // These lines can simply be appended because [Search Values] is the last section of kLetters;
    // behind any other section they would belong to that one.
    text += "LettersValue3=c\nLettersValue4=d\nLettersValue5=e\n";
    Local(text);
    ASSERT_TRUE(app.ReloadLibraries());
    EXPECT_EQ(app.m_pLibraries[0]->m_SearchHistory.size(), 3u);
    // The file still holds five entries at this moment, while memory holds the first three:
    // latest, before and c. The merge during the save must not bring d and e back from the disk.
    ASSERT_TRUE(app.SaveAllLibraries());
    std::string saved = TempDir::Read(app.m_strLocalCFGLocation);
    EXPECT_NE(saved.find("LettersValues=3\nLettersValue1=FullText(\"latest\")\nLettersValue2=FullText(\"before\")\n"
                         "LettersValue3=c\n"),
              std::string::npos);
    EXPECT_EQ(saved.find("LettersValue4"), std::string::npos);
}

// A fault in the history costs only the history. The same empty name that fails the load under
// [Tallowfin Libraries] gives a message here, but the reload still returns true.
TEST_F(ConfigFileTest, HistoryReadingStopsAtAnEmptyOrUnknownName) {
    std::string text = Replace(kLetters, "[Search Values]\nLibraries=1\nLibrary1=Letters\n",
                               "[Search Values]\nLibraries=2\nLibrary1=\nLibrary2=Letters\n");
    Local(text);
    EXPECT_TRUE(app.ReloadLibraries());
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"One of the LibraryN= parameters in the Tallowfin\n"
                                                        "local CFG file is missing or is incorrect.\n\n" + kCheck}));
    ASSERT_EQ(app.m_pLibraries.size(), 1u);  // the Libraries stay usable
    EXPECT_TRUE(app.m_pLibraries[0]->m_SearchHistory.empty());

    // An unknown name ends the reading without a message; later entries are not read.
    text = Replace(kLetters, "[Search Values]\nLibraries=1\nLibrary1=Letters\n",
                   "[Search Values]\nLibraries=2\nLibrary1=Other\nLibrary2=Letters\n");
    Local(text);
    prompt.Clear();
    EXPECT_TRUE(app.ReloadLibraries());
    EXPECT_TRUE(prompt.Texts().empty());
    EXPECT_TRUE(app.m_pLibraries[0]->m_SearchHistory.empty());
}

TEST_F(ConfigFileTest, NetworkLibrariesGoToTheNetworkFileAndTheirHistoryToTheLocalFile) {
    app.m_pLibraries.push_back(MakeLibrary("Net", "4"));
    app.m_pLibraries[0]->m_SearchHistory = {"FullText(\"n\")"};
    app.m_nNetworkAccess = 1;  // read-only: the network file is not written
    ASSERT_TRUE(app.SaveAllLibraries());
    EXPECT_FALSE(std::filesystem::exists(app.m_strNetworkCFGLocation));
    // The history of a network Library is kept in the local file, so it is saved even when the
    // network file may not be written. With no local Library there is no [Tallowfin Libraries]
    // section, only the search values.
    std::string local = TempDir::Read(app.m_strLocalCFGLocation);
    EXPECT_EQ(local.find("[Tallowfin Libraries]"), std::string::npos);
    EXPECT_NE(local.find("[Search Values]\nLibraries=1\nLibrary1=Net\nNetValues=1\nNetValue1=FullText(\"n\")\n"),
              std::string::npos);

    app.m_pLibraries.push_back(MakeLibrary("Loc", "2"));
    // With access 2 the same call writes both files, and each definition goes only to the file of
    // its scope. In the local file Net then appears in the search values alone, without a [Net]
    // section.
    app.m_nNetworkAccess = 2;
    ASSERT_TRUE(app.SaveAllLibraries());
    std::string net = TempDir::Read(app.m_strNetworkCFGLocation);
    local = TempDir::Read(app.m_strLocalCFGLocation);
    EXPECT_NE(net.find("Library1=Net\n"), std::string::npos);
    EXPECT_EQ(net.find("Loc"), std::string::npos);
    EXPECT_EQ(net.find("[Search Values]"), std::string::npos);
    EXPECT_NE(local.find("Library1=Loc\n"), std::string::npos);
    EXPECT_EQ(local.find("[Net]"), std::string::npos);

    // Both files load back, local first; the network file's setup values win.
    std::string netText = TempDir::Read(app.m_strNetworkCFGLocation);
    dir.Write("net.cfg", Replace(netText, "Rank=Y", "Rank=N"));
    // A fresh program object has to get everything from the two files. Access 1 is enough for it
    // to load the network Library.
    CTallowfinApp other(prompt);
    other.m_strLocalCFGLocation = app.m_strLocalCFGLocation;
    other.m_strNetworkCFGLocation = app.m_strNetworkCFGLocation;
    other.m_nNetworkAccess = 1;
    ASSERT_TRUE(other.ReloadLibraries());
    ASSERT_EQ(other.m_pLibraries.size(), 2u);
    EXPECT_EQ(other.m_pLibraries[0]->m_strName, "Loc");
    EXPECT_EQ(other.m_pLibraries[1]->m_strName, "Net");
    EXPECT_EQ(other.m_pLibraries[1]->m_SearchHistory, (std::vector<std::string>{"FullText(\"n\")"}));
    EXPECT_EQ(other.m_strRank, "N");
}

TEST_F(ConfigFileTest, EmptyValuesAreWrittenAsZeroOrNull) {
    // Reindex, RefineValue and AutoSpellCheck fail a load when they are empty, so a save has to
    // write something for them or the file could not be read again. LibrarySize is not required
    // and stays empty. ReorgPercent is written as 0, although the loader turns an empty one into
    // 25.
    auto lib = MakeLibrary("L", "2");
    lib->m_strReorgPercent.clear();
    lib->m_strRefineValue.clear();
    lib->m_strAutoSpellCheck.clear();
    lib->m_strReindex.clear();
    app.m_pLibraries.push_back(std::move(lib));
    // The publish root is a value of the program and not of the Library, yet it is written among
    // the numbered lines of the Library as PublishRoot1.
    app.m_strPublishRoot = "/media/cd";
    ASSERT_TRUE(app.SaveLibraries(app.m_strLocalCFGLocation, false));
    std::string saved = TempDir::Read(app.m_strLocalCFGLocation);
    for (const char* line : {"PublishRoot1=/media/cd\n", "ReorgPercent1=0\n", "Reindex1=NULL\n", "RefineValue1=0\n",
                             "AutoSpellCheck1=0\n", "LibrarySize1=\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;
}

TEST_F(ConfigFileTest, TwinNamesActOnTheFirst) {
    app.m_pLibraries.push_back(MakeLibrary("Twin", "2"));
    app.m_pLibraries.push_back(MakeLibrary("Twin", "2"));
    // The two differ only in their owner, which shows below which of them was found.
    app.m_pLibraries[1]->m_strOwner = "second";
    app.SelectCurrentLibrary("Twin");
    EXPECT_EQ(app.m_pCurLibrary, app.m_pLibraries[0].get());
    EXPECT_EQ(app.FindLibrary("Twin")->m_strOwner, "o");
    // Names compare as the file's sections do: "twin" would share Twin's sections.
    EXPECT_EQ(app.FindLibrary("twin"), app.m_pLibraries[0].get());
    EXPECT_EQ(app.FindLibrary("TWIN"), app.m_pLibraries[0].get());
}

// The current Library is a plain pointer into the program's list, and a reload replaces the
// objects in that list. The pointer must therefore be null afterwards, while the name stays so
// that the caller can select the Library again.
TEST_F(ConfigFileTest, CurrentLibrarySelectionSurvivesAReloadOnlyByName) {
    Local(kLetters);
    ASSERT_TRUE(app.ReloadLibraries());
    app.SelectCurrentLibrary("Letters");
    ASSERT_NE(app.m_pCurLibrary, nullptr);
    EXPECT_EQ(app.m_pCurLibrary->m_Folders.size(), 1u);
    ASSERT_TRUE(app.ReloadLibraries());
    EXPECT_EQ(app.m_pCurLibrary, nullptr);
    EXPECT_EQ(app.m_strCurLibraryName, "Letters");
    // Selecting an unknown name still records it and leaves the pointer null, so a name that is
    // set does not prove that the Library exists. Callers have to test the pointer.
    app.SelectCurrentLibrary("Nobody");
    EXPECT_EQ(app.m_pCurLibrary, nullptr);
    EXPECT_EQ(app.m_strCurLibraryName, "Nobody");
    app.SelectCurrentLibrary("Letters");
    app.ClearCurrentLibrary();
    EXPECT_EQ(app.m_pCurLibrary, nullptr);
    EXPECT_EQ(app.m_strCurLibraryName, "");
    app.SelectCurrentLibrary("Letters");
    // Freeing the list has to reset the pointer too, or it would point to a deleted Library.
    app.FreeLibraries();
    EXPECT_TRUE(app.m_pLibraries.empty());
    EXPECT_EQ(app.m_pCurLibrary, nullptr);
}

TEST_F(ConfigFileTest, EraseIsWrittenOnlyTogetherWithTheSave) {
    std::string path = Local(kLetters);
    const std::string original = TempDir::Read(path);
    ASSERT_TRUE(app.ReloadLibraries());
    // Erasing alone leaves the disk as it is; the change reaches the file with the SaveLibraries
    // call below. Apart from the new owner, that save must reproduce each byte, the search history
    // included.
    app.EraseLibraries(path, false);
    EXPECT_EQ(TempDir::Read(path), original);  // a reader never sees the erased file
    app.m_pLibraries[0]->m_strOwner = "Bea";
    ASSERT_TRUE(app.SaveLibraries(path, false));
    EXPECT_EQ(TempDir::Read(path), Replace(original, "Owner1=Ann", "Owner1=Bea"));
}

TEST_F(ConfigFileTest, AFailedSaveIsReportedNamingTheFile) {
    std::string path = Local(kLetters);
    ASSERT_TRUE(app.ReloadLibraries());
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // a folder where the file was: it cannot be replaced
    prompt.Clear();
    EXPECT_FALSE(app.SaveAllLibraries());
    ASSERT_EQ(prompt.Texts().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests how the text
    // begins. What follows the blank line is left open.
    EXPECT_EQ(prompt.Texts()[0].rfind("The Tallowfin CFG file could not be saved:\n" + path + "\n\n", 0), 0u);

    // The parent folders do not exist either, and a save does not create them: it fails and names
    // the full path.
    std::string gone = dir / "no/such/tallowfin.cfg";
    prompt.Clear();
    EXPECT_FALSE(app.SaveLibraries(gone, false));
    ASSERT_EQ(prompt.Texts().size(), 1u);
    EXPECT_NE(prompt.Texts()[0].find(gone), std::string::npos);
}

// Two programs that each loaded the file change it one after the other: neither change
// is lost, a removal by one is not undone by the other, and the history each added stays.
TEST_F(ConfigFileTest, SavesMergeWithWhatAnotherProgramWroteSinceTheLoad) {
    const std::string path = Local(kLetters);
    // Each program has a prompt of its own, so their messages do not mix. Both load the file while
    // it holds only Letters, which makes the view of each one outdated as soon as the other saves.
    CScriptedPrompt otherPrompt;
    CTallowfinApp other(otherPrompt);
    other.m_strLocalCFGLocation = path;
    ASSERT_TRUE(app.ReloadLibraries());
    ASSERT_TRUE(other.ReloadLibraries());

    app.m_pLibraries.push_back(MakeLibrary("Alpha", "2"));
    ASSERT_TRUE(app.SaveAllLibraries());
    other.m_pLibraries.push_back(MakeLibrary("Beta", "2"));
    // New searches go to the front of the history, the latest first. The first program does not
    // know this entry when it saves again below, with only latest and before in its own list, and
    // the entry must still be first in the file afterwards.
    other.FindLibrary("Letters")->m_SearchHistory.insert(other.FindLibrary("Letters")->m_SearchHistory.begin(),
                                                        "FullText(\"other\")");
    ASSERT_TRUE(other.SaveAllLibraries());
    // The first program saves again (its history and size texts, as after a search or
    // a run) with its old view of the file.
    app.FindLibrary("Alpha")->m_SearchHistory = {"FullText(\"alpha\")"};
    // At this point the file holds Letters, Alpha and Beta, but this program has seen only the
    // first two. Beta must be kept and taken over, not dropped as unknown.
    ASSERT_TRUE(app.SaveAllLibraries());

    CScriptedPrompt readerPrompt;
    CTallowfinApp reader(readerPrompt);
    reader.m_strLocalCFGLocation = path;
    ASSERT_TRUE(reader.ReloadLibraries());
    std::vector<std::string> names;
    for (const auto& lib : reader.m_pLibraries) names.push_back(lib->m_strName);
    EXPECT_EQ(names, (std::vector<std::string>{"Letters", "Alpha", "Beta"}));
    EXPECT_EQ(reader.FindLibrary("Letters")->m_SearchHistory,
              (std::vector<std::string>{"FullText(\"other\")", "FullText(\"latest\")", "FullText(\"before\")"}));
    EXPECT_EQ(reader.FindLibrary("Alpha")->m_SearchHistory, std::vector<std::string>{"FullText(\"alpha\")"});
    ASSERT_NE(app.FindLibrary("Beta"), nullptr);  // taken into the first program's list too

    // One program removes Beta; the other, which still holds it, does not bring it back.
    ASSERT_TRUE(other.ReloadLibraries());
    // After the reload the list is Letters, Alpha, Beta, so position 2 is Beta.
    other.m_pLibraries.erase(other.m_pLibraries.begin() + 2);
    ASSERT_TRUE(other.SaveAllLibraries());
    // This program still holds Beta, which is now absent from the file. Alpha was absent from the
    // file too when it was first saved, but it was new, whereas Beta had already been there. A
    // Library once seen in the file and now gone from it counts as removed and is not written
    // again.
    ASSERT_TRUE(app.SaveAllLibraries());
    ASSERT_TRUE(reader.ReloadLibraries());
    names.clear();
    for (const auto& lib : reader.m_pLibraries) names.push_back(lib->m_strName);
    EXPECT_EQ(names, (std::vector<std::string>{"Letters", "Alpha"}));
    // The closing bracket is left out of the searched text so that it covers both the section
    // [Beta] and those of its folders, which begin with "[Beta|".
    EXPECT_EQ(TempDir::Read(path).find("[Beta"), std::string::npos);
}

}  // namespace
}  // namespace tallowfin
