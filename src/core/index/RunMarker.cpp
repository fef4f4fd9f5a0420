// The run marker: written aside and renamed into place under its writer's lock, tested
// by readers with a shared lock that never blocks.
#include "core/index/RunMarker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"

namespace tallowfin {

namespace {

constexpr char kMagic[4] = {'T', 'F', 'R', 'M'};
constexpr int kMarkerBytes = 8;

bool WriteAllAt0(int fd, const unsigned char* bytes, size_t n) {
    if (TakeWriteFault() != 0) return false;
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::pwrite(fd, bytes + done, n - done, static_cast<off_t>(done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

CMarkerInfo ReadRunMarker(const std::string& indexFolder) {
    CMarkerInfo info;
    int fd = ::open(JoinPath(indexFolder, kRunMarkerName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A marker that exists but cannot be opened still says the set is not sound.
        if (errno != ENOENT && errno != ENOTDIR) info.m_State = MarkerState::Unfinished;
        return info;
    }
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        info.m_State = MarkerState::InProgress;
        ::close(fd);
        return info;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
        // Its run finished and removed it between our open and our lock.
        ::close(fd);
        return info;
    }
    info.m_State = MarkerState::Unfinished;
    unsigned char bytes[kMarkerBytes] = {};
    if (::pread(fd, bytes, sizeof bytes, 0) == kMarkerBytes && std::memcmp(bytes, kMagic, sizeof kMagic) == 0) {
        int32_t kind = static_cast<int32_t>(static_cast<uint32_t>(bytes[4]) | static_cast<uint32_t>(bytes[5]) << 8 |
                                            static_cast<uint32_t>(bytes[6]) << 16 | static_cast<uint32_t>(bytes[7]) << 24);
        if (kind == static_cast<int32_t>(RunKind::Full) || kind == static_cast<int32_t>(RunKind::Incremental))
            info.m_Kind = static_cast<RunKind>(kind);
    }
    ::close(fd);
    return info;
}

CRunMarker::~CRunMarker() {
    if (m_fd >= 0) ::close(m_fd);
}

int CRunMarker::Begin(const std::string& indexFolder, RunKind kind) {
    if (m_fd >= 0) return kMarkerFailed;
    m_strFolder = indexFolder;
    const std::string temp = JoinPath(indexFolder, kRunMarkerTempName);
    const std::string marker = JoinPath(indexFolder, kRunMarkerName);
    // The temp name is shared by every would-be writer: the one that locks the file the
    // name still points at is the writer; the others find it locked.
    int fd = -1;
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        NoteChange();
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return kMarkerFailed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd);
            return err == EWOULDBLOCK ? kRunInProgress : kMarkerFailed;
        }
        struct stat mine {}, named {};
        if (::fstat(fd, &mine) != 0 || ::stat(temp.c_str(), &named) != 0 || mine.st_ino != named.st_ino ||
            mine.st_dev != named.st_dev) {
            // Renamed away by the writer we raced with: try the name afresh.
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
    unsigned char bytes[kMarkerBytes];
    std::memcpy(bytes, kMagic, sizeof kMagic);
    const auto k = static_cast<uint32_t>(kind);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<unsigned char>(k >> (8 * i));
    NoteChange();
    bool ok = ::ftruncate(fd, 0) == 0 && WriteAllAt0(fd, bytes, sizeof bytes) && ::fsync(fd) == 0;
    if (ok) NoteChange();
    ok = ok && ::rename(temp.c_str(), marker.c_str()) == 0 && SyncDirectory(indexFolder);
    if (!ok) {
        ::unlink(temp.c_str());
        ::close(fd);
        return kMarkerFailed;
    }
    m_fd = fd;
    return kBegun;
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
    return ok;
}

std::string UnfinishedRunMessage(const std::string& libraryName) {
    return Format("The last index run of the Library:\n      \"%s\"\n", libraryName.c_str()) +
           "was interrupted before it finished, so its index cannot be trusted.\n" +
           "The Library is indexed again in full now.";
}

}  // namespace tallowfin
