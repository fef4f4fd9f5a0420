// The time of a Library's last finished run and the watchers' locks.
#include "core/index/LibraryUpdate.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/index/IndexFolder.h"
#include "core/index/RunMarker.h"
#include "core/platform/Directory.h"

namespace tallowfin {

// Tells when a Library's index was last finished, from the modification time of its control file,
// and keeps watchers apart by a lock file named after a hash of the index folder's path.
// CWatchLock::Take gets that path from PathFor, and the lock then lasts as long as the object's
// open descriptor.
FileTime LastBroughtUpToDate(const CTallowfinApp& app, const CLibrary& library) {
    const std::string folder = IndexFolderPath(app, library);
    // A run in progress writes aside: the set in place is still the last finished one.
    if (!ReadRunMarker(folder).SetIsSound()) return 0;
    PathInfo control = StatPath(ControlFilePath(folder));
    return control.exists && !control.isDir ? control.modified : 0;
}

// Closing the descriptor drops the flock; the file stays on disk for the next Take to open.
CWatchLock::~CWatchLock() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string CWatchLock::PathFor(const std::string& indexFolder) {
    uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : indexFolder) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char name[40];
    std::snprintf(name, sizeof name, "watch-%016llx.lock", static_cast<unsigned long long>(hash));
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && runtime[0] == '/' ? JoinPath(runtime, "tallowfin")
                                                            : JoinPath(HomeDirectory(), ".cache/Tallowfin");
    return JoinPath(folder, name);
}

bool CWatchLock::Take(const std::string& indexFolder) {
    // An object holds one lock: once it has it, the folder passed is not looked at.
    if (m_fd >= 0) return true;
    const std::string path = PathFor(indexFolder);
    const std::string folder = ParentPath(path);
    if (!IsDirectory(folder)) {
        if (!MakeDirectories(folder)) return false;
        ::chmod(folder.c_str(), 0700);
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // EEXIST means an earlier Take left the file, which is opened as it stands.
    if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // The checks read the open descriptor, not the path, so they concern the very file being
    // locked. LOCK_NB makes a held lock return false at once.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

}  // namespace tallowfin
