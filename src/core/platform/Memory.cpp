#include "core/platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tallowfin {

void PrefaultForWriting(void* memory, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // Small allocations come from pages the allocator already holds.
    constexpr size_t kWorthIt = 256 * 1024;
    if (!memory || bytes < kWorthIt) return;
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<uintptr_t>(memory) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<uintptr_t>(memory) + bytes) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)bytes;
#endif
}

}  // namespace tallowfin
