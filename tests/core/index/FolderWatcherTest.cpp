// The folder watcher over temp folders: which changes count, the folders it watches as
// they come and go, the runs' own files, the quiet time and the longest delay, lost
// notices, the watch limit, missing folders, and the loop with a stop during a run.
// The kernel queues a notice before the call that changed the folder returns, so most
// cases read the queue at once and ask for the runs due an hour later: no waits.
#include <sys/inotify.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "core/index/FolderWatcher.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

namespace fs = std::filesystem;
using Clock = CFolderWatcher::Clock;
using namespace std::chrono_literals;

CLibraryFolder Folder(const std::string& path, bool subDirs, std::vector<std::string> patterns) {
    CLibraryFolder f;
    f.m_strPath = path;
    f.m_bSubDirs = subDirs;
    for (auto& p : patterns) f.m_Extensions.push_back(CLibraryExtension{p});
    return f;
}

TEST(FolderTakesName, TheIndexRunsRule) {
    const CLibraryFolder f = Folder("/x", false, {"*.TXT", "*.", "*.TAR.GZ"});
    struct Case {
        const char* name;
        bool taken;
    } cases[] = {
        {"a.txt", true},  {"A.TxT", true},    {"README", true},  {"b.log", false},
        {".a.txt", false}, {"a.txt~", false}, {"x.tar.gz", false},  // only the last dot's extension
        {"notes.", true},                                             // an empty extension reads as none
    };
    for (const Case& c : cases) EXPECT_EQ(FolderTakesName(f, c.name), c.taken) << c.name;
}

class FolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        docs = dir / "docs";
        dir.Write("docs/old.txt", "old");
        dir.Write("docs/sub/deep.txt", "deep");
        dir.Write("docs/sub/deeper/d.txt", "d");
        fs::create_directories(dir / "docs/.hidden");
        dir.Write("flat/f.txt", "f");
        watcher.m_Quiet = 2000ms;
        watcher.m_LongestDelay = 30000ms;
    }

    void Start(std::vector<CWatchLibrary> libs) {
        ASSERT_TRUE(watcher.Start(std::move(libs)));
        Drain();  // the start's rescans
    }
    void StartDocs() { Start({CWatchLibrary{"Docs", {Folder(docs, true, {"*.TXT"})}}}); }

    // Every run due an hour from now.
    std::vector<CWatchRun> Drain() {
        watcher.Pump();
        return watcher.TakeDue(Clock::now() + 1h);
    }
    // The changes of the one run that is due.
    std::vector<std::string> Changes() {
        std::vector<CWatchRun> runs = Drain();
        if (runs.size() != 1) {
            ADD_FAILURE() << runs.size() << " runs";
            return {};
        }
        return runs[0].m_Changed;
    }

    testing::TempDir dir;
    std::string docs;
    std::vector<std::string> notes;
    CFolderWatcher watcher{[this](const std::string& n) { notes.push_back(n); }};
};

