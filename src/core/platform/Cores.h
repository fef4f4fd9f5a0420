// The cores this process may run on.
#pragma once

namespace tallowfin {

// The cores the calling thread may be scheduled on (its affinity: taskset, a cgroup's
// cpuset), at least 1; the machine's count when the kernel does not say.
int UsableCores();

// Worker threads for work spread over the cores: one per usable core, at most 8, and
// none on a single core, where they would only take turns with the calling thread.
int DefaultWorkerCount();

}  // namespace tallowfin
