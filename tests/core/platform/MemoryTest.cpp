// Large blocks: aligned for huge pages, usable to their last byte, and returned whole.
#include "core/platform/Memory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace tallowfin {
namespace {

TEST(LargeAllocator, ContainersGrowThroughBothKindsOfBlock) {
    // From a few bytes to 3 MB and back: every size class on the way, every copy whole.
    std::vector<uint32_t, CLargeAllocator<uint32_t>> values;
    for (uint32_t i = 0; i < 768 * 1024; ++i) values.push_back(i);
    ASSERT_GE(values.capacity() * sizeof(uint32_t), kLargeBlockBytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values.data()) % (2u << 20), 0u);
    EXPECT_EQ(std::accumulate(values.begin(), values.end(), uint64_t{0}), uint64_t{768 * 1024} * (768 * 1024 - 1) / 2);
    std::vector<uint32_t, CLargeAllocator<uint32_t>> copy = values;
    copy.resize(1000);
    copy.shrink_to_fit();
    EXPECT_EQ(copy.back(), 999u);
    values.clear();
    values.shrink_to_fit();
    EXPECT_EQ(values.capacity(), 0u);
}

TEST(LargeAllocator, ABlockIsWritableToItsEnd) {
    for (size_t bytes : {kLargeBlockBytes, size_t{2} << 20, (size_t{2} << 20) + 1, size_t{5} << 20}) {
        auto* block = static_cast<uint8_t*>(AllocateLarge(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2u << 20), 0u);
        block[0] = 1;
        block[bytes - 1] = 2;
        EXPECT_EQ(block[0] + block[bytes - 1], 3);
        FreeLarge(block, bytes);
    }
}

TEST(HeapInHugePages, SmallAndLargeBlocksStayWhole) {
    // In a child process, as a search's first step: blocks of every size around the head
    // block and the step, written whole and read back.
    EXPECT_EXIT(
        {
            GrowHeapInHugePages();
            std::vector<std::string> names;
            for (int i = 0; i < 100000; ++i) names.push_back(std::string(16 + i % 48, static_cast<char>('a' + i % 26)));
            std::vector<std::vector<uint8_t>> blocks;
            for (size_t bytes : {size_t{1} << 20, size_t{40} << 20, size_t{3} << 20})
                blocks.emplace_back(bytes, static_cast<uint8_t>(bytes >> 20));
            bool whole = true;
            for (int i = 0; i < 100000; ++i)
                whole = whole && names[static_cast<size_t>(i)] ==
                                     std::string(16 + i % 48, static_cast<char>('a' + i % 26));
            for (const auto& b : blocks) whole = whole && b.front() == b.back() && b.back() == (b.size() >> 20);
            names.clear();
            blocks.clear();
            std::exit(whole ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The stretch of the heap advised for huge pages, from /proc/self/smaps, read without
// taking a block from the heap; false when no stretch is advised.
bool AdvisedHeap(uintptr_t& begin, uintptr_t& end) {
    static char text[4 << 20];
    const int fd = ::open("/proc/self/smaps", O_RDONLY);
    if (fd < 0) return false;
    size_t length = 0;
    for (ssize_t got; length + 1 < sizeof text && (got = ::read(fd, text + length, sizeof text - 1 - length)) > 0;)
        length += static_cast<size_t>(got);
    ::close(fd);
    text[length] = '\0';
    // Each mapping: a line "from-to perms ... [heap]", then fields, the last "VmFlags: ...".
    bool heap = false;
    for (char* line = text; line < text + length;) {
        char* next = std::strchr(line, '\n');
        if (next) *next = '\0';
        if (std::strncmp(line, "VmFlags:", 8) == 0) {
            if (heap && std::strstr(line, " hg")) return true;
            heap = false;
        } else if (std::strstr(line, "[heap]")) {
            heap = std::sscanf(line, "%lx-%lx", &begin, &end) == 2;
        }
        if (!next) break;
        line = next + 1;
    }
    return false;
}

// Exits 0 when no page of the advised stretch is in memory right after
// GrowHeapInHugePages and the heap's next large block lies in the stretch.
[[noreturn]] void GrowHeapAndCheckTheAdvisedStretch() {
    GrowHeapInHugePages();
    uintptr_t begin = 0;
    uintptr_t end = 0;
    if (!AdvisedHeap(begin, end)) std::_Exit(2);
    static unsigned char resident[(64 << 20) / 4096];
    const size_t pages = (end - begin) / static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    if (pages > sizeof resident || ::mincore(reinterpret_cast<void*>(begin), end - begin, resident) != 0) std::_Exit(3);
    for (size_t i = 0; i < pages; ++i)
        if (resident[i] & 1) std::_Exit(4);
    constexpr size_t kBlock = 1 << 20;
    const auto last = reinterpret_cast<uintptr_t>(std::malloc(kBlock)) + kBlock - 1;
    std::_Exit(last >= begin && last < end ? 0 : 5);
}

TEST(HeapInHugePages, NothingTouchesTheAdvisedStretchBeforeTheHeapUsesIt) {
    // A 2 MB stretch that has one page in it already can only be filled page by page: the
    // advice is worth nothing if setting it up writes into the stretch (the allocator's
    // header of the grown heap's free top once did, just past the block that grew it).
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator keeps no heap below the break";
#endif
    if (::access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0) GTEST_SKIP() << "no huge pages here";
    EXPECT_EXIT(GrowHeapAndCheckTheAdvisedStretch(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tallowfin