TEST_F(FolderWatcherTest, StartWatchesTheTreeAndRescansEveryLibrary) {
    ASSERT_TRUE(watcher.Start({CWatchLibrary{"Docs", {Folder(docs, true, {"*.TXT"})}},
                               CWatchLibrary{"Flat", {Folder(dir / "flat", false, {"*.TXT"})}}}));
    EXPECT_TRUE(watcher.Watched(docs));
    EXPECT_TRUE(watcher.Watched(docs + "/sub/deeper"));
    EXPECT_FALSE(watcher.Watched(docs + "/.hidden"));
    EXPECT_EQ(watcher.WatchCount(), 4);
    std::vector<CWatchRun> runs = watcher.TakeDue(Clock::now() + 1h);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].m_bRescan && runs[1].m_bRescan);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(FolderWatcherTest, DocumentChangesCountByTheFoldersExtensions) {
    StartDocs();
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> changed;  // relative to docs
    } steps[] = {
        {"create", [&] { dir.Write("docs/new.txt", "n"); }, {"new.txt"}},
        {"write", [&] { dir.Write("docs/old.txt", "changed"); }, {"old.txt"}},
        {"touch", [&] { fs::last_write_time(docs + "/old.txt", fs::file_time_type::clock::now() - 1h); },
         {"old.txt"}},
        {"rename", [&] { fs::rename(docs + "/new.txt", docs + "/renamed.txt"); }, {"new.txt", "renamed.txt"}},
        {"delete", [&] { fs::remove(docs + "/renamed.txt"); }, {"renamed.txt"}},
        {"in a sub-folder", [&] { dir.Write("docs/sub/deeper/e.txt", "e"); }, {"sub/deeper/e.txt"}},
        {"saved through a hidden temp file",
         [&] {
             dir.Write("docs/.old.txt.swp", "saved");
             fs::rename(docs + "/.old.txt.swp", docs + "/old.txt");
         },
         {"old.txt"}},
    };
    for (const Step& s : steps) {
        s.act();
        std::vector<std::string> want;
        for (const std::string& c : s.changed) want.push_back(docs + "/" + c);
        EXPECT_EQ(Changes(), want) << s.what;
    }
    // Names the Library does not take start no run.
    dir.Write("docs/skip.log", "x");
    dir.Write("docs/.hidden/h.txt", "x");
    dir.Write("docs/.dot.txt", "x");
    EXPECT_TRUE(Drain().empty());
}

TEST_F(FolderWatcherTest, NewFoldersAreWatchedAndGoneOnesDropped) {
    StartDocs();
    fs::create_directories(docs + "/made/inner");
    EXPECT_EQ(Changes(), std::vector<std::string>{docs + "/made/"});
    EXPECT_TRUE(watcher.Watched(docs + "/made/inner"));
    dir.Write("docs/made/inner/x.txt", "x");
    EXPECT_EQ(Changes(), std::vector<std::string>{docs + "/made/inner/x.txt"});

    // A tree moved in from outside the Library, and one moved out.
    dir.Write("outside/tree/t.txt", "t");
    fs::rename(dir / "outside/tree", docs + "/tree");
    EXPECT_EQ(Changes(), std::vector<std::string>{docs + "/tree/"});
    EXPECT_TRUE(watcher.Watched(docs + "/tree"));
    fs::rename(docs + "/sub", dir / "outside/sub");
    EXPECT_EQ(Changes(), std::vector<std::string>{docs + "/sub/"});
    EXPECT_FALSE(watcher.Watched(docs + "/sub"));
    EXPECT_FALSE(watcher.Watched(docs + "/sub/deeper"));
    dir.Write("outside/sub/deep.txt", "moved away: none of the Library's business");
    EXPECT_TRUE(Drain().empty());

    fs::remove_all(docs + "/made");
    Drain();
    EXPECT_FALSE(watcher.Watched(docs + "/made"));
    EXPECT_FALSE(watcher.Watched(docs + "/made/inner"));
    EXPECT_EQ(watcher.WatchCount(), 2);  // docs and docs/tree
}

TEST_F(FolderWatcherTest, AFolderWithoutSubFoldersWatchesNoNewOnes) {
    Start({CWatchLibrary{"Flat", {Folder(docs, false, {"*.TXT"})}}});
    EXPECT_EQ(watcher.WatchCount(), 1);
    fs::create_directories(docs + "/made");
    dir.Write("docs/made/x.txt", "x");
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(watcher.Watched(docs + "/made"));
}

TEST_F(FolderWatcherTest, TheRunsOwnFilesAreNeverWatched) {
    fs::create_directories(docs + "/index/Docs");
    watcher.ExcludeFolder(docs + "/index");
    watcher.ExcludeFile(docs + "/logfile.txt");
    StartDocs();
    EXPECT_FALSE(watcher.Watched(docs + "/index"));
    dir.Write("docs/index/Docs/tfindex.txt", "a run's file");
    dir.Write("docs/logfile.txt", "a log line");
    fs::create_directories(docs + "/index/Other");
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(watcher.Watched(docs + "/index/Other"));
}

