// Large blocks: aligned for huge pages, usable to their last byte, and returned whole.
#include "core/platform/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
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

}  // namespace
}  // namespace tallowfin
