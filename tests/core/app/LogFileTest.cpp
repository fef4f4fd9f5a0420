// The log file: where it goes, its header, the writers' pattern, the closing line
// and the document library's error lines.
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "core/app/TallowfinApp.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Gives each test a temporary folder and an app whose CFG path points into it, so the log lands in
// Data/logfile.txt there. Tests open, write and close the log through the app, then read the file
// back from disk and compare the text. Two conditions matter throughout: whether the log file is
// open, set by OpenLog and CloseLog, and whether m_bCreateLogfile is on. The app sits behind a
// pointer so a test can destroy it early and look at what its destructor left.
class LogFileTest : public ::testing::Test {
protected:
    LogFileTest() {
        std::filesystem::create_directories(dir / "Data");
        app->m_strLocalCFGLocation = dir / "Data/tallowfin.cfg";
        // Set by hand because the fixture does not run the desktop start-up; OpenLog puts both
        // lines at the end of the header.
        app->m_strMyComputerLogLine = "\nLoadString 9216=<Computer>";
        app->m_strNetworkLogLine = "\nLoadString 9217=<Network>";
    }
    std::string Log() const { return TempDir::Read(dir / "Data/logfile.txt"); }

    // Declared before the app, so the folder and the prompt are destroyed after it and its
    // destructor can still write to the log.
    TempDir dir;
    CScriptedPrompt prompt;
    std::unique_ptr<CTallowfinApp> app = std::make_unique<CTallowfinApp>(prompt);
};

TEST_F(LogFileTest, NothingIsWrittenUntilTheLogIsOpened) {
    app->m_bCreateLogfile = true;
    app->LogWrite("\nOnSearch");
    app->LogFormat("\nSelected file count = %d", 3);
    // Destroying the app before the check also catches text that would be held back and written at
    // destruction.
    app.reset();
    EXPECT_FALSE(std::filesystem::exists(dir / "Data/logfile.txt"));
}

TEST_F(LogFileTest, OpeningWritesTheHeaderBesideTheCfgFile) {
    ASSERT_TRUE(app->OpenLog());
    EXPECT_EQ(app->m_strLogPath, dir / "Data/logfile.txt");
    std::regex header(
        "This is the beginning of the log\\.\n"
        "Tallowfin log: (Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), [A-Z][a-z]+ \\d\\d, \\d{4} "
        "\\d\\d:\\d\\d:\\d\\d\n"
        "\nLoadString 9216=<Computer>\nLoadString 9217=<Network>");
    EXPECT_TRUE(std::regex_match(Log(), header)) << Log();
}

// A program that opens the log without the desktop start-up (the command-line
// tool) writes the same four header lines.
TEST_F(LogFileTest, TheHeaderHasItsFourLinesWithoutTheStartUp) {
    CTallowfinApp fresh(prompt);
    fresh.m_strLocalCFGLocation = app->m_strLocalCFGLocation;
    ASSERT_TRUE(fresh.OpenLog());
    std::string log = Log();
    EXPECT_EQ(log.rfind("This is the beginning of the log.\nTallowfin log: ", 0), 0u);
    // The first line has 33 characters and its newline is at index 33, so the search from 34 finds
    // the end of the dated line.
    EXPECT_EQ(log.substr(log.find('\n', 34)), "\n\nLoadString 9216=<Computer>\nLoadString 9217=<Network>");
}

TEST_F(LogFileTest, WritersWriteOnlyWhileLoggingIsOnAndLinesStayWhole) {
    ASSERT_TRUE(app->OpenLog());
    size_t headerSize = Log().size();
    app->LogFormat("\nnot written %d", 1);  // logging is off: the line is not even formed
    EXPECT_EQ(Log().size(), headerSize);
    app->m_bCreateLogfile = true;
    std::string longPath(5000, 'p');
    // 8 characters of prefix plus 5000 of path: a formatter with a small fixed buffer would cut
    // the line.
    app->LogFormat("\n\nNext: %s", longPath.c_str());
    EXPECT_EQ(Log().substr(headerSize), "\n\nNext: " + longPath);  // flushed at once, whole
}

