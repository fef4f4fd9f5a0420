// The vector file: a private work file of fixed-size slots for each search.
#include "core/index/VectorFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/index/IndexFormat.h"
#include "core/platform/Directory.h"

namespace tallowfin {

namespace {

// The dash belongs to the prefix, so other files of the set such as "tfindex.tgp" never match the
// clean-up's pattern.
constexpr std::string_view kWorkFilePrefix = "tfindex-";
constexpr std::string_view kWorkFileSuffix = ".###";

bool IsWorkFileName(std::string_view name) {
    // The strict size test asks for at least one character between the two parts: "tfindex-.###"
    // is refused, "tfindex-7.###" passes.
    return name.size() > kWorkFilePrefix.size() + kWorkFileSuffix.size() && name.starts_with(kWorkFilePrefix) &&
           name.ends_with(kWorkFileSuffix);
}

// The folder must be a real folder of this user that nobody else may enter.
bool MakePrivateFolder(const std::string& folder, OpenCause* cause) {
    const std::string parent = ParentPath(folder);
    if (!parent.empty() && !IsDirectory(parent) && !MakeDirectories(parent)) {
        if (cause) *cause = CauseFromErrno(errno);
        return false;
    }
    // mkdir makes one level only, hence the parent first. An entry already under the name passes
    // here whatever its kind; the checks below judge it.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (cause) *cause = CauseFromErrno(errno);
        return false;
    }
    struct stat st {};
    // lstat does not follow a link, so a link to a real folder of this user still fails the
    // S_ISDIR test.
    if (::lstat(folder.c_str(), &st) != 0) {
        if (cause) *cause = CauseFromErrno(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        if (cause) *cause = OpenCause::AccessDenied;
        return false;
    }
    // The mask picks the group and other bits: a folder found at 0755 leaves 055 and is narrowed,
    // one at 0700 leaves 0 and needs no chmod.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        if (cause) *cause = CauseFromErrno(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string CVectorFile::DefaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return JoinPath(runtime, "tallowfin");
    return JoinPath(HomeDirectory(), ".cache/Tallowfin");
}

int CVectorFile::RemoveLeftovers(const std::string& folder) {
    // Entries are opened and unlinked relative to this descriptor, so the whole scan stays in one
    // folder even if its path is renamed meanwhile. Once fdopendir succeeds, closedir closes it.
    int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirfd < 0) return 0;
    DIR* dir = ::fdopendir(dirfd);
    if (!dir) {
        ::close(dirfd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!IsWorkFileName(name)) continue;
        // O_NONBLOCK: whatever stands under the name, the open never waits.
        int fd = ::openat(dirfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // The order matters: kind and owner are checked before the lock is tried, and the unlink
        // comes only with the lock held. An flock belongs to one open of the file, so a living
        // search of this same process also makes LOCK_NB fail and keeps its file.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dirfd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

bool CVectorFile::Create(const std::string& folder, OpenCause* cause) {
    Close();
    if (!MakePrivateFolder(folder, cause)) return false;
    RemoveLeftovers(folder);
    // Shared by all objects of the process and atomic, so searches starting on several threads
    // draw different numbers.
    static std::atomic<unsigned> s_nCount{0};
    const std::string pid = std::to_string(::getpid());
    for (;;) {
        const std::string path =
            JoinPath(folder, std::string(kWorkFilePrefix) + pid + "-" + std::to_string(++s_nCount) + std::string(kWorkFileSuffix));
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;  // a left-over of an earlier process of this id
        if (fd < 0) {
            if (cause) *cause = CauseFromErrno(errno);
            return false;
        }
        // Taken at once, so the clean-up of another search leaves this file alone.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved first, because unlink and close may overwrite errno.
            const int err = errno;
            ::unlink(path.c_str());
            ::close(fd);
            if (cause) *cause = CauseFromErrno(err);
            return false;
        }
        // Set only once the lock is held, so a failed Create leaves the object closed.
        m_fd = fd;
        m_strPath = path;
        if (cause) *cause = OpenCause::None;
        return true;
    }
}

void CVectorFile::Close() {
    // Closing the descriptor also gives up the lock.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CVectorFile::Delete() {
    // Removed while still locked, so no clean-up can take the name in between.
    if (m_fd >= 0 && !m_strPath.empty()) ::unlink(m_strPath.c_str());
    Close();
    m_strPath.clear();
}

int64_t CVectorFile::SlotOffset(int terms, int item, int block) {
    // With 3 terms, block 2 starts at slot 2 x 4 = 8: item -1 lies at 65,536 and item 0 at 73,728.
    // Widening block first keeps the product in 64 bits.
    return (int64_t{block} * (terms + 1) + item + 1) * kVectorSlotBytes;
}

int64_t CVectorFile::WriteVectorFile(int terms, int item, int block, const void* vector, int length) {
    // A longer vector would run into the next slot. The item is not checked against terms: an item
    // equal to terms would land on the next block's result vector.
    if (m_fd < 0 || length < 0 || length > kVectorSlotBytes || item < -1 || block < 0) return -1;
    const int64_t offset = SlotOffset(terms, item, block);
    if (TakeWriteFault() != 0) return -1;
    const auto* p = static_cast<const char*>(vector);
    int64_t done = 0;
    while (done < length) {
        // pwrite may take fewer bytes than asked, so the loop goes on from done; the explicit
        // offset lets slots be written in any order.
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
        // A slot wholly past the end gives 0, not -1. One skipped over by later writes lies inside
        // the file and reads as zero bytes.
        if (r == 0) break;
        done += r;
    }
    return done;
}

}  // namespace tallowfin
