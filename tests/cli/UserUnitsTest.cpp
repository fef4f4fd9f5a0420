// The user units installed with the program: the watcher's service, the timer and its
// one-shot index --all, each naming the installed tallowfin-cli with a command line the
// program takes.
#include <filesystem>
#include <sstream>

#include "cli/CliFixture.h"

namespace tallowfin {
namespace {

std::string ExecStart(const std::string& unit) {
    std::stringstream in(unit);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ExecStart=", 0) == 0) return line.substr(10);
    return "";
}

class UserUnitsTest : public CliFixture {};

TEST_F(UserUnitsTest, InstalledWithTheProgramTheyRunCommandsItTakes) {
    const std::string install = std::string(TALLOWFIN_CMAKE) + " --install " + ShellQuote(TALLOWFIN_BUILD_DIR) +
                                " --prefix " + ShellQuote(dir / "prefix") + " >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    ASSERT_EQ(Run({"--cfg", dir / "lib.cfg", "--index-root", dir / "index", "setup"}).status, 0);
    const std::string program = std::string(TALLOWFIN_INSTALL_BINDIR) + "/tallowfin-cli";
    struct Case {
        const char* unit;
        const char* command;  // after the program
        const char* more;     // more words, so that the command ends at once in a setup without Libraries
        int status;
        const char* out;
    } cases[] = {
        {"tallowfin-watch.service", " watch --yes", " Nope", 2, ""},
        {"tallowfin-index.service", " index --all --yes", "", 0,
         "No Library is watched or on a schedule: nothing to index.\n"},
    };
    for (const Case& c : cases) {
        std::string text = testing::TempDir::Read(dir / "prefix/lib/systemd/user/" + std::string(c.unit));
        ASSERT_FALSE(text.empty()) << c.unit;
        EXPECT_EQ(ExecStart(text), program + c.command) << c.unit;
        // The installed program runs that command line.
        const std::string run = "HOME=" + ShellQuote(dir / "home") + " XDG_CONFIG_HOME=" + ShellQuote(dir / "config") +
                                " XDG_RUNTIME_DIR=" + ShellQuote(dir / "run") + " " +
                                ShellQuote(dir / "prefix/bin/tallowfin-cli") + c.command + c.more + " >" +
                                ShellQuote(dir / "unit.out") + " 2>/dev/null </dev/null";
        const int raw = std::system(run.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << run;
        EXPECT_EQ(testing::TempDir::Read(dir / "unit.out"), c.out) << c.unit;
    }
    std::string timer = testing::TempDir::Read(dir / "prefix/lib/systemd/user/tallowfin-index.timer");
    EXPECT_NE(timer.find("OnCalendar="), std::string::npos) << timer;
    EXPECT_NE(timer.find("WantedBy=timers.target"), std::string::npos) << timer;
}

}  // namespace
}  // namespace tallowfin
