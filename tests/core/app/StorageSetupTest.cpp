// Storage locations: defaults, CFG changes with their questions, folder copies,
// the network rules and the OK handling of the Setup and Start Up dialogs.
#include "core/app/StorageSetup.h"
#include "core/platform/Directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Asked when nothing exists at the new CFG path; OK creates an empty file, Cancel refuses the
// location. The tests compare whole texts, so a change in wording or line breaks must be made here
// too.
const std::string kCreateQuestion =
    "The new storage location for the Tallowfin Local Index\n"
    "folder does not currently contain a Tallowfin CFG file.\n\n"
    "Select OK and the Tallowfin CFG file will be created for you at\n"
    "the new location.\n\n"
    "Select Cancel to reselect the Tallowfin folder location.";
// Follows OK on the creation question when the current CFG file exists; without a current file
// there is nothing to copy and it is not asked.
const std::string kCopyIntoNewQuestion =
    "The Tallowfin Local Index folder location is being\n"
    "changed and the new Tallowfin CFG file has been created in\n"
    "the new folder.\n\n"
    "Select Yes to copy the definitions in the current CFG file\n"
    "into the new CFG file.\n\n"
    "Select No to leave the new CFG file empty.";
// Asked instead of the two above when something already exists at the new path. Yes recreates the
// file from the current one, No keeps it and still accepts the location.
const std::string kReplaceQuestion =
    "The local Tallowfin folder location is being changed\n"
    "and a Tallowfin CFG file already exists in the\n"
    "new location.\n\n"
    "Select Yes to delete the existing CFG file in the\n"
    "new location, recreate it, and copy the definitions\n"
    "in the current CFG file into the new CFG file.\n\n"
    "Select No to leave the new CFG file as is.";

// Sets up a CStorageSetup with the app it works on, a scripted prompt, and a settings file under a
// temporary folder. A test queues the answers first, then calls setup, and checks the files on
// disk, the app's members, the saved settings or the texts the prompt recorded. The declaration
// order matters: setup is built from app and app from prompt, so each must exist before the next.
class StorageSetupTest : public ::testing::Test {
protected:
    StorageSetupTest() : app(prompt), setup(app) {
        // Redirected before the test body runs, so saved locations go to the temporary folder and
        // not to the user's own settings.
        app.Settings().SetPath(settings);
        app.m_szStartupDir = dir / "base";
    }
    std::string Stored(const char* name) { return CSettingsStore(settings).GetString("Environment", name); }

    TempDir dir;
    std::string settings = dir / "conf/Tallowfin.conf";
    CScriptedPrompt prompt;
    CTallowfinApp app;
    CStorageSetup setup;
};

TEST_F(StorageSetupTest, StartUpOkCreatesTheDefaultsAndEndsTheFirstRun) {
    EXPECT_EQ(setup.DefaultLocalCFG(), dir / "base/tallowfin.cfg");
    EXPECT_EQ(setup.DefaultLocalIndexRoot(), dir / "base/TFLocalRoot");
    app.m_bFirstRun = true;
    // The base folder does not exist yet, so this call must create it before the CFG file and the
    // index root.
    ASSERT_TRUE(setup.StartUpOk(setup.DefaultLocalCFG(), setup.DefaultLocalIndexRoot()));
    EXPECT_TRUE(fs::is_regular_file(dir / "base/tallowfin.cfg"));
    EXPECT_EQ(fs::file_size(dir / "base/tallowfin.cfg"), 0u);
    EXPECT_TRUE(fs::is_directory(dir / "base/TFLocalRoot"));
    EXPECT_FALSE(app.m_bFirstRun);
    EXPECT_EQ(app.m_strLocalCFGLocation, dir / "base/tallowfin.cfg");
    EXPECT_EQ(Stored("LocalCFGLocation"), dir / "base/tallowfin.cfg");
    EXPECT_EQ(Stored("LocalIndexRoot"), dir / "base/TFLocalRoot");

    // An existing CFG file is kept as it is.
    dir.Write("base/tallowfin.cfg", "[Setup Values]\n");
    ASSERT_TRUE(setup.StartUpOk(setup.DefaultLocalCFG(), setup.DefaultLocalIndexRoot()));
    EXPECT_EQ(TempDir::Read(dir / "base/tallowfin.cfg"), "[Setup Values]\n");
}

