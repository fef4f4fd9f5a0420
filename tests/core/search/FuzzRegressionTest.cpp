// Replays the inputs kept for the fuzz targets through their entry points: every input
// a fuzzer found crashing (fuzz-regressions/<target>/, next to this file) and the seed
// corpora (fuzz/seeds/<target>/). Under the sanitizer build a fault in any reader shows
// here as it did in the fuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/FuzzEntries.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

namespace fs = std::filesystem;

int ReplayFolder(const fs::path& folder, fuzz::FuzzEntry entry) {
    int count = 0;
    if (!fs::is_directory(folder)) return count;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        SCOPED_TRACE(e.path().string());
        const std::string bytes = testing::TempDir::Read(e.path().string());
        EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++count;
    }
    return count;
}

TEST(FuzzRegression, KeptInputsAndSeedsReplayThroughEveryTarget) {
    const fs::path tests(TALLOWFIN_TEST_DATA);
    for (const fuzz::CFuzzTarget& target : fuzz::FuzzTargets()) {
        SCOPED_TRACE(target.m_pszName);
        int seeds = ReplayFolder(tests.parent_path() / "fuzz/seeds" / target.m_pszName, target.m_pfnEntry);
        ReplayFolder(tests / "core/search/fuzz-regressions" / target.m_pszName, target.m_pfnEntry);
        EXPECT_GT(seeds, 0) << "every target has a seed corpus";
    }
}

}  // namespace
}  // namespace tallowfin
