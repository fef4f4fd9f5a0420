// The watcher that keeps Libraries current by themselves: kernel watches on every folder
// of each Library, the changes of its documents collected, and one run per Library once
// they have settled. What a run does is the caller's (the index command's incremental
// run); the watcher decides when, and for which Library.
//
// The rules:
//  - Watched: each folder of the Library and, when it includes sub-folders, every
//    sub-folder an index run enumerates (no links, no names beginning with "."), new ones
//    as they appear; a folder that goes is dropped. Nothing at or below an excluded folder
//    (the index roots) is watched, and the excluded files (the CFG files, the log file)
//    never count, so the runs' own writes start no run.
//  - A change counts when an entry of a watched folder is created, written, changed in
//    its attributes, moved in or out, or deleted, and its name is one the Library
//    folder's extension patterns take (as an index run takes it: "*" + the extension
//    from the last dot upper-cased, "*." for a name without a dot; names beginning with
//    "." never), or the entry is a sub-folder of a folder that includes them.
//  - A Library's run is due when no change came for the quiet time (2 s), or when its
//    oldest pending change is the longest delay (30 s) old, so a stream of changes still
//    gets a run every 30 s.
//  - Every Library gets a rescan (a run without known changes) at the start: changes made
//    while nobody watched are found by it.
//  - A run is held while a folder of the Library, as the CFG file defines it, is missing
//    or empty: a medium not inserted would otherwise have its documents voided. One note
//    when a run is first held; when the mount table changes (a medium came or went) every
//    folder is watched anew and a Library whose folders changed their presence, or any of
//    whose watched folders changed its file system (a medium mounted on or below one),
//    gets a rescan.
//  - A queue overflow (notices lost): one note, every folder watched anew, every Library
//    rescanned. The user's watch limit: one note for the watcher's life, the Library
//    rescanned; its unwatched folders are still compared by every run of the Library.
//  - A run the runner finds busy (another process holds the Library's index) is tried
//    again after the quiet time, with the changes that came meanwhile.
//  - Stop (from a signal handler too) lets a run in progress finish and starts no other.
//  - A file given to WatchFile (the CFG files) that is written or renamed into place ends
//    Run with FileChanged, so the caller can look at the Library definitions again; it
//    never starts a run.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app/Library.h"
#include "core/platform/Inotify.h"

namespace tallowfin {

class CTallowfinApp;

// A Library as the watcher sees it.
struct CWatchLibrary {
    std::string m_strName;
    std::vector<CLibraryFolder> m_Folders;  // as the CFG file defines them, present or not
};

// The Library with the folders its CFG file defines: also those that loading left out
// because they are not there (a medium not inserted). The loaded folders when the CFG
// file cannot be read.
CWatchLibrary WatchLibraryOf(const CTallowfinApp& app, const CLibrary& library);

// Whether an index run of the folder takes a document of this name.
bool FolderTakesName(const CLibraryFolder& folder, const std::string& name);

// One run the watcher asks for.
struct CWatchRun {
    std::string m_strLibrary;
    std::vector<std::string> m_Changed;  // documents and folders ("/" at the end) seen to change, sorted
    bool m_bRescan = false;              // notices were lost or never had: only a comparison tells
};

enum class WatchRunResult { Done, Busy };
enum class WatchEnd { Stopped, FileChanged };

class CFolderWatcher {
public:
    using Clock = std::chrono::steady_clock;
    using Runner = std::function<WatchRunResult(const CWatchRun&)>;
    using Notes = std::function<void(const std::string&)>;

    explicit CFolderWatcher(Notes notes);
    CFolderWatcher(const CFolderWatcher&) = delete;
    CFolderWatcher& operator=(const CFolderWatcher&) = delete;

    std::chrono::milliseconds m_Quiet{2000};
    std::chrono::milliseconds m_LongestDelay{30000};

    void ExcludeFolder(const std::string& path);
    void ExcludeFile(const std::string& path);
    // A file whose change ends Run (its folder is watched, the file need not exist yet).
    void WatchFile(const std::string& path);
    // Opens the kernel's notices and watches the Libraries' folders (again, when called
    // once more with other Libraries); each Library gets a rescan. False after a note
    // when the kernel gives no notices.
    bool Start(std::vector<CWatchLibrary> libraries);
    // Until Stop or a watched file's change: sleeps until a notice, a change of the
    // mount table or the next due run, and calls the runner for each Library that is
    // due, one at a time. Pending changes stay for the next Run.
    WatchEnd Run(const Runner& runner);
    // Async-signal-safe.
    void Stop();
    bool Stopping() const { return m_bStop.load(); }

    // The steps Run is made of.
    // Reads and handles the notices the kernel has queued.
    void Pump();
    void Handle(const std::vector<CInotifyEvent>& events);
    void MountsChanged();
    // The runs due at `now`; their pending changes are taken.
    std::vector<CWatchRun> TakeDue(Clock::time_point now);
    // Milliseconds until the next run is due (-1: none pending).
    int MillisecondsToNext(Clock::time_point now) const;
    // A run that found the Library busy is pending again, due after the quiet time.
    void TryLater(const CWatchRun& run, Clock::time_point now);

    int WatchCount() const { return static_cast<int>(m_Watches.size()); }
    bool Watched(const std::string& folder) const { return m_ByPath.count(folder) > 0; }
    CInotify& Kernel() { return m_Kernel; }

private:
    struct COwner {
        int m_nLibrary;
        int m_nFolder;  // in the Library's folder list
        bool operator==(const COwner&) const = default;
    };
    struct CWatch {
        std::string m_strPath;
        std::vector<COwner> m_Owners;
    };
    struct CPending {
        bool m_bActive = false;
        bool m_bRescan = false;
        bool m_bHeld = false;        // the last look found a folder missing; waits for a change
        bool m_bHeldNoted = false;
        std::set<std::string> m_Changed;
        Clock::time_point m_First, m_Last, m_NotBefore;
    };

    bool Excluded(const std::string& path) const;
    void AddTree(const std::string& path, COwner owner);
    void RemoveTree(const std::string& path);
    void WatchAll();
    void Touch(int library, const std::string& path);
    void Rescan(int library);
    bool FoldersPresent(int library) const;
    std::string RootSignature(int library) const;

    Notes m_Notes;
    CInotify m_Kernel;
    CWakeup m_Wakeup;
    CMountTable m_Mounts;
    std::atomic<bool> m_bStop{false};
    std::vector<CWatchLibrary> m_Libraries;
    std::vector<CPending> m_Pending;
    std::vector<std::string> m_Signatures;
    std::vector<std::string> m_ExcludedFolders;
    std::set<std::string> m_ExcludedFiles;
    std::unordered_map<int, CWatch> m_Watches;
    std::map<std::string, int> m_ByPath;
    std::vector<std::string> m_WatchedFiles;
    std::unordered_map<int, std::vector<std::string>> m_FileWatches;  // folder watch -> file names
    bool m_bFileChanged = false;
    bool m_bLimitNoted = false;
};

}  // namespace tallowfin