TEST_F(StorageSetupTest, StartUpOkFailuresChangeNothing) {
    dir.Write("file", "x");
    app.m_bFirstRun = true;
    // A regular file stands where the parent folder should be, so creation fails for the superuser
    // too, unlike a permission test.
    EXPECT_FALSE(setup.StartUpOk(dir / "file/tallowfin.cfg", dir / "root"));
    // Here the CFG path is usable and only the index root fails; the members, the first-run flag
    // and the settings must still be untouched, so they may be set only after both creations.
    EXPECT_FALSE(setup.StartUpOk(dir / "tallowfin.cfg", dir / "file/root"));
    EXPECT_EQ(prompt.Texts(),
              (std::vector<std::string>{"Cannot create the Tallowfin CFG file.", "Cannot create the Tallowfin Index folder."}));
    EXPECT_TRUE(app.m_bFirstRun);
    EXPECT_TRUE(app.m_strLocalCFGLocation.empty());
    EXPECT_FALSE(fs::exists(settings));
}

TEST_F(StorageSetupTest, ChangeCfgLocationQuestions) {
    std::string old = dir.Write("old/tallowfin.cfg", "[Tallowfin Libraries]\nLibraries=0\n");
    fs::create_directories(dir / "new");
    std::string now = dir / "new/tallowfin.cfg";

    // Cancel on the first question: nothing is created.
    prompt.Answer(IDCANCEL);
    // The first argument selects the Network wording when true; then come the new path and the
    // current one.
    EXPECT_FALSE(setup.ChangeCFGLocation(false, now, old));
    EXPECT_FALSE(fs::exists(now));
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{kCreateQuestion}));

    // OK creates it; No leaves it empty.
    prompt.Clear();
    prompt.Answer(IDOK);
    prompt.Answer(IDNO);
    EXPECT_TRUE(setup.ChangeCFGLocation(false, now, old));
    EXPECT_EQ(TempDir::Read(now), "");
    EXPECT_FALSE(setup.DefinitionsCopied());
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{kCreateQuestion, kCopyIntoNewQuestion}));

    // It exists now: the question is whether to replace it; Yes copies the definitions.
    prompt.Clear();
    prompt.Answer(IDYES);
    EXPECT_TRUE(setup.ChangeCFGLocation(false, now, old));
    EXPECT_EQ(TempDir::Read(now), TempDir::Read(old));
    EXPECT_TRUE(setup.DefinitionsCopied());
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{kReplaceQuestion}));

    // The same path again: no question, nothing copied.
    prompt.Clear();
    // The flag is still set from the Yes above; unless it is cleared here, the check below could
    // not tell an old copy from a new one.
    setup.ClearDefinitionsCopied();
    EXPECT_TRUE(setup.ChangeCFGLocation(false, old, old));
    EXPECT_TRUE(prompt.Texts().empty());
    EXPECT_FALSE(setup.DefinitionsCopied());

    // No current file: created, nothing to copy.
    prompt.Answer(IDOK);
    EXPECT_TRUE(setup.ChangeCFGLocation(true, dir / "new/net.cfg", dir / "none.cfg"));
    ASSERT_EQ(prompt.Texts().size(), 1u);
    // 53 characters end at "Network In", just far enough to tell this wording from the Local one.
    EXPECT_EQ(prompt.Texts()[0].substr(0, 53), "The new storage location for the Tallowfin Network In");
    EXPECT_TRUE(prompt.Unexpected().empty());
}

