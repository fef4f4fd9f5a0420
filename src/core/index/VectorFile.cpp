// The vector file: a private, locked scratch file of fixed-size slots.
#include "core/index/VectorFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/index/IndexFormat.h"
#include "core/platform/Directory.h"

namespace tallowfin {

namespace {

// The folder must be a real folder of this user that nobody else may enter.
bool MakePrivateFolder(const std::string& folder, OpenCause* cause) {
    const std::string parent = ParentPath(folder);
    if (!parent.empty() && !IsDirectory(parent) && !MakeDirectories(parent)) {
        if (cause) *cause = CauseFromErrno(errno);
        return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (cause) *cause = CauseFromErrno(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (cause) *cause = CauseFromErrno(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        if (cause) *cause = OpenCause::AccessDenied;
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        if (cause) *cause = CauseFromErrno(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string CVectorFile::DefaultPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return JoinPath(JoinPath(runtime, "tallowfin"), kVectorFileName);
    return JoinPath(JoinPath(HomeDirectory(), ".cache/Tallowfin"), kVectorFileName);
}

bool CVectorFile::OpenAt(const std::string& path, bool truncate, OpenCause* cause) {
    Close();
    if (!MakePrivateFolder(ParentPath(path), cause)) return false;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A symbolic link in the file's place reads as access denied.
        if (cause) *cause = errno == ELOOP ? OpenCause::AccessDenied : CauseFromErrno(errno);
        return false;
    }
    auto fail = [&](OpenCause why) {
        ::close(fd);
        if (cause) *cause = why;
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(CauseFromErrno(errno));
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return fail(OpenCause::AccessDenied);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? OpenCause::SharingViolation : CauseFromErrno(errno));
    // Emptied only once the lock is ours, so another search's vectors are never lost.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) return fail(CauseFromErrno(errno));
    if (truncate && ::ftruncate(fd, 0) != 0) return fail(CauseFromErrno(errno));
    m_fd = fd;
    m_strPath = path;
    if (cause) *cause = OpenCause::None;
    return true;
}

bool CVectorFile::Create(const std::string& path, OpenCause* cause) {
    m_bCreated = false;
    if (!OpenAt(path, true, cause)) return false;
    m_bCreated = true;
    return true;
}

void CVectorFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CVectorFile::Delete() {
    // Unlinked while still locked, so no other search can have taken it in between.
    if (m_bCreated && !m_strPath.empty()) ::unlink(m_strPath.c_str());
    Close();
    m_bCreated = false;
}

int64_t CVectorFile::SlotOffset(int terms, int item, int block) {
    return (int64_t{block} * (terms + 1) + item + 1) * kVectorSlotBytes;
}

int64_t CVectorFile::WriteVectorFile(int terms, int item, int block, const void* vector, int length) {
    if (m_fd < 0 || length < 0 || length > kVectorSlotBytes || item < -1 || block < 0) return -1;
    const int64_t offset = SlotOffset(terms, item, block);
    if (TakeWriteFault() != 0) return -1;
    const auto* p = static_cast<const char*>(vector);
    int64_t done = 0;
    while (done < length) {
        ssize_t w = ::pwrite(m_fd, p + done, static_cast<size_t>(length - done), static_cast<off_t>(offset + done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += w;
    }
    return done;
}

int64_t CVectorFile::ReadVectorFile(int terms, int item, int block, void* vector, int length) {
    if (m_fd < 0 || length < 0 || length > kVectorSlotBytes || item < -1 || block < 0) return -1;
    const int64_t offset = SlotOffset(terms, item, block);
    auto* p = static_cast<char*>(vector);
    int64_t done = 0;
    while (done < length) {
        ssize_t r = ::pread(m_fd, p + done, static_cast<size_t>(length - done), static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += r;
    }
    return done;
}

}  // namespace tallowfin
