// search --hits --color=auto: grep's colours when the output is a terminal (a
// pseudo-terminal here), none through a pipe, none for TERM=dumb or with NO_COLOR.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "cli/CliFixture.h"

namespace tallowfin {
namespace {

// Every read and the wait for the program's end give up after this long, and the test
// fails saying so.
constexpr int kLimitMs = 60'000;

class ColorOnATerminalTest : public CliFixture {
protected:
    void SetUp() override {
        dir.Write("docs/a.txt", "a lynx here\n");
        ASSERT_EQ(Run({"--cfg", dir / "lib.cfg", "--index-root", dir / "index", "setup"}).status, 0);
        ASSERT_EQ(Run({"library", "create", "Docs", "--folder", dir / "docs", "--ext", "txt"}).status, 0);
        ASSERT_EQ(Run({"index", "Docs"}).status, 0);
    }

    // Runs tallowfin-cli search Docs lynx --hits with the extra environment words, its
    // standard output a pseudo-terminal or a pipe, and returns what it wrote there.
    std::string SearchOutput(bool terminal, const std::vector<std::string>& extraEnv) {
        std::vector<std::string> env{"HOME=" + dir / "home", "XDG_CONFIG_HOME=" + dir / "config",
                                     "XDG_DATA_HOME=" + dir / "data", "XDG_RUNTIME_DIR=" + dir / "run",
                                     "PATH=/usr/bin:/bin"};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<std::string> args{TALLOWFIN_CLI, "search", "Docs", "lynx", "--hits", "--no-history"};
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        int fd = -1;
        pid_t pid = -1;
        if (terminal) {
            pid = forkpty(&fd, nullptr, nullptr, nullptr);
        } else {
            int p[2];
            if (pipe(p) != 0) return ADD_FAILURE() << "pipe: " << errno, "";
            pid = fork();
            if (pid == 0) {
                dup2(p[1], STDOUT_FILENO);
                close(p[0]);
                close(p[1]);
            } else {
                close(p[1]);
                fd = p[0];
            }
        }
        if (pid < 0) return ADD_FAILURE() << "fork: " << errno, "";
        if (pid == 0) {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }

        std::string out;
        bool timedOut = false;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, kLimitMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                timedOut = true;
                break;
            }
            char buf[4096];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // end of the pipe; EIO once the terminal's other side is closed
            out.append(buf, static_cast<size_t>(n));
        }
        close(fd);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (timedOut || std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "tallowfin-cli did not end within " << kLimitMs << " ms";
                return out;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << out;
        return out;
    }
};

TEST_F(ColorOnATerminalTest, ColoursOnlyOnATerminal) {
    // The terminal turns "\n" into "\r\n".
    const std::string path = dir / "docs/a.txt";
    const std::string coloured = "\x1b[35m" + path + "\x1b[0m\x1b[36m:\x1b[0m\x1b[32m1\x1b[0m\x1b[36m:\x1b[0m3" +
                                 "\x1b[36m:\x1b[0ma \x1b[01;31mlynx\x1b[0m here\r\n";
    const std::string plain = path + ":1:3:a lynx here\n";
    const struct Case {
        const char* what;
        bool terminal;
        std::vector<std::string> env;
        std::string out;
    } cases[] = {
        {"a terminal", true, {"TERM=xterm"}, coloured},
        {"a pipe", false, {"TERM=xterm"}, plain},
        {"TERM=dumb", true, {"TERM=dumb"}, path + ":1:3:a lynx here\r\n"},
        {"no TERM", true, {}, path + ":1:3:a lynx here\r\n"},
        {"NO_COLOR", true, {"TERM=xterm", "NO_COLOR=1"}, path + ":1:3:a lynx here\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(SearchOutput(c.terminal, c.env), c.out) << c.what;
}

}  // namespace
}  // namespace tallowfin