TEST_F(LogFileTest, ReopeningAddsAHeaderAndClosingThenOpeningStartsAnew) {
    ASSERT_TRUE(app->OpenLog());
    // LogWrite reaches the open file although m_bCreateLogfile is still off; LogFormat is the one
    // that checks the flag.
    app->LogWrite("\nfirst");
    ASSERT_TRUE(app->OpenLog());  // already open: the header is written again into the same file
    std::string twice = Log();
    EXPECT_NE(twice.find("\nfirst"), std::string::npos);
    // Searching from index 1 skips the header at the start, so a match is the second one.
    EXPECT_NE(twice.find("This is the beginning", 1), std::string::npos);
    app->CloseLog();
    EXPECT_FALSE(app->LogIsOpen());
    app->LogWrite("\ndropped");
    ASSERT_TRUE(app->OpenLog());
    EXPECT_EQ(Log().find("\nfirst"), std::string::npos);
    EXPECT_EQ(Log().find("dropped"), std::string::npos);
}

TEST_F(LogFileTest, AFileThatCannotBeCreatedIsReported) {
    // With a CFG location set, OpenLog does not create its folder, unlike the base folder in the
    // first-run test.
    app->m_strLocalCFGLocation = dir / "missing/tallowfin.cfg";
    EXPECT_FALSE(app->OpenLog());
    EXPECT_FALSE(app->LogIsOpen());
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Error opening the Tallowfin log file!"}));
}

TEST_F(LogFileTest, WithoutACfgLocationTheLogGoesToTheBaseFolder) {
    app->m_strLocalCFGLocation.clear();
    app->m_szStartupDir = dir / "Data";
    ASSERT_TRUE(app->OpenLog());
    EXPECT_EQ(app->m_strLogPath, dir / "Data/logfile.txt");
}

// On the first run the base folder does not exist yet; checking the box must not fail.
TEST_F(LogFileTest, TheFirstRunCreatesTheBaseFolderForTheLog) {
    app->m_strLocalCFGLocation.clear();
    app->m_szStartupDir = dir / "share/Tallowfin";
    ASSERT_TRUE(app->OpenLog());
    EXPECT_TRUE(prompt.Texts().empty());
    EXPECT_EQ(app->m_strLogPath, dir / "share/Tallowfin/logfile.txt");
    EXPECT_EQ(TempDir::Read(dir / "share/Tallowfin/logfile.txt").rfind("This is the beginning of the log.\n", 0), 0u);
}

TEST_F(LogFileTest, TheClosingLineIsWrittenOnlyWhileLoggingIsOn) {
    for (bool on : {false, true}) {
        auto a = std::make_unique<CTallowfinApp>(prompt);
        a->m_strLocalCFGLocation = app->m_strLocalCFGLocation;
        ASSERT_TRUE(a->OpenLog());
        a->m_bCreateLogfile = on;
        a.reset();
        std::string closing = "\nCTallowfinApp destructor. Closing LogFile.";
        // The size test comes first because the unsigned subtraction would wrap on a log shorter
        // than the closing line.
        bool endsWithIt = Log().size() > closing.size() && Log().substr(Log().size() - closing.size()) == closing;
        EXPECT_EQ(endsWithIt, on);
    }
}

TEST_F(LogFileTest, LibraryErrorsGoIntoTheLogOnlyWhileLoggingIsOn) {
    EXPECT_EQ(CTallowfinApp::FormatLibraryError(1234, "Illegal character"), "\nError (1234): Illegal character\n");
    EXPECT_EQ(CTallowfinApp::FormatLibraryError(-1, "No font"), "\nError: No font\n");

    ASSERT_TRUE(app->OpenLog());
    size_t headerSize = Log().size();
    app->AttachLibraryErrorOutput();  // logging off (the Setup dialog was cancelled)
    app->WriteLibraryError(5, "dropped");
    EXPECT_EQ(Log().size(), headerSize);

    app->m_bCreateLogfile = true;
    app->AttachLibraryErrorOutput();
    app->WriteLibraryError(5, "bad xref");
    EXPECT_EQ(Log().substr(headerSize), "\nError (5): bad xref\n");
    app->CloseLog();
    EXPECT_FALSE(app->LibraryErrorOutputAttached());
    // The flag is still on, but CloseLog detached the output and reopening does not attach it
    // again, so the next error is dropped.
    ASSERT_TRUE(app->OpenLog());
    app->WriteLibraryError(6, "after close");
    EXPECT_EQ(Log().find("after close"), std::string::npos);
}

}  // namespace
}  // namespace tallowfin
