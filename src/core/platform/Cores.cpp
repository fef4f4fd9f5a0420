// The cores this process may run on, from its affinity mask.
#include "core/platform/Cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tallowfin {

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

int DefaultWorkerCount() {
    const int cores = UsableCores();
    return cores > 1 ? std::min(cores, 8) : 0;
}

}  // namespace tallowfin
