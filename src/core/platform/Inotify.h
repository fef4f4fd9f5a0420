// The kernel's notices of folder changes (inotify), a wake-up that a signal handler can
// give a waiting loop, the notice of the mount table changing (a medium coming or
// going), and the wait on all three. Nothing here polls: a waiting loop sleeps in the
// kernel until one of them has something to say or its time is up.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tallowfin {

// One notice of a watched folder.
struct CInotifyEvent {
    int m_nWatch = -1;       // the watch it belongs to; -1 for a queue overflow
    uint32_t m_nMask = 0;    // the IN_* bits
    std::string m_strName;   // the entry of the folder it concerns; empty for the folder itself
};

class CInotify {
public:
    CInotify() = default;
    ~CInotify();
    CInotify(const CInotify&) = delete;
    CInotify& operator=(const CInotify&) = delete;

    // False (errno set) when the kernel gives no instance (the user's instance limit).
    bool Open();
    int Fd() const { return m_fd; }

    // Watches one folder for entries created, written, changed in their attributes,
    // moved in or out and deleted, and for the folder itself going (deleted, moved,
    // its file system unmounted). Links are not followed and only folders are watched.
    // The watch number, or -errno: -ENOSPC when the user's watch limit
    // (fs.inotify.max_user_watches) is reached, -ENOENT/-ENOTDIR when it is no folder.
    // The same folder added twice gives the same number.
    int Add(const std::string& folder);
    // Stops a watch; the kernel then queues IN_IGNORED for it.
    void Remove(int watch);
    // Appends what is queued, without blocking. False on a read error other than
    // "nothing queued".
    bool Read(std::vector<CInotifyEvent>& out);

    // For tests: Add fails with -ENOSPC while this many watches are held, as the
    // user's watch limit would make it (-1: only the kernel's limit).
    void SetWatchLimit(int watches) { m_nLimit = watches; }

private:
    int m_fd = -1;
    int m_nLimit = -1;
    std::unordered_set<int> m_Held;
};

// A flag another thread or a signal handler raises to end a wait.
class CWakeup {
public:
    CWakeup();
    ~CWakeup();
    CWakeup(const CWakeup&) = delete;
    CWakeup& operator=(const CWakeup&) = delete;

    int Fd() const { return m_fd; }
    // Async-signal-safe.
    void Signal();
    bool Signalled() const;

private:
    int m_fd = -1;
};

// The process's mount table, which the kernel marks when a file system is mounted or
// unmounted.
class CMountTable {
public:
    CMountTable();
    ~CMountTable();
    CMountTable(const CMountTable&) = delete;
    CMountTable& operator=(const CMountTable&) = delete;
    int Fd() const { return m_fd; }  // -1 when the table cannot be opened

private:
    int m_fd = -1;
};

// What a wait found.
struct CWaitResult {
    bool m_bWakeup = false;
    bool m_bNotices = false;
    bool m_bMounts = false;
};
// Sleeps until the wake-up is signalled, notices are queued, the mount table changed,
// or timeoutMs passed (-1: no limit). A descriptor of -1 is left out.
CWaitResult WaitForChanges(int wakeupFd, int inotifyFd, int mountsFd, int timeoutMs);

}  // namespace tallowfin
