// Start-up and shutdown without a window: the operating-system check, the first
// run, the local storage check, the network CFG access test and the settings rule.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/app/StorageSetup.h"
#include "core/app/TallowfinApp.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

TEST(OperatingSystem, OnlyLinuxIsSupported) {
    EXPECT_EQ(CurrentOperatingSystem(), "LINUX");
    EXPECT_TRUE(OperatingSystemSupported("LINUX"));
    EXPECT_FALSE(OperatingSystemSupported("UNK"));
}

// Each test gets its own temporary folder, settings file and XDG_DATA_HOME. The app is constructed
// but not started, so a test can store settings or set fields before it calls StartUp.
class StartUpTest : public ::testing::Test {
protected:
    StartUpTest() : app(prompt) {
        const char* old = std::getenv("XDG_DATA_HOME");
        // An absent variable and one set to an empty string must be restored differently, so a
        // flag records presence. The value is copied before setenv, which may invalidate the
        // pointer from getenv.
        m_bHadData = old != nullptr;
        if (old) m_strOldData = old;
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        // XDG_DATA_HOME redirects only the data folder; the settings path needs its own
        // redirection before StartUp loads from it.
        app.Settings().SetPath(settings);
    }
    // Runs even when an ASSERT ends the test body early, so later tests in the process see the
    // original environment.
    ~StartUpTest() override {
        if (m_bHadData) ::setenv("XDG_DATA_HOME", m_strOldData.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
    }
    // Writes through a separate store on the same path, so the app sees the value only once
    // StartUp loads the settings.
    void Store(const std::string& name, const std::string& value) {
        CSettingsStore(settings).WriteString("Environment", name, value);
    }

    // Declaration order matters: settings is built from dir, and app takes prompt, so prompt must
    // be constructed before app and destroyed after it.
    TempDir dir;
    std::string settings = dir / "config/Hollowmere/Tallowfin.conf";
    CScriptedPrompt prompt;
    CTallowfinApp app;
    bool m_bHadData = false;
    std::string m_strOldData;
};

TEST_F(StartUpTest, UnsupportedSystemsAreRefusedAndSaveNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"WIN32s", "Tallowfin does not operate on WIN32s.\n"},
        {"UNK", "Tallowfin does not operate on the current Operating System.\n"}};
    for (const auto& [os, text] : cases) {
        // The same app and prompt serve both rounds; without clearing, the second round would
        // count two messages.
        prompt.Clear();
        EXPECT_FALSE(app.StartUp(os));
        ASSERT_EQ(prompt.Messages().size(), 1u);
        EXPECT_EQ(prompt.Messages()[0].text, text);
        EXPECT_EQ(prompt.Messages()[0].caption, "Tallowfin Critical Error.");
        // ExitInstance is the step that saves, so running it after a refused start proves that
        // settings which were never loaded are not written.
        app.ExitInstance();
        EXPECT_FALSE(std::filesystem::exists(settings));  // stored settings are never overwritten
    }
}

TEST_F(StartUpTest, FirstRunTurnsEveryTipOnAndSavesThem) {
    // The settings file now exists but holds no locations, and the start still counts as a first
    // run, which turns this 0 into 1.
    Store("SearchTips", "0");
    ASSERT_TRUE(app.StartUp());
    EXPECT_TRUE(prompt.Texts().empty());
    EXPECT_TRUE(app.m_bFirstRun);
    EXPECT_TRUE(app.m_bSearchTips);
    // The fallback 0 makes a missing key fail. ExitInstance has not run, so StartUp itself must
    // have saved the 1.
    EXPECT_EQ(CSettingsStore(settings).GetInt("Environment", "SearchTips", 0), 1);
    EXPECT_EQ(app.m_szStartupDir, dir / "data/Tallowfin");
    EXPECT_EQ(app.m_nNetworkAccess, 0);
    EXPECT_TRUE(app.m_bNoLibrariesReminder);
    EXPECT_FALSE(app.LogIsOpen());
}

