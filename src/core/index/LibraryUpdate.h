// How a Library is kept up to date: when its index was last brought up to date, and the
// lock that lets one watcher at a time watch it (the user service, a `watch` typed in a
// terminal, the desktop program), so that two never race to index the same changes.
//
// The watch lock of a Library is the file "watch-" + 16 lower-case hex digits of the
// 64-bit FNV-1a hash of its index folder's path + ".lock", in $XDG_RUNTIME_DIR/tallowfin
// (else ~/.cache/Tallowfin), folder 0700, file 0600, never through a link. A watcher
// holds an exclusive flock on it while it watches; the file itself holds nothing.
#pragma once

#include <string>

#include "core/platform/Time.h"

namespace tallowfin {

class CTallowfinApp;
class CLibrary;

// The last write of the control file of a finished index: the end of the last run that
// brought the Library up to date, also while a run writes aside beside it. 0 when the
// Library has no control file, or a run is putting its files in place or was cut short
// while it did (the set is not the one the control file's time tells of).
FileTime LastBroughtUpToDate(const CTallowfinApp& app, const CLibrary& library);

class CWatchLock {
public:
    CWatchLock() = default;
    ~CWatchLock();
    CWatchLock(CWatchLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    CWatchLock& operator=(CWatchLock&&) = delete;
    CWatchLock(const CWatchLock&) = delete;
    CWatchLock& operator=(const CWatchLock&) = delete;

    // The path of the lock of the Library with this index folder.
    static std::string PathFor(const std::string& indexFolder);
    // Takes the lock; false when another process holds it or it cannot be made.
    bool Take(const std::string& indexFolder);

private:
    int m_fd = -1;
};

}  // namespace tallowfin
