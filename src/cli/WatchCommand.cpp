// tallowfin-cli watch: keeps Libraries up to date by themselves. It watches their
// folders and, once changes have settled, runs the index command's run of the Library,
// printing what changed and what was indexed; SIGTERM or SIGINT ends it after the run in
// progress.
#include <signal.h>

#include <ostream>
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

int RunWatch(CCliContext& ctx, const CWatchOptions& o) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp();
    if (!app) return kExitFailure;
    std::vector<std::string> names = o.m_Names;
    if (names.empty()) {
        for (const auto& lib : app->m_pLibraries)
            if (lib->m_strIndexUpdate == kUpdateWatched) names.push_back(lib->m_strName);
        if (names.empty()) {
            ctx.Out() << "No Library is set to be watched: nothing to watch.\n";
            return kExitOk;
        }
    }
    std::vector<CWatchLibrary> libraries;
    std::vector<CWatchLock> locks;
    for (const std::string& name : names) {
        const CLibrary* lib = app->FindLibrary(name);
        if (!lib) {
            ctx.Err() << "No Library named \"" << name << "\" is defined in the CFG files.\n";
            return kExitFailure;
        }
        CWatchLock lock;
        if (!lock.Take(IndexFolderPath(*app, *lib))) {
            ctx.Out() << name << ": watched by another process already\n";
            continue;
        }
        locks.push_back(std::move(lock));
        libraries.push_back(WatchLibraryOf(*app, *lib));
    }
    if (libraries.empty()) return kExitOk;

    std::ostream& out = ctx.Out();
    CFolderWatcher watcher([&out](const std::string& note) { out << note << std::endl; });
    watcher.m_Quiet = std::chrono::milliseconds(o.m_nQuietMs);
    watcher.m_LongestDelay = std::chrono::milliseconds(std::max(o.m_nQuietMs, o.m_nLongestDelayMs));
    // The runs' own files: the index folders, the CFG files and the log beside the local one.
    watcher.ExcludeFolder(app->m_strLocalIndexRoot);
    watcher.ExcludeFolder(app->m_strNetworkIndexRoot);
    watcher.ExcludeFile(app->m_strLocalCFGLocation);
    watcher.ExcludeFile(app->m_strNetworkCFGLocation);
    if (!app->m_strLocalCFGLocation.empty())
        watcher.ExcludeFile(JoinPath(ParentPath(app->m_strLocalCFGLocation), "logfile.txt"));
    if (!watcher.Start(libraries)) return kExitFailure;
    out << "Watching " << watcher.WatchCount() << " folders of";
    for (const CWatchLibrary& l : libraries) out << " " << l.m_strName;
    out << std::endl;

    // Each run is the index command's own, on the Library as the CFG files hold it now.
    std::unique_ptr<CTallowfinApp> probe = std::move(app);
    auto runner = [&](const CWatchRun& run) {
        if (const CLibrary* lib = probe->FindLibrary(run.m_strLibrary);
            lib && ReadRunMarker(IndexFolderPath(*probe, *lib)).m_State == MarkerState::InProgress) {
            out << run.m_strLibrary << ": being indexed by another process; tried again later" << std::endl;
            return WatchRunResult::Busy;
        }
        out << run.m_strLibrary << ": ";
        if (run.m_bRescan && run.m_Changed.empty()) out << "comparing with its folders";
        else out << run.m_Changed.size() << " changed";
        for (size_t i = 0; i < run.m_Changed.size() && i < kListedChanges; ++i) out << (i ? ", " : ": ") << run.m_Changed[i];
        if (run.m_Changed.size() > kListedChanges) out << ", ...";
        out << std::endl;
        CIndexOptions index;
        index.m_strName = run.m_strLibrary;
        ctx.m_nCancelAnswers = 0;
        RunIndex(ctx, index);
        out.flush();
        ctx.Err().flush();
        return WatchRunResult::Done;
    };

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    g_pWatcher = &watcher;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    watcher.Run(runner);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    g_pWatcher = nullptr;
    out << "Stopped watching." << std::endl;
    return kExitOk;
}

}  // namespace

void AddWatchCommand(CLI::App& parser, CCliContext& ctx) {
    static CWatchOptions watch;
    CLI::App* cmd = parser.add_subcommand(
        "watch",
        "Keep Libraries up to date: watch their folders and, once changes have settled, index the\n"
        "changed or added files. Without names, every Library set to be watched. Ends on SIGTERM\n"
        "or Ctrl-C after the run in progress");
    cmd->add_option("LIBRARY", watch.m_Names, "Library names");
    cmd->add_option("--quiet-time", watch.m_nQuietMs, "Milliseconds without changes before a run (default 2000)")
        ->check(CLI::Range(0, 3600000));
    cmd->add_option("--longest-delay", watch.m_nLongestDelayMs,
                    "Milliseconds a change waits at most under a stream of changes (default 30000)")
        ->check(CLI::Range(0, 3600000));
    cmd->callback([&ctx] { ctx.m_Action = [&ctx] { return RunWatch(ctx, watch); }; });
}

}  // namespace tallowfin::cli
