// The man page and the shell completions installed with the program: the page holds the
// help of every command, and bash completes commands, options and Library names.
#include <filesystem>

#include "cli/CliFixture.h"

namespace tallowfin {
namespace {

// Installs the built tree under a prefix in the fixture's directory, then checks the installed
// files instead of the build's copies. SetUp does the install before each test body, and a failed
// install ends the test there. Complete drives the installed completion function in a separate
// bash whose HOME and XDG folders lie in that same directory, so Libraries created through Run can
// turn up among its answers.
class ManAndCompletionTest : public CliFixture {
protected:
    void SetUp() override {
        const std::string install = std::string(TALLOWFIN_CMAKE) + " --install " + ShellQuote(TALLOWFIN_BUILD_DIR) +
                                    " --prefix " + ShellQuote(dir / "prefix") + " >/dev/null";
        ASSERT_EQ(std::system(install.c_str()), 0) << install;
    }
    // What bash offers after the words, with the installed program first on PATH.
    std::string Complete(const std::string& words) {
        // The words go in unquoted, so bash splits them into the array, and the last one is the
        // word being completed: "tallowfin-cli search --si" gives three words and COMP_CWORD 2. An
        // empty COMPREPLY still prints one newline.
        const std::string script =
            "PATH=" + ShellQuote(dir / "prefix/bin") + ":$PATH; HOME=" + ShellQuote(dir / "home") +
            " XDG_CONFIG_HOME=" + ShellQuote(dir / "config") + " XDG_RUNTIME_DIR=" + ShellQuote(dir / "run") +
            "; export HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR; source " +
            ShellQuote(dir / "prefix/share/bash-completion/completions/tallowfin-cli") + "; COMP_WORDS=(" + words +
            "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tallowfin_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
        // The exit status is that of the final printf, so a failed source shows up only through
        // its error text, which 2>&1 puts into the compared output.
        const std::string cmd = "bash -c " + ShellQuote(script) + " >" + ShellQuote(dir / "complete.out") + " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return testing::TempDir::Read(dir / "complete.out");
    }
};

TEST_F(ManAndCompletionTest, ManPageHoldsTheHelpOfEveryCommand) {
    const std::string page = testing::TempDir::Read(dir / "prefix/share/man/man1/tallowfin-cli.1");
    ASSERT_FALSE(page.empty());
    // The page source writes each hyphen of an option as \-, while the rendered text further down
    // has plain "--not".
    for (const char* part : {".TH TALLOWFIN-CLI 1", ".SS search", ".SS library create", "\\-\\-hits", "\\-\\-size\\-min", "\\-\\-library"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    // The checks on the page source have already run by now; only the rendering needs man.
    if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
    const std::string cmd = "MANWIDTH=100 man -l " + ShellQuote(dir / "prefix/share/man/man1/tallowfin-cli.1") +
                            " >" + ShellQuote(dir / "man.out") + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(testing::TempDir::Read(dir / "man.out").find("--not"), std::string::npos);
}

TEST_F(ManAndCompletionTest, BashCompletesCommandsOptionsAndLibraryNames) {
    EXPECT_TRUE(std::filesystem::exists(dir / "prefix/share/zsh/vendor-completions/_tallowfin-cli"));
    EXPECT_EQ(Complete("tallowfin-cli sea"), "search\n");
    EXPECT_EQ(Complete("tallowfin-cli search --si"), "--size-min\n--size-max\n");
    EXPECT_EQ(Complete("tallowfin-cli search --color a"), "auto\nalways\n");
    // Library names can be completed only once one is defined; it needs no index run.
    dir.Write("docs/a.txt", "lynx\n");
    ASSERT_EQ(Run({"--cfg", dir / "lib.cfg", "--index-root", dir / "index", "setup"}).status, 0);
    ASSERT_EQ(Run({"library", "create", "Letters", "--folder", dir / "docs", "--ext", "txt"}).status, 0);
    EXPECT_EQ(Complete("tallowfin-cli search Le"), "Letters\n");
    EXPECT_EQ(Complete("tallowfin-cli search --library L"), "Letters\n");
    EXPECT_EQ(Complete("tallowfin-cli search -l Letters --a"), "--all\n");
    EXPECT_EQ(Complete("tallowfin-cli library rename L"), "Letters\n");
}

}  // namespace
}  // namespace tallowfin
