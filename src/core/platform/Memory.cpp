#include "core/platform/Memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace tallowfin {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t MappedLength(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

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
