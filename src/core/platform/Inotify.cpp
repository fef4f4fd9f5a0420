// Folder change notices, the wake-up and the mount table, over inotify, eventfd and
// /proc/self/mountinfo.
#include "core/platform/Inotify.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tallowfin {

namespace {

// IN_IGNORED, IN_UNMOUNT and IN_Q_OVERFLOW are not asked for here, since the kernel reports them
// regardless of the mask; Read depends on the first to keep m_Held right.
constexpr uint32_t kFolderMask = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

}  // namespace

CInotify::~CInotify() {
    if (m_fd >= 0) ::close(m_fd);
}

bool CInotify::Open() {
    if (m_fd >= 0) return true;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return m_fd >= 0;
}

int CInotify::Add(const std::string& folder) {
    if (m_fd < 0) return -EBADF;
    if (m_nLimit >= 0 && static_cast<int>(m_Held.size()) >= m_nLimit) return -ENOSPC;
    int wd = ::inotify_add_watch(m_fd, folder.c_str(), kFolderMask);
    if (wd < 0) return -errno;
    // The kernel gives a folder that is already watched its old number, so the set counts it once
    // against m_nLimit.
    m_Held.insert(wd);
    return wd;
}

void CInotify::Remove(int watch) {
    // The number is dropped only when the kernel accepts the removal. The IN_IGNORED queued by it
    // makes Read erase the number again, which does nothing.
    if (m_fd >= 0 && ::inotify_rm_watch(m_fd, watch) == 0) m_Held.erase(watch);
}

bool CInotify::Read(std::vector<CInotifyEvent>& out) {
    alignas(struct inotify_event) char buffer[64 * 1024];
    // Reads until the queue is empty, which the non-blocking descriptor from Open reports as
    // EAGAIN; on a blocking one the last read would hang.
    for (;;) {
        ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN;
        }
        if (n == 0) return true;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
            struct inotify_event head;
            std::memcpy(&head, buffer + at, sizeof head);
            CInotifyEvent e;
            e.m_nWatch = head.wd;
            e.m_nMask = head.mask;
            // head.len counts the zero bytes that pad the name, so strnlen finds its real end. For
            // "a.txt" len is 16: five characters are kept, and the next event begins 32 bytes on,
            // after the 16-byte header and the padded name.
            if (head.len > 0) e.m_strName.assign(buffer + at + sizeof head, ::strnlen(buffer + at + sizeof head, head.len));
            // A watch the kernel ended (folder gone, unmounted) is no longer held.
            if (head.mask & IN_IGNORED) m_Held.erase(head.wd);
            out.push_back(std::move(e));
            at += static_cast<ssize_t>(sizeof head + head.len);
        }
    }
}

CWakeup::CWakeup() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CWakeup::~CWakeup() {
    if (m_fd >= 0) ::close(m_fd);
}

void CWakeup::Signal() {
    const uint64_t one = 1;
    if (m_fd >= 0) {
        ssize_t ignored = ::write(m_fd, &one, sizeof one);
        (void)ignored;  // a counter that is already set wakes the waiter as well
    }
}

bool CWakeup::Signalled() const {
    struct pollfd p = {m_fd, POLLIN, 0};
    // A timeout of 0 makes this a check that returns at once. It leaves the counter as it is, so
    // the wake-up stays raised for a later wait.
    return m_fd >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

CMountTable::CMountTable() : m_fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}

CMountTable::~CMountTable() {
    if (m_fd >= 0) ::close(m_fd);
}

CWaitResult WaitForChanges(int wakeupFd, int inotifyFd, int mountsFd, int timeoutMs) {
    struct pollfd fds[3];
    int n = 0;
    int wakeAt = -1, notesAt = -1, mountsAt = -1;
    // Entries are packed without gaps and each index is remembered: with wakeupFd at -1, the
    // notices take slot 0 and the mount table slot 1.
    if (wakeupFd >= 0) fds[wakeAt = n++] = {wakeupFd, POLLIN, 0};
    if (inotifyFd >= 0) fds[notesAt = n++] = {inotifyFd, POLLIN, 0};
    // The mount table is marked with POLLPRI (and POLLERR) on every change; the poll
    // that reports it takes the mark away.
    if (mountsFd >= 0) fds[mountsAt = n++] = {mountsFd, POLLPRI, 0};
    CWaitResult r;
    int ready = ::poll(fds, static_cast<nfds_t>(n), timeoutMs);
    // A timeout and a failed poll, such as one interrupted by a signal (EINTR), both return with
    // all three flags false.
    if (ready <= 0) return r;
    r.m_bWakeup = wakeAt >= 0 && (fds[wakeAt].revents & POLLIN);
    r.m_bNotices = notesAt >= 0 && (fds[notesAt].revents & POLLIN);
    r.m_bMounts = mountsAt >= 0 && (fds[mountsAt].revents & (POLLPRI | POLLERR));
    return r;
}

}  // namespace tallowfin