TEST_F(FolderWatcherTest, QuietTimeAndLongestDelay) {
    watcher.m_Quiet = 10min;
    watcher.m_LongestDelay = 20min;
    StartDocs();
    Clock::time_point before = Clock::now();
    dir.Write("docs/new.txt", "n");
    watcher.Pump();
    Clock::time_point after = Clock::now();
    EXPECT_TRUE(watcher.TakeDue(before + 9min).empty());
    int wait = watcher.MillisecondsToNext(after);
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 10 * 60 * 1000);
    EXPECT_EQ(watcher.TakeDue(after + 10min).size(), 1u);
    EXPECT_EQ(watcher.MillisecondsToNext(after), -1);

    // Under a stream of changes the quiet time never comes; the longest delay does.
    watcher.m_Quiet = 1h;
    before = Clock::now();
    dir.Write("docs/new.txt", "again");
    watcher.Pump();
    EXPECT_TRUE(watcher.TakeDue(before + 19min).empty());
    EXPECT_EQ(watcher.TakeDue(Clock::now() + 20min).size(), 1u);
}

TEST_F(FolderWatcherTest, LostNoticesRewatchAndRescanEveryLibraryWithOneNote) {
    Start({CWatchLibrary{"Docs", {Folder(docs, true, {"*.TXT"})}},
           CWatchLibrary{"Flat", {Folder(dir / "flat", false, {"*.TXT"})}}});
    notes.clear();
    const CInotifyEvent overflow{-1, IN_Q_OVERFLOW, ""};
    // A folder made while notices were lost is watched after the overflow.
    fs::create_directories(docs + "/unseen");
    std::vector<CInotifyEvent> ignored;
    watcher.Kernel().Read(ignored);
    watcher.Handle({overflow, overflow});
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_TRUE(watcher.Watched(docs + "/unseen"));
    std::vector<CWatchRun> runs = watcher.TakeDue(Clock::now() + 1h);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].m_bRescan);
    EXPECT_TRUE(runs[1].m_bRescan);
    // The watches set up anew still report.
    dir.Write("docs/unseen/u.txt", "u");
    EXPECT_EQ(Changes(), std::vector<std::string>{docs + "/unseen/u.txt"});
}

TEST_F(FolderWatcherTest, TheWatchLimitGivesOneNoteAndARescan) {
    watcher.Kernel().SetWatchLimit(2);
    ASSERT_TRUE(watcher.Start({CWatchLibrary{"Docs", {Folder(docs, true, {"*.TXT"})}}}));
    EXPECT_EQ(watcher.WatchCount(), 2);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("max_user_watches"), std::string::npos) << notes[0];
    std::vector<CWatchRun> runs = watcher.TakeDue(Clock::now() + 1h);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].m_bRescan);
    fs::create_directories(docs + "/more");
    Drain();
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(FolderWatcherTest, RunsWaitForAFolderThatIsMissingOrEmpty) {
    const std::string media = dir / "media";
    Start({CWatchLibrary{"Both", {Folder(docs, true, {"*.TXT"}), Folder(media, false, {"*.TXT"})}}});
    ASSERT_EQ(notes.size(), 1u);  // held at the start's rescan
    EXPECT_TRUE(watcher.TakeDue(Clock::now() + 1h).empty());
    // Changes beside it wait too, without another note.
    dir.Write("docs/new.txt", "n");
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(watcher.MillisecondsToNext(Clock::now()), -1);
    EXPECT_EQ(notes.size(), 1u);

    // The medium comes: the mount table changes and the folder is there.
    dir.Write("media/m.txt", "m");
    watcher.MountsChanged();
    std::vector<CWatchRun> runs = watcher.TakeDue(Clock::now() + 1h);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].m_bRescan);
    EXPECT_TRUE(watcher.Watched(media));

    // It goes, leaving its mount point empty.
    fs::remove(media + "/m.txt");
    watcher.MountsChanged();
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(notes.size(), 2u);
}