TEST_F(StorageSetupTest, MovingTheLocalLocationCopiesTheCfgFileAndTheIndexFolders) {
    std::string oldCfg = dir.Write("old/tallowfin.cfg", "[Setup Values]\nSearchCount=4\n");
    dir.Write("old/TFLocalRoot/Letters/tfindex.ctl", "control");
    dir.Write("old/TFLocalRoot/Letters/tfindex00.tdx", "block");
    // Names starting with a dot are left out of the copy, both files and whole folders.
    dir.Write("old/TFLocalRoot/Letters/.lock", "hidden file");
    dir.Write("old/TFLocalRoot/.cache/x", "hidden folder");
    app.m_strLocalCFGLocation = oldCfg;
    app.m_strLocalIndexRoot = dir / "old/TFLocalRoot";
    fs::create_directories(dir / "new");

    prompt.Answer(IDOK);
    prompt.Answer(IDYES);
    // Only the CFG path is given; the new index root is derived from its folder, so
    // new/tallowfin.cfg leads to new/TFLocalRoot.
    ASSERT_TRUE(setup.ApplyLocalLocation(CStorageSetup::ChosenPath(dir / "new", "tallowfin.cfg")));
    EXPECT_EQ(app.m_strLocalCFGLocation, dir / "new/tallowfin.cfg");
    EXPECT_EQ(app.m_strLocalIndexRoot, dir / "new/TFLocalRoot");
    EXPECT_EQ(Stored("LocalCFGLocation"), dir / "new/tallowfin.cfg");
    EXPECT_EQ(Stored("LocalIndexRoot"), dir / "new/TFLocalRoot");
    EXPECT_EQ(TempDir::Read(dir / "new/tallowfin.cfg"), "[Setup Values]\nSearchCount=4\n");
    EXPECT_EQ(TempDir::Read(dir / "new/TFLocalRoot/Letters/tfindex.ctl"), "control");
    EXPECT_EQ(TempDir::Read(dir / "new/TFLocalRoot/Letters/tfindex00.tdx"), "block");
    EXPECT_FALSE(fs::exists(dir / "new/TFLocalRoot/Letters/.lock"));
    EXPECT_FALSE(fs::exists(dir / "new/TFLocalRoot/.cache"));
    EXPECT_TRUE(fs::exists(dir / "old/TFLocalRoot/Letters/tfindex.ctl"));  // the old files stay
}

TEST_F(StorageSetupTest, AnotherCfgNameInTheSameFolderLeavesTheIndexFilesWhole) {
    std::string oldCfg = dir.Write("d/tallowfin.cfg", "[Setup Values]\n");
    dir.Write("d/TFLocalRoot/Letters/tfindex.ctl", "control");
    app.m_strLocalCFGLocation = oldCfg;
    app.m_strLocalIndexRoot = dir / "d/TFLocalRoot";
    prompt.Answer(IDOK);
    prompt.Answer(IDYES);
    // The folder is unchanged, so the derived root d/TFLocalRoot is both source and destination.
    // Copying tfindex.ctl onto itself could truncate it before it is read, which the content check
    // would reveal.
    ASSERT_TRUE(setup.ApplyLocalLocation(dir / "d/other.cfg"));
    EXPECT_EQ(TempDir::Read(dir / "d/TFLocalRoot/Letters/tfindex.ctl"), "control");
}

TEST_F(StorageSetupTest, ALocationThatStopsChangesNoMember) {
    app.m_strLocalCFGLocation = dir.Write("old/tallowfin.cfg", "");
    app.m_strLocalIndexRoot = dir / "old/TFLocalRoot";
    prompt.Answer(IDCANCEL);
    EXPECT_FALSE(setup.ApplyLocalLocation(dir / "old2/tallowfin.cfg"));
    EXPECT_EQ(app.m_strLocalCFGLocation, dir / "old/tallowfin.cfg");

    // The CFG file exists but its index root cannot be created (the folder is read-only).
    fs::create_directories(dir / "new");
    dir.Write("new/tallowfin.cfg", "");
    ::chmod((dir / "new").c_str(), 0500);
    prompt.Clear();
    prompt.Answer(IDNO);
    // Kept in a variable because the mode must be restored before an assertion or the skip can
    // leave the test; otherwise the folder would stay read-only.
    bool applied = setup.ApplyLocalLocation(dir / "new/tallowfin.cfg");
    ::chmod((dir / "new").c_str(), 0700);
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    EXPECT_FALSE(applied);
    EXPECT_EQ(prompt.Texts().back(), "Cannot create the local Tallowfin Index folder.");
    // The CFG step had already passed, so this shows that the path is assigned only after the
    // index root is in place.
    EXPECT_EQ(app.m_strLocalCFGLocation, dir / "old/tallowfin.cfg");
}