// The whole first-run road from a home folder where nothing exists yet: every
// file lands in the default folders below that home, and nowhere else.
TEST(FirstRun, FromAnEmptyHomeEverythingLandsInTheDefaultFolders) {
    // The fixture is not used here because it sets XDG_DATA_HOME, while this test needs the
    // fallback to folders below HOME.
    TempDir home;
    struct Env {
        const char* name;
        bool had;
        std::string value;
    } env[] = {{"HOME", false, {}}, {"XDG_CONFIG_HOME", false, {}}, {"XDG_DATA_HOME", false, {}}};
    for (auto& e : env)
        if (const char* v = std::getenv(e.name)) e.had = true, e.value = v;
    ::setenv("HOME", home.Path().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    {
        CScriptedPrompt prompt;
        // No settings path is given, so it has to come from the environment prepared above.
        CTallowfinApp app(prompt);
        ASSERT_TRUE(app.StartUp());
        EXPECT_TRUE(app.m_bFirstRun);
        EXPECT_EQ(app.m_szStartupDir, home / ".local/share/Tallowfin");
        EXPECT_EQ(CSettingsStore(home / ".config/Hollowmere/Tallowfin.conf").GetInt("Environment", "StartupTips", 0), 1);

        ASSERT_TRUE(app.OpenLog());  // "Create Logfile" checked before any location exists
        app.CloseLog();
        CStorageSetup setup(app);
        ASSERT_TRUE(setup.StartUpOk(setup.DefaultLocalCFG(), setup.DefaultLocalIndexRoot()));
        EXPECT_FALSE(app.m_bFirstRun);
        app.m_strLocalCFGLocation = setup.DefaultLocalCFG();
        EXPECT_TRUE(app.ReloadLibraries());  // the empty CFG file: the reminder, no Library
        app.ExitInstance();
        // Counts the messages of the whole run: the start, the log and the setup add none to the
        // reminder.
        EXPECT_EQ(prompt.Texts().size(), 1u);
    }
    std::vector<std::string> made;
    // Directory iteration has no fixed order, hence the sort; in byte order "TFLocalRoot" comes
    // before "logfile.txt". Cutting off the home path leaves names that start with "/".
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.Path()))
        made.push_back(e.path().string().substr(home.Path().size()));
    std::sort(made.begin(), made.end());
    // Comparing the full list makes any extra file or folder fail the test, as well as a missing
    // one.
    EXPECT_EQ(made, (std::vector<std::string>{"/.config", "/.config/Hollowmere", "/.config/Hollowmere/Tallowfin.conf",
                                              "/.local", "/.local/share", "/.local/share/Tallowfin",
                                              "/.local/share/Tallowfin/TFLocalRoot",
                                              "/.local/share/Tallowfin/logfile.txt",
                                              "/.local/share/Tallowfin/tallowfin.cfg"}));
    CSettingsStore stored(home / ".config/Hollowmere/Tallowfin.conf");
    EXPECT_EQ(stored.GetString("Environment", "LocalCFGLocation"), home / ".local/share/Tallowfin/tallowfin.cfg");
    EXPECT_EQ(stored.GetString("Environment", "LocalIndexRoot"), home / ".local/share/Tallowfin/TFLocalRoot");
    for (auto& e : env)
        if (e.had) ::setenv(e.name, e.value.c_str(), 1); else ::unsetenv(e.name);
}

TEST_F(StartUpTest, AMissingLocalCfgFileIsReportedAndTheProgramRunsOn) {
    // Two stored locations are enough to end the first-run state, even though neither path exists.
    Store("LocalCFGLocation", dir / "gone/tallowfin.cfg");
    Store("LocalIndexRoot", dir / "gone/TFLocalRoot");
    ASSERT_TRUE(app.StartUp());
    EXPECT_FALSE(app.m_bFirstRun);
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"The Tallowfin Configuration (CFG) file is not present\n"
                                                        "in the currently defined Local CFG location. Select the\n"
                                                        "File|Tallowfin Setup menu item and correct the problem."}));
    prompt.Clear();
    // An empty file is enough to silence the message. The index root is still missing, and that
    // goes unreported.
    dir.Write("gone/tallowfin.cfg", "");
    ASSERT_TRUE(app.StartUp());
    EXPECT_TRUE(prompt.Texts().empty());
}

TEST_F(StartUpTest, NetworkAccessFromTheNetworkCfgFile) {
    std::string net = dir / "share/TFIndexRoot/tallowfin.cfg";
    app.m_strNetworkCFGLocation = net;
    app.CheckNetworkAccess();  // missing (an unreachable share looks the same): 0, silent
    EXPECT_EQ(app.m_nNetworkAccess, 0);
    dir.Write("share/TFIndexRoot/tallowfin.cfg", "");
    app.CheckNetworkAccess();
    // The levels seen here are 0 for no access, 1 for a file that can only be read and 2 for one
    // that can also be written.
    EXPECT_EQ(app.m_nNetworkAccess, 2);
    EXPECT_TRUE(prompt.Texts().empty());

    // Mode bits do not stop root from opening the file, so the levels below could not be produced.
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    ::chmod(net.c_str(), 0444);
    app.CheckNetworkAccess();
    EXPECT_EQ(app.m_nNetworkAccess, 1);
    EXPECT_TRUE(prompt.Texts().empty());
    ::chmod(net.c_str(), 0);
    app.CheckNetworkAccess();
    EXPECT_EQ(app.m_nNetworkAccess, 0);
    // The level is 0 as for a missing file, but a file that exists and refuses access is reported.
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Access is denied to the Tallowfin network CFG file.\n\n"
                                                        "Network Libraries will not be available."}));
}

TEST_F(StartUpTest, SettingsAreSavedAtExitOnlyWhenTheyWereLoaded) {
    // Set on an app that has loaded nothing; saving it would replace stored settings with unloaded
    // values.
    app.m_strLocalCFGLocation = "/never/stored.cfg";
    app.ExitInstance();
    EXPECT_FALSE(std::filesystem::exists(settings));

    Store("LocalCFGLocation", dir / "a.cfg");
    Store("LocalIndexRoot", dir / "root");
    dir.Write("a.cfg", "");
    ASSERT_TRUE(app.StartUp());
    // Changed after loading, so only the save in ExitInstance can bring it into the file.
    app.m_bMaximized = true;
    app.ExitInstance();
    CSettingsStore check(settings);
    EXPECT_EQ(check.GetInt("Options", "Maximized", 0), 1);
    // The field held "/never/stored.cfg" until StartUp; finding a.cfg here shows that loading
    // replaced it before the save.
    EXPECT_EQ(check.GetString("Environment", "LocalCFGLocation"), dir / "a.cfg");
}

}  // namespace
}  // namespace tallowfin
