// tallowfin-cli watch: keeps Libraries up to date by themselves. It watches their
// folders and, once changes have settled, runs the index command's run of the Library,
// printing what changed and what was indexed; SIGTERM or SIGINT ends it after the run in
// progress.
#include <signal.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "cli/Commands.h"
#include "cli/IndexRun.h"
#include "core/index/FolderWatcher.h"
#include "core/index/IndexFolder.h"
#include "core/index/LibraryUpdate.h"
#include "core/index/RunMarker.h"
#include "core/platform/Directory.h"

namespace tallowfin::cli {

namespace {

struct CWatchOptions {
    std::vector<std::string> m_Names;
    int m_nQuietMs = 2000;
    int m_nLongestDelayMs = 30000;
};

CFolderWatcher* g_pWatcher = nullptr;

void OnStopSignal(int) {
    if (g_pWatcher) g_pWatcher->Stop();
}

constexpr size_t kListedChanges = 20;
constexpr int kRunTries = 10;

// Whether another process is indexing the Library: its run then comes later.
bool IndexRunInProgress(const CTallowfinApp& app, const std::string& name) {
    const CLibrary* lib = app.FindLibrary(name);
    return lib && ReadRunMarker(IndexFolderPath(app, *lib)).m_State == MarkerState::InProgress;
}

bool SameFolders(const std::vector<CLibraryFolder>& a, const std::vector<CLibraryFolder>& b) {
    auto same = [](const CLibraryFolder& x, const CLibraryFolder& y) {
        return x.m_strPath == y.m_strPath && x.m_bSubDirs == y.m_bSubDirs &&
               std::equal(x.m_Extensions.begin(), x.m_Extensions.end(), y.m_Extensions.begin(), y.m_Extensions.end(),
                          [](const CLibraryExtension& p, const CLibraryExtension& q) { return p.m_strPattern == q.m_strPattern; });
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// The Libraries to watch, as the CFG files define them now, and their locks, taken once
// for the life of the command; a Library another watcher holds is noted once. False after
// the message when a named Library is not defined.
bool ChooseLibraries(CCliContext& ctx, const CTallowfinApp& app, const std::vector<std::string>& named,
                     std::map<std::string, CWatchLock>& locks, std::set<std::string>& noted,
                     std::vector<CWatchLibrary>& out) {
    std::vector<std::string> names = named;
    if (names.empty())
        for (const auto& lib : app.m_pLibraries)
            if (lib->m_strIndexUpdate == kUpdateWatched) names.push_back(lib->m_strName);
    out.clear();
    for (const std::string& name : names) {
        const CLibrary* lib = app.FindLibrary(name);
        if (!lib) {
            if (!named.empty()) {
                ctx.Err() << "No Library named \"" << name << "\" is defined in the CFG files.\n";
                return false;
            }
            continue;
        }
        if (!locks.count(name)) {
            CWatchLock lock;
            if (!lock.Take(IndexFolderPath(app, *lib))) {
                if (noted.insert(name).second)
                    ctx.Out() << name << ": watched by another process already" << std::endl;
                continue;
            }
            locks.emplace(name, std::move(lock));
        }
        out.push_back(WatchLibraryOf(app, *lib));
    }
    return true;
}

int RunWatch(CCliContext& ctx, const CWatchOptions& o) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp();
    if (!app) return kExitFailure;
    std::map<std::string, CWatchLock> locks;
    std::set<std::string> noted;
    std::vector<CWatchLibrary> libraries;
    if (!ChooseLibraries(ctx, *app, o.m_Names, locks, noted, libraries)) return kExitFailure;
    std::ostream& out = ctx.Out();
    // Named Libraries that another process watches leave nothing to do; without names the
    // watcher waits for the CFG files to set a Library to be watched.
    if (libraries.empty() && !o.m_Names.empty()) return kExitOk;
    if (libraries.empty()) out << "No Library is set to be watched: waiting for one to be." << std::endl;

    CFolderWatcher watcher([&out](const std::string& note) { out << note << std::endl; });
    watcher.m_Quiet = std::chrono::milliseconds(o.m_nQuietMs);
    watcher.m_LongestDelay = std::chrono::milliseconds(std::max(o.m_nQuietMs, o.m_nLongestDelayMs));
    // The runs' own files: the index folders, the CFG files and the log beside the local
    // one. A change of the CFG files is looked at for changed Library definitions.
    watcher.ExcludeFolder(app->m_strLocalIndexRoot);
    watcher.ExcludeFolder(app->m_strNetworkIndexRoot);
    for (const std::string* cfg : {&app->m_strLocalCFGLocation, &app->m_strNetworkCFGLocation}) {
        watcher.ExcludeFile(*cfg);
        watcher.WatchFile(*cfg);
    }
    if (!app->m_strLocalCFGLocation.empty())
        watcher.ExcludeFile(JoinPath(ParentPath(app->m_strLocalCFGLocation), "logfile.txt"));
    auto started = [&] {
        if (!watcher.Start(libraries)) return false;
        out << "Watching " << watcher.WatchCount() << " folders of";
        for (const CWatchLibrary& l : libraries) out << " " << l.m_strName;
        out << std::endl;
        return true;
    };
    if (!started()) return kExitFailure;

    // Each run is the index command's own, on the Library as the CFG files hold it then.
    std::set<std::string> busyNoted;
    std::map<std::string, int> failures;  // runs failed in a row, per Library
    auto runner = [&](const CWatchRun& run) {
        if (IndexRunInProgress(*app, run.m_strLibrary)) {
            if (busyNoted.insert(run.m_strLibrary).second)
                out << run.m_strLibrary << ": being indexed by another process; indexed again after it" << std::endl;
            return WatchRunResult::Busy;
        }
        busyNoted.erase(run.m_strLibrary);
        out << run.m_strLibrary << ": ";
        if (run.m_bRescan && run.m_Changed.empty()) out << "comparing with its folders";
        else out << run.m_Changed.size() << " changed";
        for (size_t i = 0; i < run.m_Changed.size() && i < kListedChanges; ++i) out << (i ? ", " : ": ") << run.m_Changed[i];
        if (run.m_Changed.size() > kListedChanges) out << ", ...";
        out << std::endl;
        CIndexOptions index;
        index.m_strName = run.m_strLibrary;
        ctx.m_nCancelAnswers = 0;
        const int result = RunIndex(ctx, index);
        out.flush();
        ctx.Err().flush();
        // A search or a run that held the index for a moment makes a run fail, and searches
        // may come one after the other: the run is tried again after the quiet time, noted
        // once, up to kRunTries runs in a row; then it waits for the next change.
        if (result != kExitOk) {
            const int failed = ++failures[run.m_strLibrary];
            if (failed == 1) out << run.m_strLibrary << ": the run failed; it is tried again" << std::endl;
            if (failed < kRunTries) return WatchRunResult::Busy;
            out << run.m_strLibrary << ": the run failed " << failed << " times; it waits for the next change" << std::endl;
        }
        failures.erase(run.m_strLibrary);
        return WatchRunResult::Done;
    };

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    g_pWatcher = &watcher;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    int status = kExitOk;
    while (watcher.Run(runner) == WatchEnd::FileChanged) {
        // Every run saves the definitions too: only a change of what is watched counts.
        std::unique_ptr<CTallowfinApp> fresh = ctx.LoadApp();
        if (!fresh) continue;  // caught half written: its next write comes
        std::vector<CWatchLibrary> now;
        if (!ChooseLibraries(ctx, *fresh, o.m_Names, locks, noted, now)) continue;
        app = std::move(fresh);
        const bool same = std::equal(libraries.begin(), libraries.end(), now.begin(), now.end(),
                                     [](const CWatchLibrary& a, const CWatchLibrary& b) {
                                         return a.m_strName == b.m_strName && SameFolders(a.m_Folders, b.m_Folders);
                                     });
        if (same) continue;
        out << "The Library definitions changed." << std::endl;
        libraries = std::move(now);
        for (auto it = locks.begin(); it != locks.end();) {
            const bool kept = std::any_of(libraries.begin(), libraries.end(),
                                          [&](const CWatchLibrary& l) { return l.m_strName == it->first; });
            it = kept ? std::next(it) : locks.erase(it);
        }
        if (!started()) {
            status = kExitFailure;
            break;
        }
    }
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    g_pWatcher = nullptr;
    out << "Stopped watching." << std::endl;
    return status;
}

}  // namespace

void AddWatchCommand(CLI::App& parser, CCliContext& ctx) {
    static CWatchOptions watch;
    CLI::App* cmd = parser.add_subcommand(
        "watch",
        "Keep Libraries up to date: watch their folders and, once changes have settled, index the\n"
        "changed or added files. Without names, every Library set to be watched, as the CFG files\n"
        "set them while it runs. Ends on SIGTERM or Ctrl-C after the run in progress");
    cmd->add_option("LIBRARY", watch.m_Names, "Library names");
    cmd->add_option("--quiet-time", watch.m_nQuietMs, "Milliseconds without changes before a run (default 2000)")
        ->check(CLI::Range(0, 3600000));
    cmd->add_option("--longest-delay", watch.m_nLongestDelayMs,
                    "Milliseconds a change waits at most under a stream of changes (default 30000)")
        ->check(CLI::Range(0, 3600000));
    cmd->callback([&ctx] { ctx.m_Action = [&ctx] { return RunWatch(ctx, watch); }; });
}

}  // namespace tallowfin::cli