// What cannot be created is reported with its message, and the location is refused.
TEST_F(StorageSetupTest, WhatCannotBeCreatedIsReported) {
    const std::string cannotCreateCfg = "Cannot create the Tallowfin CFG file.Correct the problem and try again.";
    std::string old = dir.Write("old/tallowfin.cfg", "[Setup Values]\n");

    prompt.Answer(IDOK);  // create it: the folder is missing
    // Unlike StartUpOk, ChangeCFGLocation does not create a missing parent folder, so OK alone is
    // not enough.
    EXPECT_FALSE(setup.ChangeCFGLocation(false, dir / "missing/tallowfin.cfg", old));
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{kCreateQuestion, cannotCreateCfg}));

    fs::create_directories(dir / "taken/tallowfin.cfg");  // a folder stands where the file would be recreated
    prompt.Clear();
    prompt.Answer(IDYES);
    // The folder named tallowfin.cfg counts as existing, so the replace question is asked; the
    // failure shows up only when the file is to be recreated.
    EXPECT_FALSE(setup.ChangeCFGLocation(false, dir / "taken/tallowfin.cfg", old));
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{kReplaceQuestion, cannotCreateCfg}));
    EXPECT_FALSE(setup.DefinitionsCopied());

    dir.Write("from/a.ctl", "A");
    // A folder at the destination name makes the file creation fail. The call below asks for the
    // sources to be removed, and the source of the failed copy must survive.
    fs::create_directories(dir / "to/a.ctl");
    prompt.Clear();
    EXPECT_FALSE(setup.CopyStorageFolder(dir / "to", dir / "from", true));
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Cannot create a file in the new Tallowfin folder.\n\n"
                                                        "Correct the problem and retry."}));
    EXPECT_TRUE(fs::exists(dir / "from/a.ctl"));  // nothing is removed from the old folder

    // A file where the index root belongs: the root is refused, the members stay.
    app.m_strLocalCFGLocation = old;
    app.m_strLocalIndexRoot = dir / "old/TFLocalRoot";
    dir.Write("new/tallowfin.cfg", "");
    dir.Write("new/TFLocalRoot", "a file");
    prompt.Clear();
    prompt.Answer(IDNO);
    EXPECT_FALSE(setup.ApplyLocalLocation(dir / "new/tallowfin.cfg"));
    EXPECT_EQ(prompt.Texts().back(), "Cannot create the local Tallowfin Index folder.");
    EXPECT_EQ(app.m_strLocalCFGLocation, old);
    EXPECT_EQ(app.m_strLocalIndexRoot, dir / "old/TFLocalRoot");
    prompt.Clear();
    // StartUpOk keeps an existing CFG file without asking, so it also stops at the root, with its
    // own message that leaves out "local".
    EXPECT_FALSE(setup.StartUpOk(dir / "new/tallowfin.cfg", dir / "new/TFLocalRoot"));
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Cannot create the Tallowfin Index folder."}));
    EXPECT_TRUE(prompt.Unexpected().empty());
}

TEST_F(StorageSetupTest, CopyStorageFolderMovesFilesWhenAsked) {
    dir.Write("old/a.ctl", "A");
    dir.Write("old/empty", "");
    fs::create_directories(dir / "old/sub");
    // The last argument asks for the source files to be removed after the copy. Subfolders are
    // neither copied nor removed here, whereas ApplyLocalLocation carries Letters over too. An
    // empty file counts as a file and must arrive.
    ASSERT_TRUE(setup.CopyStorageFolder(dir / "new", dir / "old", true));
    EXPECT_EQ(TempDir::Read(dir / "new/a.ctl"), "A");
    EXPECT_TRUE(fs::exists(dir / "new/empty"));
    EXPECT_FALSE(fs::exists(dir / "new/sub"));
    EXPECT_FALSE(fs::exists(dir / "old/a.ctl"));
    EXPECT_TRUE(fs::exists(dir / "old/sub"));

    dir.Write("file", "x");
    EXPECT_FALSE(setup.CopyStorageFolder(dir / "file/new", dir / "old", false));
    EXPECT_EQ(prompt.Texts(),
              (std::vector<std::string>{"Could not create the new Tallowfin folder.\n\nCorrect the problem and retry."}));
}