TEST_F(FolderWatcherTest, AMountTableChangeRescansOnlyALibraryWhoseFoldersChanged) {
    Start({CWatchLibrary{"Docs", {Folder(docs, true, {"*.TXT"})}},
           CWatchLibrary{"Flat", {Folder(dir / "flat", false, {"*.TXT"})}}});
    watcher.MountsChanged();  // someone else's mount
    EXPECT_TRUE(Drain().empty());
    // Another folder in the place of a watched one, as a medium mounted there shows
    // (its notices are not those of the folder the watch was on).
    fs::rename(docs + "/sub", dir / "outside-sub");
    fs::create_directories(docs + "/sub");
    std::vector<CInotifyEvent> lost;
    watcher.Kernel().Read(lost);
    watcher.MountsChanged();
    std::vector<CWatchRun> runs = watcher.TakeDue(Clock::now() + 1h);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].m_strLibrary, "Docs");
    EXPECT_TRUE(runs[0].m_bRescan);
    dir.Write("docs/sub/on-the-medium.txt", "m");
    EXPECT_EQ(Changes(), std::vector<std::string>{docs + "/sub/on-the-medium.txt"});
}

TEST_F(FolderWatcherTest, AWatchedFileWrittenAsideAndRenamedEndsTheLoop) {
    watcher.WatchFile(docs + "/lib.cfg");
    watcher.ExcludeFile(docs + "/lib.cfg");
    StartDocs();
    dir.Write("docs/lib.cfg.tmp", "[Tallowfin Libraries]\n");
    fs::rename(docs + "/lib.cfg.tmp", docs + "/lib.cfg");
    dir.Write("docs/other.txt", "x");
    watcher.Pump();
    int runs = 0;
    EXPECT_EQ(watcher.Run([&](const CWatchRun&) {
        ++runs;
        return WatchRunResult::Done;
    }),
              WatchEnd::FileChanged);
    EXPECT_EQ(runs, 0);
    // The document changed beside it is still pending; the file itself never counts.
    std::vector<CWatchRun> due = watcher.TakeDue(Clock::now() + 1h);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].m_Changed, std::vector<std::string>{docs + "/other.txt"});
}

TEST_F(FolderWatcherTest, TheLoopRunsASettledChangeAndAStopLetsTheRunFinish) {
    watcher.m_Quiet = 20ms;
    ASSERT_TRUE(watcher.Start({CWatchLibrary{"Docs", {Folder(docs, true, {"*.TXT"})}},
                               CWatchLibrary{"Flat", {Folder(dir / "flat", false, {"*.TXT"})}}}));
    std::mutex m;
    std::condition_variable cv;
    std::vector<CWatchRun> runs;
    bool stopInRun = false;
    std::thread loop([&] {
        watcher.Run([&](const CWatchRun& run) {
            std::lock_guard<std::mutex> lock(m);
            runs.push_back(run);
            if (stopInRun) {
                watcher.Stop();  // as SIGTERM's handler does, in the middle of the run
                std::this_thread::sleep_for(10ms);
            }
            cv.notify_all();
            return WatchRunResult::Done;
        });
    });
    auto waitFor = [&](size_t count) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, 30s, [&] { return runs.size() >= count; });
    };
    ASSERT_TRUE(waitFor(2)) << "the start's rescans never ran";
    dir.Write("docs/sub/new.txt", "n");
    bool ran = waitFor(3);
    if (!ran) watcher.Stop();
    EXPECT_TRUE(ran) << "the change never ran";
    if (ran) {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(runs[2].m_Changed, std::vector<std::string>{docs + "/sub/new.txt"});
        stopInRun = true;
    }
    // Two Libraries due at once: the stop in the first run keeps the second from starting.
    dir.Write("docs/a.txt", "a");
    dir.Write("flat/b.txt", "b");
    if (ran) {
        EXPECT_TRUE(waitFor(4)) << "no run after the second change";
    }
    if (runs.size() < 4) watcher.Stop();
    loop.join();
    EXPECT_EQ(runs.size(), ran ? 4u : runs.size());
}

}  // namespace
}  // namespace tallowfin
