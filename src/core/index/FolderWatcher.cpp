// The folder watcher: its watches, the pending changes of each Library and the loop that
// turns them into runs.
#include "core/index/FolderWatcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/app/ConfigFile.h"
#include "core/app/TallowfinApp.h"
#include "core/platform/CharClass.h"
#include "core/platform/Directory.h"
#include "core/platform/Format.h"
#include "core/platform/ProfileFile.h"

namespace tallowfin {

namespace {

// An empty name counts as hidden too, so name[0] is never read from an empty string.
bool Hidden(const std::string& name) {
    return name.empty() || name[0] == '.';
}

// The character after the folder's length must be a slash: with folder "/a/b", "/a/b/c" is below
// it and "/a/bc" is not. The root is answered first, because its own slash is the whole prefix and
// "/x" has no second one at that place.
bool AtOrBelow(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

}  // namespace

// Builds the one pattern the name can match and looks for exactly that string. "notes.tar.gz"
// gives "*.GZ", "readme" gives "*.", and so does "readme.", whose last dot has nothing after it. A
// pattern stored in lower case or with other wildcards would not match.
bool FolderTakesName(const CLibraryFolder& folder, const std::string& name) {
    if (Hidden(name)) return false;
    size_t dot = name.rfind('.');
    std::string pattern = "*" + (dot == std::string::npos ? std::string(".") : name.substr(dot));
    for (size_t i = 1; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>(charclass::ToUpper(static_cast<unsigned char>(pattern[i])));
    for (const CLibraryExtension& x : folder.m_Extensions)
        if (x.m_strPattern == pattern) return true;
    return false;
}

// The result starts with the loaded folders and is replaced only after the whole definition has
// been read, so each early return hands back the loaded list and never a half-read one.
CWatchLibrary WatchLibraryOf(const CTallowfinApp& app, const CLibrary& library) {
    CWatchLibrary w{library.m_strName, library.m_Folders};
    CProfileFile cfg(library.IsNetwork() ? app.m_strNetworkCFGLocation : app.m_strLocalCFGLocation);
    if (!cfg.Load()) return w;
    const std::string& name = library.m_strName;
    std::vector<CLibraryFolder> defined;
    const int folders = cfg.GetInt(name, "Folders", 0);
    for (int j = 1; j <= folders; ++j) {
        const std::string value = cfg.GetString(name, "Folder" + std::to_string(j), "");
        const size_t bar = value.find('|');
        // One folder entry without a bar gives up the whole definition, including the folders
        // already read.
        if (bar == std::string::npos) return w;
        CLibraryFolder folder;
        folder.m_strPath = value.substr(bar + 1);
        // The entire "Folder<n>" value, with the part before the bar, is also the name of the
        // section that describes the folder.
        const std::string subDirs = cfg.GetString(value, "SubDirs", "N");
        folder.m_bSubDirs = !subDirs.empty() && (subDirs[0] == 'Y' || subDirs[0] == 'y');
        const int extensions = cfg.GetInt(value, "Extensions", 0);
        for (int m = 1; m <= extensions; ++m) {
            const std::string ext = cfg.GetString(value, "Extension" + std::to_string(m), "");
            const size_t last = ext.rfind('|');
            if (last != std::string::npos) folder.m_Extensions.push_back(CLibraryExtension{ext.substr(last + 1)});
        }
        defined.push_back(std::move(folder));
    }
    if (!defined.empty()) w.m_Folders = std::move(defined);
    return w;
}

CFolderWatcher::CFolderWatcher(Notes notes) : m_Notes(std::move(notes)) {}

// The trailing slash must go, since AtOrBelow looks for a slash right after the folder's name:
// kept as "/idx/", the folder would not cover "/idx/a".
void CFolderWatcher::ExcludeFolder(const std::string& path) {
    if (!path.empty()) m_ExcludedFolders.push_back(TrimTrailingSlash(path));
}

void CFolderWatcher::ExcludeFile(const std::string& path) {
    if (!path.empty()) m_ExcludedFiles.insert(path);
}

// Only noted here; the watch itself is set by the next WatchAll, so files are to be given before
// Start.
void CFolderWatcher::WatchFile(const std::string& path) {
    if (!path.empty()) m_WatchedFiles.push_back(path);
}

// The pending and signature lists run parallel to m_Libraries and are sized before WatchAll,
// because AddTree may already call Rescan when the watch limit is reached. The signatures come
// after WatchAll, as they are made from the folders watched. Pending changes of an earlier Start
// are discarded; the rescan of each Library stands in for them.
bool CFolderWatcher::Start(std::vector<CWatchLibrary> libraries) {
    if (!m_Kernel.Open()) {
        m_Notes("The kernel gives no folder change notices (inotify): nothing can be watched.");
        return false;
    }
    m_Libraries = std::move(libraries);
    m_Pending.assign(m_Libraries.size(), CPending{});
    m_Signatures.assign(m_Libraries.size(), std::string());
    WatchAll();
    for (size_t i = 0; i < m_Libraries.size(); ++i) {
        m_Signatures[i] = RootSignature(static_cast<int>(i));
        Rescan(static_cast<int>(i));
    }
    return true;
}

bool CFolderWatcher::Excluded(const std::string& path) const {
    return std::any_of(m_ExcludedFolders.begin(), m_ExcludedFolders.end(),
                       [&](const std::string& x) { return AtOrBelow(path, x); });
}

// Watches the folder for one owner and goes down into its sub-folders if that owner includes them.
// An excluded folder ends the descent, so nothing below it is reached through it.
void CFolderWatcher::AddTree(const std::string& path, COwner owner) {
    if (Excluded(path)) return;
    // The watch is set before the sub-folders are listed. One created in between is then either in
    // the list or announced by a notice, and if both, the owner check below keeps it from being
    // entered twice.
    const int wd = m_Kernel.Add(path);
    if (wd == -ENOSPC) {
        if (!m_bLimitNoted)
            m_Notes(Format("The limit of folder watches (fs.inotify.max_user_watches) is reached at %s: folders of "
                           "the Library %s that are not watched are compared by each of its runs; raise the limit, "
                           "or index the Library on a schedule.",
                           path.c_str(), m_Libraries[static_cast<size_t>(owner.m_nLibrary)].m_strName.c_str()));
        m_bLimitNoted = true;
        Rescan(owner.m_nLibrary);
        return;
    }
    if (wd < 0) return;  // gone meanwhile, or no folder
    // inotify gives the same number for a folder already watched, so Libraries that share a folder
    // share one entry here, each with its own owner.
    CWatch& watch = m_Watches[wd];
    watch.m_strPath = path;
    if (std::find(watch.m_Owners.begin(), watch.m_Owners.end(), owner) == watch.m_Owners.end())
        watch.m_Owners.push_back(owner);
    m_ByPath[path] = wd;
    const CLibraryFolder& folder =
        m_Libraries[static_cast<size_t>(owner.m_nLibrary)].m_Folders[static_cast<size_t>(owner.m_nFolder)];
    if (!folder.m_bSubDirs) return;
    std::vector<std::string> names;
    if (!ListSubfolders(path, names)) return;
    for (const std::string& name : names)
        if (!Hidden(name)) AddTree(JoinPath(path, name), owner);
}

// Forgets the folder and everything watched below it, for all owners at once. It works on the
// recorded paths alone, so it also serves when the folder is already gone from the disk.
void CFolderWatcher::RemoveTree(const std::string& path) {
    auto drop = [this](std::map<std::string, int>::iterator it) {
        m_Kernel.Remove(it->second);
        m_Watches.erase(it->second);
        return m_ByPath.erase(it);
    };
    // The folder itself is looked up separately because it need not stand next to its children in
    // the sorted map: "/a-b" sorts between "/a" and "/a/x", as "-" comes before "/".
    auto self = m_ByPath.find(path);
    if (self != m_ByPath.end()) drop(self);
    // Below it: the paths that begin with path + "/", one run of the sorted map.
    const std::string below = path == "/" ? path : path + "/";
    for (auto it = m_ByPath.lower_bound(below); it != m_ByPath.end() && it->first.compare(0, below.size(), below) == 0;)
        it = drop(it);
}

// Starts from nothing, so watches whose folders vanished or were covered by a mount do not linger.
// Owners hold positions in m_Libraries, which is why this has to follow any replacement of that
// list.
void CFolderWatcher::WatchAll() {
    for (const auto& [wd, watch] : m_Watches) m_Kernel.Remove(wd);
    for (const auto& [wd, names] : m_FileWatches) m_Kernel.Remove(wd);
    m_Watches.clear();
    m_ByPath.clear();
    m_FileWatches.clear();
    for (const std::string& file : m_WatchedFiles) {
        // The parent folder is watched and the name compared later, so a file that is replaced by
        // a rename, or does not exist yet, is still noticed.
        const int wd = m_Kernel.Add(ParentPath(file));
        if (wd >= 0) m_FileWatches[wd].push_back(BaseName(file));
    }
    for (size_t l = 0; l < m_Libraries.size(); ++l)
        for (size_t f = 0; f < m_Libraries[l].m_Folders.size(); ++f)
            AddTree(m_Libraries[l].m_Folders[f].m_strPath, COwner{static_cast<int>(l), static_cast<int>(f)});
}

// Records a change: the first time stays put until the run is taken, the last one moves with every
// call, and TakeDue weighs both. Clearing m_bHeld makes TakeDue look at the folders again, while
// m_bHeldNoted stays so that the note is not repeated. An empty path moves the times without
// naming a change.
void CFolderWatcher::Touch(int library, const std::string& path) {
    CPending& p = m_Pending[static_cast<size_t>(library)];
    const Clock::time_point now = Clock::now();
    if (!p.m_bActive) {
        p.m_bActive = true;
        p.m_First = now;
    }
    p.m_Last = now;
    p.m_bHeld = false;
    if (!path.empty()) p.m_Changed.insert(path);
}

void CFolderWatcher::Rescan(int library) {
    Touch(library, "");
    m_Pending[static_cast<size_t>(library)].m_bRescan = true;
}

void CFolderWatcher::Pump() {
    std::vector<CInotifyEvent> events;
    m_Kernel.Read(events);
    Handle(events);
}

// Sorts each notice by its watch number. Notices still queued for a watch dropped meanwhile find
// no entry and fall through without effect.
void CFolderWatcher::Handle(const std::vector<CInotifyEvent>& events) {
    bool overflowNoted = false;
    for (const CInotifyEvent& e : events) {
        if (e.m_nMask & IN_Q_OVERFLOW) {
            if (!overflowNoted)
                m_Notes("Folder change notices were lost (the kernel's queue overflowed): every folder is watched "
                        "anew and every Library compared with its folders.");
            overflowNoted = true;
            // The folders get new watches here, so what is left of the batch for the old ones is
            // ignored; the rescans cover it.
            WatchAll();
            for (size_t i = 0; i < m_Libraries.size(); ++i) Rescan(static_cast<int>(i));
            continue;
        }
        // No continue after this block: the folder of a watched file may be a Library folder as
        // well, under the same watch number, and the notice then counts for both.
        if (auto files = m_FileWatches.find(e.m_nWatch); files != m_FileWatches.end()) {
            if ((e.m_nMask & (IN_CLOSE_WRITE | IN_MOVED_TO)) &&
                std::find(files->second.begin(), files->second.end(), e.m_strName) != files->second.end())
                m_bFileChanged = true;
            if (e.m_nMask & IN_IGNORED) m_FileWatches.erase(files);
        }
        auto it = m_Watches.find(e.m_nWatch);
        if (it == m_Watches.end()) continue;
        const CWatch watch = it->second;  // the handling below may change the map
        // The kernel sends IN_IGNORED after an unmount, and the branch below does the cleaning up.
        if (e.m_nMask & IN_UNMOUNT) {
            m_Notes(Format("The file system of %s was unmounted.", watch.m_strPath.c_str()));
            continue;
        }
        if (e.m_nMask & IN_IGNORED) {
            // The kernel ended the watch: the folder is gone or its file system went.
            m_Watches.erase(it);
            auto byPath = m_ByPath.find(watch.m_strPath);
            // The path may have been watched again under a newer number; that entry must stay.
            if (byPath != m_ByPath.end() && byPath->second == e.m_nWatch) m_ByPath.erase(byPath);
            for (const COwner& o : watch.m_Owners) Touch(o.m_nLibrary, watch.m_strPath + "/");
            continue;
        }
        if (e.m_strName.empty()) {
            // A Library folder itself deleted or moved away; the runs wait for it.
            if (e.m_nMask & IN_MOVE_SELF) {
                bool root = false;
                for (const COwner& o : watch.m_Owners) {
                    root = root || m_Libraries[static_cast<size_t>(o.m_nLibrary)]
                                           .m_Folders[static_cast<size_t>(o.m_nFolder)]
                                           .m_strPath == watch.m_strPath;
                    Touch(o.m_nLibrary, watch.m_strPath + "/");
                }
                // A watch follows the folder, not its path, so after a move it would report
                // changes under a name that no longer holds. Moved sub-folders are dealt with by
                // the notice of their parent.
                if (root) RemoveTree(watch.m_strPath);
            }
            continue;
        }
        if (Hidden(e.m_strName)) continue;
        const std::string child = JoinPath(watch.m_strPath, e.m_strName);
        if (e.m_nMask & IN_ISDIR) {
            // Written or changed attributes of a sub-folder do not count; only its coming and
            // going does.
            if (!(e.m_nMask & (IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM))) continue;
            // Dropped before the owners are gone through, so a folder moved back in under the same
            // name is watched from scratch.
            if (e.m_nMask & (IN_DELETE | IN_MOVED_FROM)) RemoveTree(child);
            for (const COwner& o : watch.m_Owners) {
                const CLibraryFolder& folder =
                    m_Libraries[static_cast<size_t>(o.m_nLibrary)].m_Folders[static_cast<size_t>(o.m_nFolder)];
                if (!folder.m_bSubDirs || Excluded(child)) continue;
                if (e.m_nMask & (IN_CREATE | IN_MOVED_TO)) AddTree(child, o);
                Touch(o.m_nLibrary, child + "/");
            }
            continue;
        }
        if (m_ExcludedFiles.count(child)) continue;
        for (const COwner& o : watch.m_Owners) {
            const CLibraryFolder& folder =
                m_Libraries[static_cast<size_t>(o.m_nLibrary)].m_Folders[static_cast<size_t>(o.m_nFolder)];
            if (FolderTakesName(folder, e.m_strName)) Touch(o.m_nLibrary, child);
        }
    }
}

// Each folder gives "device:inode" or "-", and then "+" or "-" for having entries, as in
// "2049:131+;". The text is only ever compared with an earlier one; m_ByPath is sorted, so the
// same state gives the same text.
std::string CFolderWatcher::RootSignature(int library) const {
    // The Library's folders, whether each holds anything, and the file system of every
    // folder watched for it: a medium mounted on or below one changes it.
    std::string s;
    auto device = [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
                   ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)
                   : std::string("-");
    };
    for (const CLibraryFolder& f : m_Libraries[static_cast<size_t>(library)].m_Folders)
        s += device(f.m_strPath) + (FolderHasEntries(f.m_strPath) ? "+;" : "-;");
    for (const auto& [path, wd] : m_ByPath) {
        auto watch = m_Watches.find(wd);
        if (watch == m_Watches.end()) continue;
        for (const COwner& o : watch->second.m_Owners)
            if (o.m_nLibrary == library) {
                s += path + "=" + device(path) + ";";
                break;
            }
    }
    return s;
}

// Sub-folders watched or dropped since the last signature change it too, and bring a rescan as
// well.
void CFolderWatcher::MountsChanged() {
    // A file system mounted on a watched folder hides what the watch sees: every folder
    // is watched anew.
    WatchAll();
    for (size_t i = 0; i < m_Libraries.size(); ++i) {
        std::string now = RootSignature(static_cast<int>(i));
        if (now != m_Signatures[i]) {
            m_Signatures[i] = now;
            Rescan(static_cast<int>(i));
        }
        // Even with an unchanged signature a held Library is looked at again by the next TakeDue.
        m_Pending[i].m_bHeld = false;
    }
}

bool CFolderWatcher::FoldersPresent(int library) const {
    for (const CLibraryFolder& f : m_Libraries[static_cast<size_t>(library)].m_Folders)
        if (!IsDirectory(f.m_strPath) || !FolderHasEntries(f.m_strPath)) return false;
    return true;
}

// With the default times, a change every second keeps the last one younger than 2 s, and the run
// falls due when the first is 30 s old. A Library with a folder missing keeps its changes and is
// marked held instead of being returned.
std::vector<CWatchRun> CFolderWatcher::TakeDue(Clock::time_point now) {
    std::vector<CWatchRun> due;
    for (size_t i = 0; i < m_Pending.size(); ++i) {
        CPending& p = m_Pending[i];
        if (!p.m_bActive || p.m_bHeld || now < p.m_NotBefore) continue;
        if (now - p.m_Last < m_Quiet && now - p.m_First < m_LongestDelay) continue;
        const std::string& name = m_Libraries[i].m_strName;
        if (!FoldersPresent(static_cast<int>(i))) {
            if (!p.m_bHeldNoted)
                m_Notes(Format("A folder of the Library %s is missing or empty (a medium not inserted?): the Library "
                               "is brought up to date when it is back.",
                               name.c_str()));
            p.m_bHeldNoted = true;
            p.m_bHeld = true;
            continue;
        }
        CWatchRun run;
        run.m_strLibrary = name;
        run.m_Changed.assign(p.m_Changed.begin(), p.m_Changed.end());
        run.m_bRescan = p.m_bRescan;
        // Clears the note flag and m_NotBefore along with the changes; from here on only the
        // returned run holds them, and TryLater has to put them back if it could not be done.
        p = CPending{};
        due.push_back(std::move(run));
    }
    return due;
}

// Mirrors the conditions of TakeDue: first change at 0 s and last at 29.5 s give the earlier of 30
// s and 31.5 s. Held Libraries are left out, since their times have passed and would give 0 over
// and over, so that Run would never sleep.
int CFolderWatcher::MillisecondsToNext(Clock::time_point now) const {
    Clock::time_point next = Clock::time_point::max();
    for (const CPending& p : m_Pending) {
        if (!p.m_bActive || p.m_bHeld) continue;
        Clock::time_point at = std::max(p.m_NotBefore, std::min(p.m_Last + m_Quiet, p.m_First + m_LongestDelay));
        next = std::min(next, at);
    }
    if (next == Clock::time_point::max()) return -1;
    if (next <= now) return 0;
    // Rounded up, so the wake-up never comes before the run is due.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

// Puts the run's changes back through Touch, which starts the longest delay anew. m_NotBefore
// keeps the Library waiting for the quiet time whatever else arrives. A Library no longer in the
// list is passed over.
void CFolderWatcher::TryLater(const CWatchRun& run, Clock::time_point now) {
    for (size_t i = 0; i < m_Libraries.size(); ++i) {
        if (m_Libraries[i].m_strName != run.m_strLibrary) continue;
        for (const std::string& path : run.m_Changed) Touch(static_cast<int>(i), path);
        if (run.m_bRescan || run.m_Changed.empty()) Rescan(static_cast<int>(i));
        m_Pending[i].m_NotBefore = now + m_Quiet;
        return;
    }
}

// Everything happens on the calling thread, so notices that arrive during a run wait in the kernel
// until the next Pump.
WatchEnd CFolderWatcher::Run(const Runner& runner) {
    while (!m_bStop.load()) {
        if (m_bFileChanged) {
            m_bFileChanged = false;
            return WatchEnd::FileChanged;
        }
        for (const CWatchRun& run : TakeDue(Clock::now())) {
            // A stop between two runs abandons the remaining ones of this batch.
            if (m_bStop.load()) break;
            if (runner(run) == WatchRunResult::Busy) TryLater(run, Clock::now());
        }
        if (m_bStop.load()) break;
        CWaitResult w = WaitForChanges(m_Wakeup.Fd(), m_Kernel.Fd(), m_Mounts.Fd(), MillisecondsToNext(Clock::now()));
        if (w.m_bNotices) Pump();
        if (w.m_bMounts) MountsChanged();
    }
    return WatchEnd::Stopped;
}

// The flag is set before the signal, so the loop finds it set when it wakes. It is not cleared
// again: a later Run returns at once.
void CFolderWatcher::Stop() {
    m_bStop.store(true);
    m_Wakeup.Signal();
}

}  // namespace tallowfin
