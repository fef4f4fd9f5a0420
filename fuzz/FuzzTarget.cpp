// The libFuzzer driver of one target: TALLOWFIN_FUZZ_TARGET names its entry point.
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzEntries.h"

namespace {

tallowfin::fuzz::FuzzEntry Entry() {
    for (const auto& target : tallowfin::fuzz::FuzzTargets())
        if (std::strcmp(target.m_pszName, TALLOWFIN_FUZZ_TARGET) == 0) return target.m_pfnEntry;
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tallowfin::fuzz::FuzzEntry entry = Entry();
    return entry(data, size);
}
