// tallowfin-cli driven as a user runs it, with its own home, settings and data folders.
#include <filesystem>

#include "cli/CliFixture.h"
#include "core/platform/Prompt.h"

namespace tallowfin {
namespace {

namespace fs = std::filesystem;
using Result = CliResult;

// Only the first match is replaced, and text without a match comes back unchanged, so a pattern
// must spell the CFG line exactly, as "Scope1=2" does, for an edit to take effect.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

using CliTest = CliFixture;

// Pins the exit codes scripts rely on: help gives 0 with the usage text on stdout, while a command
// line that cannot be parsed gives 2 with a message on stderr.
TEST_F(CliTest, HelpOnEveryCommandAndBadUsage) {
    // The first element spells out its type because a bare nested brace list has none; the loop's
    // element type is deduced from it, and the other lists convert to it.
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"setup", "--help"},
                                          {"library", "--help"}, {"library", "list", "--help"},
                                          {"library", "create", "--help"}, {"library", "show", "--help"},
                                          {"library", "delete", "--help"}, {"library", "rename", "--help"},
                                          {"index", "--help"}, {"search", "--help"}, {"check", "--help"},
                                          {"history", "--help"}, {"dump-index", "--help"}}) {
        Result r = Run(args);
        EXPECT_EQ(r.status, 0) << args.back();
        EXPECT_NE(r.out.find("Usage: tallowfin-cli"), std::string::npos) << r.out;
    }
    // The cases include an option left without its value (setup --cfg), a command group without a
    // subcommand (library), and two options that exclude each other (--full with --incremental).
    for (std::vector<std::string> args : {std::vector<std::string>{"--no-such-option"}, {"nonsense"}, {"library"},
                                          {"setup", "--cfg"}, {"search", "Docs"},
                                          {"index", "Docs", "--full", "--incremental"},
                                          {"library", "create", "X", "--scope", "5", "--folder", "."}}) {
        Result r = Run(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_FALSE(fs::exists(dir / "config"));  // nothing was stored
}

TEST_F(CliTest, SetupWithoutOptionsCreatesTheDefaults) {
    Result r = Run({"setup"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "data/Tallowfin/tallowfin.cfg"));
    EXPECT_TRUE(fs::is_directory(dir / "data/Tallowfin/TFLocalRoot"));
    EXPECT_EQ(Stored("LocalCFGLocation"), dir / "data/Tallowfin/tallowfin.cfg");
    EXPECT_EQ(Stored("LocalIndexRoot"), dir / "data/Tallowfin/TFLocalRoot");
    // The whole of stdout is compared: one label, tab and path per line, CFG file first. An extra
    // line or a changed label fails here.
    EXPECT_EQ(r.out, "Local CFG file\t" + (dir / "data/Tallowfin/tallowfin.cfg") + "\nLocal index folder\t" +
                         (dir / "data/Tallowfin/TFLocalRoot") + "\n");

    // An empty CFG file: no Libraries, the reminder on stderr, success.
    r = Run({"library", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // This has to be the first library list after setup, since the reminder is spent once shown
    // and the same command is expected to be silent on its second run.
    EXPECT_NE(r.err.find("Currently there are no local Libraries defined."), std::string::npos);
    // Once a session (the runtime folder): the next run says nothing.
    r = Run({"library", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Lines that name the OK button go from a message; questions keep every word.
TEST(TerminalSentence, DialogOnlyLinesGo) {
    // The middle line goes because it mentions OK, but the menu path after it stays. The blank
    // line at the end goes too, so two closing newlines become one.
    EXPECT_EQ(TerminalSentence("The CFG file is missing.\nSelect OK to Exit and then select the menu item:\n"
                               "File | Tallowfin Setup.\n\n",
                               Buttons::Ok),
              "The CFG file is missing.\nFile | Tallowfin Setup.\n");
    EXPECT_EQ(TerminalSentence("Improper search criteria.\nAt character 3: x.", Buttons::Ok),
              "Improper search criteria.\nAt character 3: x.");
    // This text also has a "Select OK" line, yet it must come back untouched: with OkCancel the
    // reader needs to know what each answer does.
    const std::string question = "Could not read it.\nSelect OK to continue the search.\nSelect Cancel to abort the search.";
    EXPECT_EQ(TerminalSentence(question, Buttons::OkCancel), question);
}

TEST_F(CliTest, SetupWithARelativeCfgPutsTheIndexFolderBesideIt) {
    fs::create_directories(dir / "mine");
    Result r = Run({"--cfg", "mine/lib.cfg", "setup"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The relative argument is stored as a full path, so later runs do not depend on the directory
    // they start in.
    EXPECT_EQ(Stored("LocalCFGLocation"), dir / "mine/lib.cfg");
    EXPECT_EQ(Stored("LocalIndexRoot"), dir / "mine/TFLocalRoot");
    EXPECT_TRUE(fs::is_directory(dir / "mine/TFLocalRoot"));

    // A regular file stands where the CFG file's parent folder should be, so creation fails
    // whatever permissions the test runs with.
    dir.Write("file", "x");
    r = Run({"setup", "--cfg", dir / "file/lib.cfg"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Cannot create the Tallowfin CFG file."), std::string::npos);
    // The failed setup must leave the location stored by the earlier successful one in place.
    EXPECT_EQ(Stored("LocalCFGLocation"), dir / "mine/lib.cfg");
}

TEST_F(CliTest, LibraryListPrintsOneLinePerLibrary) {
    fs::create_directories(dir / "docs");
    // Builds one record whose keys all carry the Library's number, and is called on the spot: n =
    // 1 gives Library1=Letters, Scope1=2 and so on.
    std::string lib = [](int n, const std::string& name, const std::string& scope, const std::string& size) {
        std::string s = std::to_string(n);
        return "Library" + s + "=" + name + "\nOwner" + s + "=Ann\nDateCreated" + s + "=01/31/2006\nLibrarySize" + s +
               "=" + size + "\nScope" + s + "=" + scope + "\nIndexUpdate" + s + "=M\nReindex" + s +
               "=NULL\nRefineType" + s + "=N\nRefineValue" + s + "=0\nAutoSpellCheck" + s + "=N\n";
    }(1, "Letters", "2", "12 MBytes");
    // The second record has an empty owner and no LibrarySize2 key at all; both must still print
    // as empty columns.
    lib += "Library2=Disk\nOwner2=\nDateCreated2=02/01/2007\nScope2=1\nIndexUpdate2=M\nReindex2=NULL\n"
           "RefineType2=N\nRefineValue2=0\nAutoSpellCheck2=N\n";
    std::string cfg = dir.Write("libs.cfg", "[Tallowfin Libraries]\nLibraries=2\n" + lib);

    Result r = Run({"library", "list", "--cfg", cfg});
    ASSERT_EQ(r.status, 0) << r.err;
    // Columns are name, owner, scope, date and size. Scope 2 prints as Local Drives and 1 as Rem
    // Media, and the tab before Disk's missing size remains, keeping five columns in every row.
    EXPECT_EQ(r.out, "Letters\tAnn\tLocal Drives\t01/31/2006\t12 MBytes\nDisk\t\tRem Media\t02/01/2007\t\n");
    EXPECT_FALSE(fs::exists(dir / "config/Hollowmere/Tallowfin.conf"));  // the option was for this run only

    // The network file's Libraries follow the local ones.
    std::string net = dir.Write("net.cfg", "[Tallowfin Libraries]\nLibraries=1\n" +
                                               Replace(Replace(lib.substr(0, lib.find("Library2=")), "Scope1=2",
                                                               "Scope1=4"),
                                                       "Letters", "Shared"));
    // The network file reuses the first record alone, renamed to Shared and with scope 4, which
    // prints as Network. Its own numbering starts at 1 again without clashing with the local
    // Library1.
    r = Run({"--cfg", cfg, "--network-cfg", net, "library", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Letters\tAnn\tLocal Drives\t01/31/2006\t12 MBytes\nDisk\t\tRem Media\t02/01/2007\t\n"
                     "Shared\tAnn\tNetwork\t01/31/2006\t12 MBytes\n");

    // Without a location: the stored one is used, and a missing one is an error.
    r = Run({"library", "list"});
    // The earlier runs passed --cfg without storing it, so this run has no location to fall back
    // on.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("No local CFG file is set up"), std::string::npos);

    // A broken CFG file: its message and a failure.
    dir.Write("libs.cfg", "[Tallowfin Libraries]\nLibraries=1\n" + Replace(lib, "Scope1=2", "Scope1="));
    // The path in cfg now leads to the rewritten file, where Scope1 has a key but no value; that
    // counts as missing.
    r = Run({"--cfg", cfg, "library", "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("One of the ScopeN= parameters in the Tallowfin\nlocal CFG file is missing"),
              std::string::npos)
        << r.err;
}

TEST_F(CliTest, NetworkSetupNeedsTFIndexRoot) {
    fs::create_directories(dir / "share/TFIndexRoot");
    // The folder share contains TFIndexRoot, but the CFG path itself does not pass through it, so
    // setup refuses.
    Result r = Run({"setup", "--network-cfg", dir / "share/net.cfg"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Selected path does not include TFIndexRoot!"), std::string::npos);

    // Given just the root, setup picks the CFG path itself: tallowfin.cfg directly inside that
    // folder. Both locations are then stored.
    r = Run({"setup", "--network-root", dir / "share/TFIndexRoot"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "share/TFIndexRoot/tallowfin.cfg"));
    EXPECT_EQ(Stored("NetworkCFGLocation"), dir / "share/TFIndexRoot/tallowfin.cfg");
    EXPECT_EQ(Stored("NetworkIndexRoot"), dir / "share/TFIndexRoot");
    EXPECT_NE(r.out.find("Network access\tread-write\n"), std::string::npos);
}

}  // namespace
}  // namespace tallowfin
