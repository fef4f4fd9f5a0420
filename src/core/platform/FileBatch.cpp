#include "core/platform/FileBatch.h"

#include <fcntl.h>
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

// Linked requests take their fixed file when they run, not when they are submitted
// (5.17): without it a read linked after a direct open finds no file.
#ifndef IORING_FEAT_LINKED_FILE
#define IORING_FEAT_LINKED_FILE (1U << 12)
#endif

namespace tallowfin {

namespace {

// Requests per file: open, read, close; the step is kept in the low bits of user_data.
enum : uint64_t { kOpen = 0, kRead = 1, kClose = 2, kSteps = 3 };
constexpr unsigned kEntries = 128;  // a power of two holding kMaxFiles * kSteps
static_assert(CFileBatch::kMaxFiles * kSteps <= kEntries);

// A mapping of the ring's memory, unmapped with it.
class CMapping {
public:
    CMapping() = default;
    ~CMapping() {
        if (m_p != MAP_FAILED) ::munmap(m_p, m_nSize);
    }
    CMapping(const CMapping&) = delete;
    CMapping& operator=(const CMapping&) = delete;
    bool Map(int fd, size_t size, off_t offset) {
        m_nSize = size;
        m_p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, offset);
        return m_p != MAP_FAILED;
    }
    template <typename T> T* At(size_t offset) const { return reinterpret_cast<T*>(static_cast<char*>(m_p) + offset); }

private:
    void* m_p = MAP_FAILED;
    size_t m_nSize = 0;
};

}  // namespace

class CFileBatch::CRing {
public:
    ~CRing() {
        if (m_fd >= 0) ::close(m_fd);
    }

    bool Setup() {
        // Completions run when this thread waits for them, not by interrupting it (6.1),
        // where the kernel knows how.
        io_uring_params p{};
        p.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
        m_fd = static_cast<int>(::syscall(__NR_io_uring_setup, kEntries, &p));
        if (m_fd < 0 && errno == EINVAL) {
            p = io_uring_params{};
            m_fd = static_cast<int>(::syscall(__NR_io_uring_setup, kEntries, &p));
        }
        if (m_fd < 0 || !(p.features & IORING_FEAT_LINKED_FILE) || !(p.features & IORING_FEAT_SINGLE_MMAP))
            return false;
        const size_t sqSize = p.sq_off.array + p.sq_entries * sizeof(unsigned);
        const size_t cqSize = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
        if (!m_Rings.Map(m_fd, std::max(sqSize, cqSize), IORING_OFF_SQ_RING) ||
            !m_SqeMap.Map(m_fd, p.sq_entries * sizeof(io_uring_sqe), IORING_OFF_SQES))
            return false;
        m_pSqTail = m_Rings.At<unsigned>(p.sq_off.tail);
        m_nSqMask = *m_Rings.At<unsigned>(p.sq_off.ring_mask);
        m_pSqArray = m_Rings.At<unsigned>(p.sq_off.array);
        m_pCqHead = m_Rings.At<unsigned>(p.cq_off.head);
        m_pCqTail = m_Rings.At<unsigned>(p.cq_off.tail);
        m_nCqMask = *m_Rings.At<unsigned>(p.cq_off.ring_mask);
        m_pCqes = m_Rings.At<io_uring_cqe>(p.cq_off.cqes);
        m_pSqes = m_SqeMap.At<io_uring_sqe>(0);
        // The ring's own descriptor table, every slot empty: the opens fill slot j of
        // file j and the closes empty it again.
        int slots[kMaxFiles];
        std::fill(std::begin(slots), std::end(slots), -1);
        return ::syscall(__NR_io_uring_register, m_fd, IORING_REGISTER_FILES, slots, kMaxFiles) == 0;
    }