TEST(NetworkDisplayPath, RewrittenToUncPaths) {
    // The first two inputs are display forms, the last two plain paths. Without the C++ escapes,
    // \\TFIndexRoot on Server1 has its two names swapped into \\Server1\TFIndexRoot; the Network
    // Neighborhood form loses its first four parts, up to Workgroup, and the rest becomes the same
    // \\Server1\TFIndexRoot.
    struct Case {
        std::string cfg, folder, expectCfg, expectFolder;
        bool changed;
    } cases[] = {
        {"\\\\TFIndexRoot on Server1\\tallowfin.cfg", "\\\\TFIndexRoot on Server1",
         "\\\\Server1\\TFIndexRoot\\tallowfin.cfg", "\\\\Server1\\TFIndexRoot", true},
        {"Network Neighborhood\\Entire Network\\Microsoft Windows Network\\Workgroup\\Server1\\TFIndexRoot\\tallowfin.cfg",
         "Network Neighborhood\\Entire Network\\Microsoft Windows Network\\Workgroup\\Server1\\TFIndexRoot",
         "\\\\Server1\\TFIndexRoot\\tallowfin.cfg", "\\\\Server1\\TFIndexRoot", true},
        // Plain paths of this system stay as chosen, even with " on " in a folder name.
        {"/srv/Jon Smith/TFIndexRoot/tallowfin.cfg", "/srv/Jon Smith/TFIndexRoot",
         "/srv/Jon Smith/TFIndexRoot/tallowfin.cfg", "/srv/Jon Smith/TFIndexRoot", false},
        {"/mnt/share on host/TFIndexRoot/tallowfin.cfg", "/mnt/share on host/TFIndexRoot",
         "/mnt/share on host/TFIndexRoot/tallowfin.cfg", "/mnt/share on host/TFIndexRoot", false},
    };
    // Taken by value because the rewrite changes both strings in place; the expected values stay
    // beside the results.
    for (auto c : cases) {
        EXPECT_EQ(CStorageSetup::RewriteNetworkDisplayPath(c.cfg, c.folder), c.changed) << c.expectCfg;
        EXPECT_EQ(c.cfg, c.expectCfg);
        EXPECT_EQ(c.folder, c.expectFolder);
    }
}

TEST_F(StorageSetupTest, NetworkLocationNeedsTFIndexRootAndAccess) {
    // The folder share does not exist either, yet only the name is reported: the TFIndexRoot check
    // comes before the access test.
    EXPECT_FALSE(setup.ApplyNetworkLocation(dir / "share", "tallowfin.cfg"));
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Selected path does not include TFIndexRoot!\nReselect the folder."}));

    fs::create_directories(dir / "share/tfindexroot");  // any case
    prompt.Clear();
    prompt.Answer(IDOK);
    std::string shownCfg, shownRoot;
    ASSERT_TRUE(setup.ApplyNetworkLocation(dir / "share/tfindexroot", "tallowfin.cfg", &shownCfg, &shownRoot));
    EXPECT_EQ(app.m_nNetworkAccess, 2);
    EXPECT_EQ(shownCfg, dir / "share/tfindexroot/tallowfin.cfg");
    EXPECT_EQ(shownRoot, dir / "share/tfindexroot");
    EXPECT_TRUE(fs::exists(shownCfg));
    EXPECT_EQ(app.m_strNetworkCFGLocation, shownCfg);
    EXPECT_EQ(Stored("NetworkCFGLocation"), shownCfg);
    EXPECT_EQ(Stored("NetworkIndexRoot"), shownRoot);
}

