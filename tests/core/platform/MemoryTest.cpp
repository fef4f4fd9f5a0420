// Large blocks: aligned for huge pages, usable to their last byte, and returned whole.
#include "core/platform/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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

}  // namespace
}  // namespace tallowfin
