#include "core/platform/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tallowfin {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t MappedLength(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

// The heap's stretch before its first huge page (volatile: the block must really be taken).
void* volatile g_pHeapHead = nullptr;

}  // namespace

void GrowHeapInHugePages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr size_t kStep = size_t{64} << 20;
    // Blocks up to half a step come from the heap, which grows and shrinks a step at a
    // time (only touched pages are ever backed).
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kStep / 2));
    ::mallopt(M_TOP_PAD, static_cast<int>(kStep));
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kStep));
    // A block larger than the heap's free top makes it grow by a step now; the advice
    // then covers the step. (Where the allocator is another, the block is not below the
    // break and nothing is advised.) The advice begins past the block: every page the
    // heap has used so far lies inside it, and growing, the allocator writes the header of
    // the new free top just after it. A 2 MB stretch with one page in it already could
    // only be filled page by page.
    constexpr size_t kChunkHeader = 64;
    const size_t grow = ::mallinfo2().keepcost + kHugePage;
    void* block = ::malloc(grow);
    const auto at = reinterpret_cast<uintptr_t>(block);
    const auto brk = reinterpret_cast<uintptr_t>(::sbrk(0));
    const uintptr_t begin = (at + grow + kChunkHeader + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = brk & ~(kHugePage - 1);
    if (!block || at >= brk || begin >= end) {
        ::free(block);
        return;
    }
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    ::free(block);
    // The heap's free top begins at the block again. The stretch before the first huge
    // page is taken by a block that is never freed, so that what follows is all in huge
    // pages (it is never written, so it costs no memory).
    if (begin - at > kChunkHeader) g_pHeapHead = ::malloc(begin - at - kChunkHeader);
#endif
}

void* AllocateLarge(size_t bytes) {
    const size_t length = MappedLength(bytes);
    if (length < bytes) throw std::bad_alloc();
    // One huge page more than needed, so that an aligned stretch lies inside; the rest
    // on either side goes back at once.
    void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto first = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (first + kHugePage - 1) & ~(kHugePage - 1);
    if (start > first) ::munmap(raw, start - first);
    if (const size_t tail = first + length + kHugePage - (start + length); tail > 0)
        ::munmap(reinterpret_cast<void*>(start + length), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

void FreeLarge(void* block, size_t bytes) noexcept {
    if (block) ::munmap(block, MappedLength(bytes));
}

}  // namespace tallowfin