TEST_F(StorageSetupTest, NetworkAccessTest) {
    // A share that cannot be reached can be neither written, created nor read.
    app.m_nNetworkAccess = 0;
    // The path contains TFIndexRoot, so it passes the name check and the access test is what
    // refuses it, before any question and without creating the folder.
    EXPECT_FALSE(setup.ApplyNetworkLocation(dir / "unreachable/TFIndexRoot", "tallowfin.cfg"));
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{
                                  "You are attempting to setup a new Tallowfin Index location and\n"
                                  "you do not have the proper access permissions for this task.\n\n"
                                  "The function selected is denied!!"}));
    EXPECT_TRUE(app.m_strNetworkCFGLocation.empty());
    EXPECT_FALSE(fs::exists(dir / "unreachable"));
    prompt.Clear();

    fs::create_directories(dir / "TFIndexRoot");
    std::string cfg = dir / "TFIndexRoot/tallowfin.cfg";
    ASSERT_TRUE(setup.TestNetworkAccess(cfg));  // can be created: read-write, and the test file is gone again
    EXPECT_EQ(app.m_nNetworkAccess, 2);
    EXPECT_FALSE(fs::exists(cfg));
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    dir.Write("TFIndexRoot/tallowfin.cfg", "");
    ::chmod(cfg.c_str(), 0444);
    // Readable but not writable still passes, with 1 for read-only access; with mode 0 below even
    // reading fails and the location is denied.
    ASSERT_TRUE(setup.TestNetworkAccess(cfg));
    EXPECT_EQ(app.m_nNetworkAccess, 1);
    ::chmod(cfg.c_str(), 0);
    EXPECT_FALSE(setup.TestNetworkAccess(cfg));
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{
                                  "You are attempting to setup a new Tallowfin Index location and\n"
                                  "you do not have the proper access permissions for this task.\n\n"
                                  "The function selected is denied!!"}));
}

TEST_F(StorageSetupTest, SetupOk) {
    // The arguments are the CFG path, the index root, the save count as text and the logging
    // choice. An empty root stops the call.
    EXPECT_FALSE(setup.SetupOk(dir / "tallowfin.cfg", "", "5", false));
    EXPECT_EQ(prompt.Texts().back(), "Select the Local Files Location values.");

    // First definition: the CFG file is created (an existing one keeps its contents).
    dir.Write("tallowfin.cfg", "[Setup Values]\n");
    app.m_bFirstRun = true;
    // No CFG location is set yet, so no question is asked. The number must use the whole text:
    // "7a" is refused and not read as 7.
    EXPECT_FALSE(setup.SetupOk(dir / "tallowfin.cfg", dir / "TFLocalRoot", "7a", true));
    EXPECT_EQ(prompt.Texts().back(), "The value selected for the Search save count is incorrect!");
    EXPECT_EQ(app.m_strLocalCFGLocation, dir / "tallowfin.cfg");  // applied before the count was checked
    EXPECT_EQ(TempDir::Read(dir / "tallowfin.cfg"), "[Setup Values]\n");
    EXPECT_TRUE(app.m_bFirstRun);

    for (const char* bad : {"", "-1", "99999999999"}) {
        // Empty, negative and too large for a 32-bit int (the limit is 2147483647). The location
        // now equals the current one, so no question comes up.
        EXPECT_FALSE(setup.SetupOk(dir / "tallowfin.cfg", dir / "TFLocalRoot", bad, true)) << bad;
    }
    ASSERT_TRUE(setup.SetupOk(dir / "tallowfin.cfg", dir / "TFLocalRoot", "7", true));
    EXPECT_EQ(app.m_nSearchSaveCount, 7);
    EXPECT_TRUE(app.m_bCreateLogfile);
    EXPECT_FALSE(app.m_bFirstRun);
    EXPECT_TRUE(prompt.Unexpected().empty());

    dir.Write("file", "x");
    // A new app has no CFG location, so SetupOk takes the first-definition path again and reports
    // the failed creation itself, with no question.
    CTallowfinApp fresh(prompt);
    CStorageSetup other(fresh);
    prompt.Clear();
    EXPECT_FALSE(other.SetupOk(dir / "file/tallowfin.cfg", dir / "root", "5", false));
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Cannot create the Tallowfin CFG file in the selected "
                                                        "Tallowfin folder.\n\nCorrect the problem and retry."}));
}

// The default base folder does not exist before the first run; Set Defaults then OK must create it.
TEST_F(StorageSetupTest, SetupOkCreatesAMissingBaseFolder) {
    std::string cfg = dir / "share/Tallowfin/tallowfin.cfg";
    // Neither share nor share/Tallowfin exists, so both levels have to be made before the CFG
    // file, and without a message.
    ASSERT_TRUE(setup.SetupOk(cfg, dir / "share/Tallowfin/TFLocalRoot", "5", false));
    EXPECT_TRUE(PathExists(cfg));
    EXPECT_EQ(app.m_strLocalCFGLocation, cfg);
    EXPECT_TRUE(prompt.Texts().empty());
}

}  // namespace
}  // namespace tallowfin
