/*
 * Owns file descriptors for regular files and does whole-buffer reads and writes on them, carrying
 * on after short transfers and EINTR. Both ways of opening a file end in OpenAt, which opens,
 * checks the file type, locks and only then truncates; the read, write and size calls need a
 * successful open first. Creating, writing and truncating first run one process-wide change hook,
 * and the two write methods also pass a shared counter that can make a chosen write fail with a
 * chosen errno. The free functions at the end build on this to copy or load whole files and to
 * word write errors.
 */
#include "core/platform/File.h"

#include "core/platform/Format.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace tallowfin {

// EWOULDBLOCK is what flock gives with LOCK_NB when another open of the file holds the lock, hence
// a sharing violation.
OpenCause CauseFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return OpenCause::NotFound;
    case EMFILE:
    case ENFILE: return OpenCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return OpenCause::AccessDenied;
    case EWOULDBLOCK: return OpenCause::SharingViolation;
    default: return OpenCause::Other;
    }
}

CFile::~CFile() { Close(); }

// The source gives up its descriptor, so its destructor cannot close the one now owned here.
CFile::CFile(CFile&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) { other.m_fd = -1; }

CFile& CFile::operator=(CFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

// Keeps one folder open, so a run of files in the same folder resolves its path once. An empty
// folder stands for "/", as OpenIn passes for "/x". After a failed open m_fd is -1, so the next
// call tries again. The view must not point into m_strPath, which Close clears before the copy.
int CFolderHandle::For(std::string_view folder) {
    if (m_fd >= 0 && folder == m_strPath) return m_fd;
    Close();
    m_strPath.assign(folder);
    m_fd = ::open(m_strPath.empty() ? "/" : m_strPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return m_fd;
}

void CFolderHandle::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_strPath.clear();
}

bool CFile::Open(const std::string& path, OpenMode mode, Share share, OpenCause* cause) {
    return OpenAt(AT_FDCWD, path.c_str(), path, mode, share, cause);
}

// For "/data/a.txt" the last slash is at 5: the folder is "/data" and the name opened in it
// "a.txt". A path with no slash or a trailing one, or a folder that cannot be opened, goes through
// Open, which then reports the cause for the full path.
bool CFile::OpenIn(CFolderHandle& folders, const std::string& path, OpenMode mode, Share share, OpenCause* cause) {
    const size_t slash = path.rfind('/');
    const int folder = slash == std::string::npos || slash + 1 == path.size()
                           ? -1
                           : folders.For(std::string_view(path).substr(0, slash));
    if (folder < 0) return Open(path, mode, share, cause);
    return OpenAt(folder, path.c_str() + slash + 1, path, mode, share, cause);
}

// The old file is closed first, so after any failure the object holds no file. The members are set
// only when every step has succeeded.
bool CFile::OpenAt(int folder, const char* name, const std::string& path, OpenMode mode, Share share,
                   OpenCause* cause) {
    if (mode == OpenMode::Create) NoteChange();
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    // A link in a created file's place is never followed: a file of the set is never
    // written through a link another user planted.
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_NOFOLLOW; break;
    }
    // O_NONBLOCK: a FIFO or a device standing under the name neither blocks the open nor
    // is read; only a regular file is taken.
    const size_t slash = path.rfind('/');
    // The folder part is "." for "x" and "/" for "/x". Without O_CREAT the kernel ignores the
    // mode, so the result matters only for Create.
    const mode_t created = CreatedFileMode(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::openat(folder, name, flags | O_NONBLOCK, mode == OpenMode::Create ? created : 0600);
    if (fd < 0) {
        if (cause) *cause = CauseFromErrno(errno);
        return false;
    }
    struct stat st {};
    // Setting the flags to 0 takes O_NONBLOCK off again; F_SETFL leaves the access mode as it was
    // opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        if (cause) *cause = OpenCause::Other;
        errno = EINVAL;
        return false;
    }
    // Only Exclusive takes a lock. It is advisory: a Shared open never asks for it and so succeeds
    // beside an exclusive holder.
    if (share == Share::Exclusive && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may overwrite errno.
        int err = errno;
        ::close(fd);
        if (cause) *cause = err == EWOULDBLOCK ? OpenCause::SharingViolation : CauseFromErrno(err);
        return false;
    }
    // Truncate only once the lock is ours, so a locked file is never emptied.
    if (mode == OpenMode::Create && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        if (cause) *cause = CauseFromErrno(err);
        return false;
    }
    m_fd = fd;
    m_path = path;
    if (cause) *cause = OpenCause::None;
    return true;
}

void CFile::Close() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the flock
    m_fd = -1;
}

