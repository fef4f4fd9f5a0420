// Runs tallowfin-cli as a user would, with its own home, settings, data and runtime
// folders inside one temp folder.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/platform/SettingsStore.h"
#include "support/TempDir.h"

namespace tallowfin {

// Each Run builds one shell command that enters the temp folder, sets the environment and sends
// both output streams to files, which are read back into a CliResult and removed. Settings and
// data stay in the folder, so a later Run in the same test sees what an earlier one stored. Stored
// reads the settings file directly instead of asking the program.
struct CliResult {
    int status = -1;
    std::string out, err;
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    // A single quote can't be escaped inside single quotes, so it closes, adds an escaped one and
    // reopens: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class CliFixture : public ::testing::Test {
protected:
    CliResult Run(const std::vector<std::string>& args) {
        std::filesystem::create_directories(dir / "run");
        std::string cmd = "cd " + ShellQuote(dir.Path()) + " && HOME=" + ShellQuote(dir / "home") +
                          " XDG_CONFIG_HOME=" + ShellQuote(dir / "config") + " XDG_DATA_HOME=" +
                          ShellQuote(dir / "data") + " XDG_RUNTIME_DIR=" + ShellQuote(dir / "run") + " " + env +
                          ShellQuote(TALLOWFIN_CLI);
        for (const auto& a : args) cmd += " " + ShellQuote(a);
        cmd += " </dev/null >" + ShellQuote(dir / "out") + " 2>" + ShellQuote(dir / "err");
        int raw = std::system(cmd.c_str());
        CliResult r;
        // Without a normal exit the status stays -1, which no exit code (0 to 255) can equal.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = testing::TempDir::Read(dir / "out");
        r.err = testing::TempDir::Read(dir / "err");
        std::filesystem::remove(dir / "out");
        std::filesystem::remove(dir / "err");
        return r;
    }
    std::string Stored(const char* name) {
        return CSettingsStore(dir / "config/Hollowmere/Tallowfin.conf").GetString("Environment", name);
    }

    testing::TempDir dir;
    std::string env;  // more NAME=value words for the program's environment, each followed by a space
};

}  // namespace tallowfin
