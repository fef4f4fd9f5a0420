// The run marker: written aside and renamed into place under its writer's lock, tested
// by readers with a shared lock that never blocks.
#include "core/index/RunMarker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/index/IndexFormat.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"

namespace tallowfin {

namespace {

constexpr char kMagic[4] = {'T', 'F', 'R', 'M'};
constexpr int kMarkerBytes = 12;
constexpr int kPhaseAt = 8;

bool WriteAllAt(int fd, const unsigned char* bytes, size_t n, off_t at) {
    if (TakeWriteFault() != 0) return false;
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::pwrite(fd, bytes + done, n - done, at + static_cast<off_t>(done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

int32_t GetInt32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void PutInt32(unsigned char* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

// The kind and phase of the marker's bytes; a marker that does not read as one is
// preprocessing in phase 1.
void ReadKindAndPhase(int fd, CMarkerInfo& info) {
    info.m_Kind = RunKind::Preprocess;
    info.m_bPublishing = true;
    unsigned char bytes[kMarkerBytes] = {};
    if (::pread(fd, bytes, sizeof bytes, 0) != kMarkerBytes || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return;
    const int32_t kind = GetInt32(bytes + 4), phase = GetInt32(bytes + kPhaseAt);
    if (kind < 0 || kind > static_cast<int32_t>(RunKind::Incremental) || (phase != 0 && phase != 1)) return;
    info.m_Kind = static_cast<RunKind>(kind);
    info.m_bPublishing = phase == 1;
}

}  // namespace

CMarkerInfo ReadRunMarker(const std::string& indexFolder) {
    CMarkerInfo info;
    int fd = ::open(JoinPath(indexFolder, kRunMarkerName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A marker that exists but cannot be opened still says the set is not sound.
        if (errno != ENOENT && errno != ENOTDIR) {
            info.m_State = MarkerState::Unfinished;
            info.m_bPublishing = true;
        }
        return info;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        info.m_State = MarkerState::Unfinished;
        info.m_bPublishing = true;
        return info;
    }
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        info.m_State = MarkerState::InProgress;
        ReadKindAndPhase(fd, info);
        ::close(fd);
        return info;
    }
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
        // Its run finished and removed it between our open and our lock.
        ::close(fd);
        return info;
    }
    info.m_State = MarkerState::Unfinished;
    ReadKindAndPhase(fd, info);
    ::close(fd);
    return info;
}

CMarkerInfo ReadRunMarkerAfterPublication(const std::string& indexFolder) {
    CMarkerInfo info = ReadRunMarker(indexFolder);
    for (int wait = 0; wait < 500 && info.m_State == MarkerState::InProgress && info.m_bPublishing; ++wait) {
        ::usleep(10000);
        info = ReadRunMarker(indexFolder);
    }
    return info;
}

CRunMarker::~CRunMarker() {
    if (m_fd >= 0) ::close(m_fd);
}

int CRunMarker::Begin(const std::string& indexFolder, RunKind kind) {
    if (m_fd >= 0) return kMarkerFailed;
    m_strFolder = indexFolder;
    m_Kind = kind;
    m_bPublishing = false;
    const std::string temp = JoinPath(indexFolder, kRunMarkerTempName);
    const std::string marker = JoinPath(indexFolder, kRunMarkerName);
    // The temp name is shared by every would-be writer: the one that creates it and
    // still finds it under the name once locked is the writer. A temp file nobody holds
    // was left by a run that ended and is removed; one held belongs to a run starting.
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        NoteChange();
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, CreatedFileMode(indexFolder));
        if (fd < 0) {
            if (errno != EEXIST) return kMarkerFailed;
            const int left = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (left >= 0 && ::flock(left, LOCK_EX | LOCK_NB) != 0) {
                ::close(left);
                return kRunInProgress;
            }
            // Left behind, or not a file we would ever have written (a link): the name
            // itself goes, never what it points to.
            NoteChange();
            ::unlink(temp.c_str());
            if (left >= 0) ::close(left);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            fd = -1;
            continue;
        }
        struct stat mine {}, named {};
        if (::fstat(fd, &mine) != 0 || ::lstat(temp.c_str(), &named) != 0 || mine.st_ino != named.st_ino ||
            mine.st_dev != named.st_dev) {
            // Removed by a writer that took it for a left one: try the name afresh.
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return kRunInProgress;
    if (ReadRunMarker(indexFolder).m_State == MarkerState::InProgress) {
        NoteChange();
        ::unlink(temp.c_str());
        ::close(fd);
        return kRunInProgress;
    }
    // Preprocessing changes the set in place: it publishes from its start.
    m_bPublishing = kind == RunKind::Preprocess;
    unsigned char bytes[kMarkerBytes];
    std::memcpy(bytes, kMagic, sizeof kMagic);
    PutInt32(bytes + 4, static_cast<int32_t>(kind));
    PutInt32(bytes + kPhaseAt, m_bPublishing ? 1 : 0);
    NoteChange();
    bool ok = WriteAllAt(fd, bytes, sizeof bytes, 0) && ::fsync(fd) == 0;
    if (ok) NoteChange();
    ok = ok && ::rename(temp.c_str(), marker.c_str()) == 0 && SyncDirectory(indexFolder);
    if (!ok) {
        const int err = errno;
        ::unlink(temp.c_str());
        ::close(fd);
        errno = err;  // for the caller's message
        return kMarkerFailed;
    }
    m_fd = fd;
    return kBegun;
}

bool CRunMarker::EnterPublishing() {
    if (m_fd < 0) return false;
    if (m_bPublishing) return true;
    unsigned char phase[4];
    PutInt32(phase, 1);
    NoteChange();
    if (!WriteAllAt(m_fd, phase, sizeof phase, kPhaseAt) || ::fsync(m_fd) != 0) return false;
    m_bPublishing = true;
    return true;
}

bool CRunMarker::Finish() {
    if (m_fd < 0) return true;
    bool ok = SyncDirectory(m_strFolder);
    if (ok) {
        NoteChange();
        ::unlink(JoinPath(m_strFolder, kRunMarkerName).c_str());  // gone already when the set was deleted
        ok = SyncDirectory(m_strFolder);
    }
    ::close(m_fd);
    m_fd = -1;
    m_bPublishing = false;
    return ok;
}

std::string AsidePath(const std::string& path) { return path + "~"; }

void RemoveAsideFiles(const std::string& indexFolder) {
    std::vector<DirEntry> entries;
    if (!ListDirectory(indexFolder, entries)) return;
    const std::string control = AsidePath(kControlFileName);
    for (const DirEntry& e : entries) {
        const std::string& n = e.name;
        // tfindex + two base-36 digits + ".tdx~"
        const bool block = n.size() == 14 && n.compare(0, 7, kIndexBaseName) == 0 && n.compare(9, 5, ".tdx~") == 0;
        if (block || n == control || n == kWorkFileName) RemoveFile(JoinPath(indexFolder, n));
    }
}

std::string UnfinishedRunMessage(const std::string& libraryName) {
    return Format("The last index run of the Library:\n      \"%s\"\n", libraryName.c_str()) +
           "was interrupted before it finished, so its index cannot be trusted.\n" +
           "The Library is indexed again in full now.";
}

}  // namespace tallowfin