// Returns fewer than n bytes only when the file ends first: asking for 100 with 30 left gives 30,
// and the next call gives 0.
int64_t CFile::Read(void* buf, size_t n) {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
        ssize_t r = ::read(m_fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
}

bool CFile::ReadExact(void* buf, size_t n) { return Read(buf, n) == static_cast<int64_t>(n); }

namespace {
// A plain pointer, not atomic, so it has to be set before other threads start writing.
ChangeHook g_pfnChangeHook = nullptr;

// Writes may come from several threads of a run, so the fault's state is atomic; the
// arming itself happens before the run starts.
std::atomic<int> g_nWritesCounted{0};
std::atomic<int> g_nFaultAt{0};  // 0: not armed
std::atomic<int> g_nFaultErr{0};
std::atomic<bool> g_bFaultOnward{false};
}  // namespace

void SetChangeHook(ChangeHook hook) { g_pfnChangeHook = hook; }

void NoteChange() {
    if (g_pfnChangeHook) g_pfnChangeHook();
}

// nth counts from 1 and starts over here. g_nFaultAt is stored last, since it is what arms the
// fault. err must not be 0, because the write methods take 0 from TakeWriteFault as no fault.
void SetWriteFault(int nth, int err, bool onward) {
    g_nWritesCounted = 0;
    g_nFaultErr = err;
    g_bFaultOnward = onward;
    g_nFaultAt = nth;
}

void ClearWriteFault() {
    g_nFaultAt = 0;
    g_nWritesCounted = 0;
}

int WritesCounted() { return g_nWritesCounted; }

// Counts the call even when nothing is armed. With nth 3, writes 1 and 2 pass and 3 fails; write 4
// passes too unless onward is set, which fails it and all later ones.
int TakeWriteFault() {
    const int at = g_nFaultAt.load(std::memory_order_relaxed);
    const int seen = ++g_nWritesCounted;
    if (at <= 0 || seen < at || (seen > at && !g_bFaultOnward)) return 0;
    errno = g_nFaultErr;
    return g_nFaultErr;
}

// Counts as one write however many system calls it takes. An injected fault strikes before any
// byte is written, while a real error may leave part of the buffer in the file.
bool CFile::Write(const void* buf, size_t n) {
    NoteChange();
    if (TakeWriteFault() != 0) return false;
    size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
        ssize_t w = ::write(m_fd, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

// pread takes its own offset and leaves the file position alone, so it does not disturb Read or
// Tell. A short count again means the end of the file.
int64_t CFile::ReadAt(int64_t offset, void* buf, size_t n) const {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
        ssize_t r = ::pread(m_fd, p + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
}

// Leaves the file position alone, and passes the same hook and fault counter as Write.
bool CFile::WriteAt(int64_t offset, const void* buf, size_t n) {
    NoteChange();
    if (TakeWriteFault() != 0) return false;
    size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
        ssize_t w = ::pwrite(m_fd, p + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

bool CFile::Seek(int64_t offset) { return ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) == offset; }

int64_t CFile::Tell() const { return ::lseek(m_fd, 0, SEEK_CUR); }

int64_t CFile::Size() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return -1;
    return st.st_size;
}

// Runs the hook but is not counted as a write. A length beyond the end extends the file with zero
// bytes, and the file position does not move.
bool CFile::Truncate(int64_t length) {
    NoteChange();
    return ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
}

bool CFile::Sync() { return ::fsync(m_fd) == 0; }

namespace {

// A folder that cannot be examined counts as not group-writable, which gives the narrower mode.
bool GroupMayWrite(const std::string& folder) {
    struct stat st {};
    return ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && (st.st_mode & S_IWGRP) != 0;
}

}  // namespace

// A file in a 0770 folder gets 0660, one in a 0755 folder 0600; the process umask can still remove
// bits when the file is created.
unsigned CreatedFileMode(const std::string& folder) { return GroupMayWrite(folder) ? 0660 : 0600; }
unsigned CreatedFolderMode(const std::string& parent) { return GroupMayWrite(parent) ? 0770 : 0700; }

std::string WriteFailureCause(int err) {
    switch (err) {
    case ENOSPC: return "The disk is full.";
    case EDQUOT: return "The disk quota has been exceeded.";
    case EIO: return "The disk reported an input/output error.";
    case EROFS: return "The disk is read-only.";
    default: return std::string(std::strerror(err)) + ".";
    }
}

// Returns -1 for a failure on the source and -2 for one on the destination. The source is opened
// first, so a missing one leaves dest untouched; a later failure leaves a partial copy. The two
// must be different files, as opening dest empties it.
int CopyWholeFile(const std::string& source, const std::string& dest, size_t chunk) {
    CFile in;
    if (!in.Open(source, OpenMode::Read, Share::Shared)) return -1;
    CFile out;
    if (!out.Open(dest, OpenMode::Create, Share::Shared)) return -2;
    std::vector<char> buf(chunk == 0 ? 64 * 1024 : chunk);
    for (;;) {
        int64_t n = in.Read(buf.data(), buf.size());
        if (n < 0) return -1;
        if (n == 0) break;
        if (!out.Write(buf.data(), static_cast<size_t>(n))) return -2;
    }
    return 0;
}

// Reads at most the size seen at the start and cuts out down to what arrived, so a file that
// shrinks meanwhile still succeeds.
bool ReadWholeFile(const std::string& path, std::string& out) {
    CFile in;
    if (!in.Open(path, OpenMode::Read, Share::Shared)) return false;
    int64_t size = in.Size();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    int64_t n = in.Read(out.data(), out.size());
    if (n < 0) return false;
    out.resize(static_cast<size_t>(n));
    return true;
}

// A file of exactly maxBytes is accepted. The size is checked before the buffer grows, so maxBytes
// also bounds the memory used. Unlike ReadWholeFile, a file that shrinks during the read is a
// failure, and out is left empty.
std::string ReadDocumentBytes(const std::string& path, int64_t maxBytes, std::string& out) {
    out.clear();
    CFile file;
    if (!file.Open(path, OpenMode::Read, Share::Shared)) return "the file cannot be opened";
    const int64_t size = file.Size();
    if (size < 0 || size > maxBytes) return Format("the file is larger than %lld bytes", static_cast<long long>(maxBytes));
    out.resize(static_cast<size_t>(size));
    if (size > 0 && !file.ReadExact(out.data(), out.size())) {
        out.clear();
        return "the file cannot be read";
    }
    return "";
}

}  // namespace tallowfin
