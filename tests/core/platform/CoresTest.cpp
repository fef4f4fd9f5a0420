// The worker count follows the cores the process may use, not the machine's.
#include "core/platform/Cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>

namespace tallowfin {
namespace {

TEST(Cores, HeldToOneCoreNoWorkers) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    const int cores = CPU_COUNT(&all);
    EXPECT_EQ(UsableCores(), cores);
    EXPECT_EQ(DefaultWorkerCount(), cores > 1 ? std::min(cores, 8) : 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);  // this thread only
    const int usable = UsableCores(), workers = DefaultWorkerCount();
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(usable, 1);
    EXPECT_EQ(workers, 0);
}

}  // namespace
}  // namespace tallowfin
