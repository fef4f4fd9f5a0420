// tallowfin-cli watch over a temp Library, run as the user service runs it: documents and
// folders created, changed, renamed and deleted while it watches, each searchable (or
// gone) after the quiet time and a run; SIGTERM in the middle of a run; one watcher per
// Library; and index --all over the update settings.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "cli/CliFixture.h"
#include "core/index/RunMarker.h"

extern char** environ;

namespace tallowfin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
    return out;
}

// Every wait of these tests: far beyond what a loaded machine needs, and a loud failure.
constexpr auto kLimit = 30s;

template <typename Pred>
bool WaitUntil(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + kLimit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class WatchTest : public CliFixture {
protected:
    void SetUp() override {
        docs = dir / "docs";
        dir.Write("docs/fox.txt", "The quick brown fox.\n");
        ASSERT_EQ(Run({"--cfg", dir / "lib.cfg", "--index-root", dir / "index", "setup"}).status, 0);
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void CreateIndexed(const std::string& name, const std::string& folder, const char* update) {
        CliResult r = Run({"library", "create", name, "--folder", folder, "--subdirs", "--ext", "txt", "--update", update});
        ASSERT_EQ(r.status, 0) << r.err;
        r = Run({"index", name});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // tallowfin-cli watch in the background, as Run would start it.
    void StartWatch(std::vector<std::string> args) {
        std::string cmd = "cd " + ShellQuote(dir.Path()) + " && HOME=" + ShellQuote(dir / "home") +
                          " XDG_CONFIG_HOME=" + ShellQuote(dir / "config") + " XDG_DATA_HOME=" +
                          ShellQuote(dir / "data") + " XDG_RUNTIME_DIR=" + ShellQuote(dir / "run") + " exec " +
                          ShellQuote(TALLOWFIN_CLI) + " watch --quiet-time 100 --longest-delay 1000";
        for (const auto& a : args) cmd += " " + ShellQuote(a);
        cmd += " </dev/null >" + ShellQuote(dir / "watch.out") + " 2>" + ShellQuote(dir / "watch.err");
        const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
        ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    }
    std::string WatchOut() { return testing::TempDir::Read(dir / "watch.out"); }
    bool WaitForOutput(const std::string& part) {
        return WaitUntil([&] { return Has(WatchOut(), part); });
    }
    // The exit status once the watcher ended, -1 if it did not end in time.
    int WaitForExit() {
        int status = 0;
        bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The paths of the documents the index holds live; empty unless each has the size
    // its file has now (a changed document keeps its name).
    std::set<std::string> Live(const std::string& name) {
        CliResult r = Run({"dump-index", name});
        std::map<std::string, std::string> folders;
        std::set<std::string> live;
        std::stringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> f = Fields(line);
            if (f.size() == 3 && f[0] == "folder") folders[f[1]] = f[2];
            if (f.size() != 9 || f[0] != "item" || f[2] != "A") continue;
            const std::string path = folders[f[4]] + "/" + f[8];
            std::error_code ec;
            if (fs::file_size(path, ec) != std::stoull(f[7]) || ec) return {};
            live.insert(path);
        }
        return live;
    }
    std::string Search(const std::string& name, const std::string& word) {
        return Run({"search", name, "FullText(\"" + word + "\")", "--no-history"}).out;
    }

    std::string docs;
    pid_t pid = -1;
};

TEST_F(WatchTest, ChangesWhileWatchingAreIndexed) {
    CreateIndexed("Docs", docs, "W");
    StartWatch({});
    ASSERT_TRUE(WaitForOutput("Watching 1 folders of Docs")) << WatchOut();

    struct Step {
        const char* what;
        std::function<void()> act;
        std::set<std::string> live;  // below docs
        const char* word;            // searched afterwards
        std::string found;           // its result
    } steps[] = {
        {"create", [&] { dir.Write("docs/zebra.txt", "a zebra\n"); }, {"fox.txt", "zebra.txt"}, "zebra",
         docs + "/zebra.txt\n"},
        {"change", [&] { dir.Write("docs/zebra.txt", "a yak, longer now\n"); }, {"fox.txt", "zebra.txt"}, "zebra", ""},
        {"rename", [&] { fs::rename(docs + "/zebra.txt", docs + "/yak.txt"); }, {"fox.txt", "yak.txt"}, "yak",
         docs + "/yak.txt\n"},
        {"delete", [&] { fs::remove(docs + "/yak.txt"); }, {"fox.txt"}, "fox", docs + "/fox.txt\n"},
        {"create a folder", [&] { dir.Write("docs/new/inner/okapi.txt", "an okapi\n"); },
         {"fox.txt", "new/inner/okapi.txt"}, "okapi", docs + "/new/inner/okapi.txt\n"},
        {"rename a folder", [&] { fs::rename(docs + "/new", docs + "/moved"); }, {"fox.txt", "moved/inner/okapi.txt"},
         "okapi", docs + "/moved/inner/okapi.txt\n"},
        {"a file in the renamed folder", [&] { dir.Write("docs/moved/inner/gnu.txt", "a gnu\n"); },
         {"fox.txt", "moved/inner/okapi.txt", "moved/inner/gnu.txt"}, "gnu", docs + "/moved/inner/gnu.txt\n"},
        {"delete a folder", [&] { fs::remove_all(docs + "/moved"); }, {"fox.txt"}, "okapi", ""},
    };
    for (const Step& s : steps) {
        s.act();
        std::set<std::string> want;
        for (const std::string& p : s.live) want.insert(docs + "/" + p);
        ASSERT_TRUE(WaitUntil([&] { return Live("Docs") == want; })) << s.what << "\n" << WatchOut();
        EXPECT_EQ(Search("Docs", s.word), s.found) << s.what;
    }
    EXPECT_TRUE(Has(WatchOut(), "Docs: 1 changed: " + docs + "/zebra.txt\n")) << WatchOut();
    EXPECT_TRUE(Has(WatchOut(), "Docs: incremental index, ")) << WatchOut();

    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_TRUE(Has(WatchOut(), "Stopped watching.\n"));
}

TEST_F(WatchTest, SigtermInTheMiddleOfARunLetsItFinish) {
    CreateIndexed("Docs", docs, "W");
    StartWatch({"Docs"});
    ASSERT_TRUE(WaitForOutput("Docs: incremental index, ")) << WatchOut();  // the start's rescan
    // A second watcher of the same Library leaves it to the first.
    CliResult second = Run({"watch", "Docs"});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "Docs: watched by another process already\n");

    for (int i = 0; i < 300; ++i) dir.Write("docs/many/m" + std::to_string(i) + ".txt", "a wombat " + std::to_string(i));
    ASSERT_TRUE(WaitForOutput(" changed: ")) << WatchOut();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << WatchOut();
    std::string out = WatchOut();
    // The run that was going on when the signal came has ended with its summary.
    size_t changed = out.find(" changed: ");
    ASSERT_NE(changed, std::string::npos);
    EXPECT_NE(out.find("Docs: incremental index, ", changed), std::string::npos) << out;
    EXPECT_TRUE(Has(out, "Stopped watching.\n"));
    // Whatever the run took before the signal, the next run brings the rest.
    ASSERT_EQ(Run({"index", "Docs"}).status, 0);
    EXPECT_EQ(Run({"search", "Docs", "FullText(\"wombat\")", "--count"}).out, "300\n");
}

TEST_F(WatchTest, ARunOfAnotherProcessPutsTheRunOff) {
    CreateIndexed("Docs", docs, "W");
    StartWatch({"Docs"});
    ASSERT_TRUE(WaitForOutput("Docs: incremental index, ")) << WatchOut();
    {
        CRunMarker other;  // as an index run of another process holds it
        ASSERT_EQ(other.Begin(dir / "index/Docs", RunKind::Incremental), CRunMarker::kBegun);
        dir.Write("docs/later.txt", "a lemming\n");
        ASSERT_TRUE(WaitForOutput("Docs: being indexed by another process; indexed again after it\n")) << WatchOut();
        EXPECT_EQ(Search("Docs", "lemming"), "");
        ASSERT_TRUE(other.Finish());
    }
    EXPECT_TRUE(WaitUntil([&] { return Search("Docs", "lemming") == docs + "/later.txt\n"; })) << WatchOut();
    std::string out = WatchOut();
    EXPECT_EQ(out.find("being indexed by another process"), out.rfind("being indexed by another process")) << out;
}

// A search while the Library is being updated reads the last finished index, without a
// message: first beside a run that holds the folder's marker (the state of every watch
// run until it puts its files in place), then beside the watcher's own runs.
TEST_F(WatchTest, ASearchDuringAWatchRunReadsTheLastFinishedIndex) {
    CreateIndexed("Docs", docs, "W");
    {
        CRunMarker run;
        ASSERT_EQ(run.Begin(dir / "index/Docs", RunKind::Incremental), CRunMarker::kBegun);
        CliResult r = Run({"search", "Docs", "fox"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, docs + "/fox.txt\n");
        EXPECT_EQ(r.err, "");
        ASSERT_TRUE(run.Finish());
    }
    StartWatch({"Docs"});
    ASSERT_TRUE(WaitForOutput("Docs: incremental index, ")) << WatchOut();
    for (int i = 0; i < 300; ++i) dir.Write("docs/many/m" + std::to_string(i) + ".txt", "a wombat " + std::to_string(i));
    // Whenever each search comes (before, during or after the runs), it succeeds.
    bool allIndexed = false;
    for (int i = 0; i < 200 && !allIndexed; ++i) {
        CliResult r = Run({"search", "Docs", "fox", "--no-history"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out, docs + "/fox.txt\n");
        ASSERT_EQ(r.err, "");
        allIndexed = Run({"search", "Docs", "wombat", "--count"}).out == "300\n";
    }
    EXPECT_TRUE(WaitUntil([&] { return Run({"search", "Docs", "wombat", "--count"}).out == "300\n"; })) << WatchOut();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(WatchTest, UpdateSettingsChooseWhatIsWatchedAndIndexed) {
    dir.Write("sched/s.txt", "scheduled\n");
    dir.Write("hand/h.txt", "by hand\n");
    CreateIndexed("Docs", docs, "W");
    CreateIndexed("Sched", dir / "sched", "A");
    CreateIndexed("Hand", dir / "hand", "M");
    EXPECT_TRUE(Has(Run({"library", "show", "Docs"}).out, "Update\twatched\n"));

    dir.Write("docs/new.txt", "new\n");
    dir.Write("sched/new.txt", "new\n");
    dir.Write("hand/new.txt", "new\n");
    CliResult r = Run({"index", "--all"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Docs: incremental index, 2 documents indexed")) << r.out;
    EXPECT_TRUE(Has(r.out, "Sched: incremental index, 2 documents indexed")) << r.out;
    EXPECT_FALSE(Has(r.out, "Hand")) << r.out;
    EXPECT_EQ(Live("Hand").size(), 1u);

    EXPECT_EQ(Run({"index"}).status, 2);
    EXPECT_EQ(Run({"index", "Docs", "--all"}).status, 2);

    // Without names only the watched Library is watched.
    StartWatch({});
    EXPECT_TRUE(WaitForOutput("Watching 1 folders of Docs\n")) << WatchOut();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(WatchTest, ALibrarySetToBeWatchedWhileItWaitsIsWatched) {
    CreateIndexed("Hand", docs, "M");
    EXPECT_EQ(Run({"watch", "Nope"}).status, 2);
    CliResult r = Run({"index", "--all"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "No Library is watched or on a schedule: nothing to index.\n");

    StartWatch({});
    ASSERT_TRUE(WaitForOutput("No Library is set to be watched: waiting for one to be.\n")) << WatchOut();
    dir.Write("later/l.txt", "a lemur\n");
    // Created and left to the watcher, whose first run makes the full index.
    r = Run({"library", "create", "Later", "--folder", dir / "later", "--ext", "txt", "--update", "W"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(WaitForOutput("Watching 1 folders of Later\n")) << WatchOut();
    EXPECT_TRUE(WaitUntil([&] { return Search("Later", "lemur") == dir / "later/l.txt\n"; })) << WatchOut();
    dir.Write("later/new.txt", "a newt\n");
    EXPECT_TRUE(WaitUntil([&] { return Search("Later", "newt") == dir / "later/new.txt\n"; })) << WatchOut();
    // The runs save the definitions as well; they do not make the watcher start again.
    std::string out = WatchOut();
    EXPECT_EQ(out.find("The Library definitions changed."), out.rfind("The Library definitions changed.")) << out;
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace
}  // namespace tallowfin
