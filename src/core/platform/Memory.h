// Memory the program is about to fill.
#pragma once

#include <cstddef>

namespace tallowfin {

// Asks the kernel to back the pages of a fresh allocation at once, in one call instead
// of one page fault per page as they are first written. Only a hint: nothing happens
// where the kernel does not support it, and the memory is usable either way.
void PrefaultForWriting(void* memory, size_t bytes);

}  // namespace tallowfin