    // False once the ring failed in a way that may repeat: the batch stops using it.
    bool Read(std::span<CPieceRequest* const> requests) {
        const size_t n = std::min(requests.size(), kMaxFiles);
        unsigned tail = *m_pSqTail;
        unsigned queued = 0;
        int64_t got[kMaxFiles];
        for (size_t j = 0; j < n; ++j) {
            CPieceRequest& r = *requests[j];
            got[j] = -1;
            const std::string_view path = r.m_pszPath ? r.m_pszPath : "";
            // Opened by its full path: a group's files lie in many folders, and opening
            // each folder first costs more calls than the kernel's walk of the path.
            // A name without its folder is left to the caller.
            const size_t slash = path.rfind('/');
            if (slash == std::string_view::npos || slash + 1 == path.size() || r.m_nLength == 0) continue;
            r.m_Bytes.resize(r.m_nLength);
            const auto file = static_cast<uint32_t>(j);
            io_uring_sqe* open = Next(tail, file, kOpen);
            open->opcode = IORING_OP_OPENAT;
            open->fd = AT_FDCWD;
            open->addr = reinterpret_cast<uintptr_t>(r.m_pszPath);
            open->open_flags = O_RDONLY;  // a descriptor of the ring's table is never inherited
            open->file_index = file + 1;
            open->flags = IOSQE_IO_LINK;
            io_uring_sqe* read = Next(tail, file, kRead);
            read->opcode = IORING_OP_READ;
            read->fd = static_cast<int32_t>(file);
            read->addr = reinterpret_cast<uintptr_t>(r.m_Bytes.data());
            read->len = static_cast<uint32_t>(r.m_nLength);
            read->off = static_cast<uint64_t>(r.m_nOffset);
            // Hard-linked: the close follows even a short read, which ends a plain link.
            read->flags = IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
            io_uring_sqe* close = Next(tail, file, kClose);
            close->opcode = IORING_OP_CLOSE;
            close->file_index = file + 1;
            queued += kSteps;
        }
        __atomic_store_n(m_pSqTail, tail, __ATOMIC_RELEASE);
        bool sound = true;
        unsigned submitted = 0;
        while (submitted < queued) {
            const long rc = ::syscall(__NR_io_uring_enter, m_fd, queued - submitted, queued - submitted,
                                      IORING_ENTER_GETEVENTS, nullptr, 0);
            if (rc < 0 && errno == EINTR) continue;
            if (rc <= 0) {
                sound = false;  // what is left is never submitted: the ring is given up
                break;
            }
            submitted += static_cast<unsigned>(rc);
        }
        // Every submitted request is waited for: the kernel writes into the pieces.
        for (unsigned reaped = 0; reaped < submitted;) {
            unsigned head = *m_pCqHead;
            const unsigned ready = __atomic_load_n(m_pCqTail, __ATOMIC_ACQUIRE);
            for (; head != ready; ++head, ++reaped) {
                const io_uring_cqe& cqe = m_pCqes[head & m_nCqMask];
                if ((cqe.user_data & 3) == kRead) got[cqe.user_data >> 2] = cqe.res;
            }
            __atomic_store_n(m_pCqHead, head, __ATOMIC_RELEASE);
            if (reaped == submitted) break;
            const long rc = ::syscall(__NR_io_uring_enter, m_fd, 0, 1, IORING_ENTER_GETEVENTS, nullptr, 0);
            if (rc < 0 && errno != EINTR && errno != EAGAIN && errno != EBUSY) {
                sound = false;
                break;
            }
        }
        for (size_t j = 0; j < n; ++j) {
            CPieceRequest& r = *requests[j];
            r.m_bRead = sound && got[j] >= 0;
            if (r.m_bRead) r.m_Bytes.resize(static_cast<size_t>(got[j]));
        }
        return sound;
    }

private:
    io_uring_sqe* Next(unsigned& tail, uint32_t file, uint64_t step) {
        const unsigned index = tail & m_nSqMask;
        io_uring_sqe* sqe = &m_pSqes[index];
        std::memset(sqe, 0, sizeof(*sqe));
        sqe->user_data = uint64_t{file} << 2 | step;
        m_pSqArray[index] = index;
        ++tail;
        return sqe;
    }

    int m_fd = -1;
    CMapping m_Rings, m_SqeMap;
    unsigned* m_pSqTail = nullptr;
    unsigned* m_pSqArray = nullptr;
    unsigned m_nSqMask = 0;
    unsigned* m_pCqHead = nullptr;
    unsigned* m_pCqTail = nullptr;
    unsigned m_nCqMask = 0;
    io_uring_cqe* m_pCqes = nullptr;
    io_uring_sqe* m_pSqes = nullptr;
};

CFileBatch::CFileBatch() = default;
CFileBatch::~CFileBatch() = default;

bool CFileBatch::Usable() {
    if (!m_bTried) {
        m_bTried = true;
        auto ring = std::make_unique<CRing>();
        if (ring->Setup()) m_pRing = std::move(ring);
    }
    return m_pRing != nullptr;
}

void CFileBatch::Read(std::span<CPieceRequest* const> requests) {
    for (CPieceRequest* r : requests) r->m_bRead = false;
    if (!Usable()) return;
    if (!m_pRing->Read(requests)) m_pRing.reset();
}

}  // namespace tallowfin
