// Large blocks of memory the program is about to fill.
#pragma once

#include <cstddef>
#include <new>

namespace tallowfin {

// Blocks of this size or more come from a mapping of their own, aligned and advised for
// huge pages: the kernel then backs them 2 MB at a time instead of faulting in each
// 4 KB page when it is first written, which costs far more than filling it (a search
// start fills a few megabytes of file items at once). The advice is only a hint: where
// the kernel has no huge pages the memory is mapped page by page as usual.
inline constexpr size_t kLargeBlockBytes = 256 * 1024;

// A block of at least `bytes` (>= kLargeBlockBytes); throws std::bad_alloc when none is
// left. FreeLarge takes the same size back.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* block, size_t bytes) noexcept;

// For a short-lived process that fills a few megabytes of small blocks at once (a
// search's file names, folder paths and result rows): the heap grows in large steps
// and is advised for huge pages, so that its pages come 2 MB at a time rather than one
// page fault per 4 KB. Call once, first thing; only a hint, harmless where it does not
// take (another allocator, no huge pages).
void GrowHeapInHugePages();

// The allocator of the containers that grow large: small blocks from operator new, large
// ones from AllocateLarge.
template <class T>
struct CLargeAllocator {
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    CLargeAllocator() = default;
    template <class U>
    CLargeAllocator(const CLargeAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        return static_cast<T*>(bytes >= kLargeBlockBytes ? AllocateLarge(bytes) : ::operator new(bytes));
    }
    void deallocate(T* block, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBlockBytes) FreeLarge(block, bytes);
        else ::operator delete(block, bytes);
    }
    template <class U>
    bool operator==(const CLargeAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tallowfin
