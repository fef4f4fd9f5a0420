// Loading and saving a large CFG file: 1,000 Libraries of 10 folders each, every
// folder with three extensions, and a search history for every Library.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"

namespace {

using namespace tallowfin;
namespace fs = std::filesystem;

// Times reading and writing a configuration of 1,000 Libraries. The fixture builds them in memory,
// gives them a temporary folder and saves them once, so the load benchmark has a file to read and
// the save benchmark starts with one already in place. Each benchmark makes its own fixture ahead
// of its timed loop, so building and removing it is not measured.
class CfgFixture {
public:
    CfgFixture() : m_App(m_Prompt) {
        std::string tmpl = (fs::temp_directory_path() / "tallowfin-bench-XXXXXX").string();
        // mkdtemp writes the final name over the trailing XXXXXX, so it needs a writable string
        // and not a literal.
        m_strDir = ::mkdtemp(tmpl.data());
        for (int j = 0; j < 10; ++j) fs::create_directories(m_strDir + "/docs/folder" + std::to_string(j));
        m_App.m_strLocalCFGLocation = m_strDir + "/tallowfin.cfg";
        for (int n = 0; n < 1000; ++n) {
            auto lib = std::make_unique<CLibrary>();
            lib->m_strName = "Library " + std::to_string(n);
            lib->m_strOwner = "Owner";
            lib->m_strDateCreated = "01/31/2006";
            lib->m_strLibrarySize = "120 MBytes";
            lib->m_strScope = "2";
            lib->m_strIndexUpdate = "M";
            lib->m_strReorgPercent = "25";
            lib->m_strRefineType = "N";
            lib->m_strRefineValue = "0";
            lib->m_strAutoSpellCheck = "N";
            for (int j = 0; j < 10; ++j) {
                CLibraryFolder f;
                f.m_strPath = m_strDir + "/docs/folder" + std::to_string(j);
                f.m_bSubDirs = j % 2 == 0;
                for (const char* ext : {"*.DOC", "*.TXT", "*.PDF"}) f.m_Extensions.push_back({ext});
                lib->m_Folders.push_back(std::move(f));
            }
            for (int h = 0; h < 5; ++h)
                lib->m_SearchHistory.push_back("FullText(\"term" + std::to_string(h) + "\" AND \"other\")");
            m_App.m_pLibraries.push_back(std::move(lib));
        }
        // BM_LoadCfg reads what is saved here, so a failed save ends the whole run instead of
        // timing a missing file.
        if (!m_App.SaveAllLibraries()) std::abort();
    }
    ~CfgFixture() {
        std::error_code ec;
        fs::remove_all(m_strDir, ec);
    }

    // m_App is constructed from m_Prompt, so the prompt must stay declared before it: members are
    // built in this order and destroyed in reverse.
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App;
    std::string m_strDir;
};

void BM_LoadCfg(benchmark::State& state) {
    CfgFixture fx;
    for (auto _ : state) {
        // The count catches a load that reports success with Libraries lost or doubled, whose
        // timing would mean nothing.
        if (!fx.m_App.ReloadLibraries() || fx.m_App.m_pLibraries.size() != 1000) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(fx.m_App.m_pLibraries.back()->m_Folders.size());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(fx.m_App.m_strLocalCFGLocation));
}
BENCHMARK(BM_LoadCfg)->Unit(benchmark::kMillisecond);

void BM_EraseAndSaveCfg(benchmark::State& state) {
    CfgFixture fx;
    for (auto _ : state) {
        if (!fx.m_App.SaveAllLibraries()) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_EraseAndSaveCfg)->Unit(benchmark::kMillisecond);

}  // namespace
