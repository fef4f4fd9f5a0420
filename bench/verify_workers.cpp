// Verification on worker threads: the same verify-mode searches over a Library of
// many candidate documents (plain texts, PDFs, WordPerfect and office documents) with
// 0 workers (every file judged on the calling thread) and with 1, 2 and 4 workers,
// once with the text cache of the filtered documents and once without it (the filters
// then run again for every candidate, the heaviest case).
//
// Arguments: workers, cache (1 with, 0 without). The counter load1 is the machine's
// one-minute load average at the end of the benchmark: the speed-up cannot exceed the
// cores left free. TALLOWFIN_BENCH_COPIES sets how many copies of each filtered
// document the Library holds (20 by default), beside 15 times as many text files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "core/search/WordPerfectFixture.h"
#include "support/TestLibrary.h"

using namespace tallowfin;

namespace {

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct VerifyLibrary {
    CConsolePrompt prompt{std::cerr};
    CTallowfinApp app{prompt};
    std::string root, index;
    bool ok = false;

    VerifyLibrary() {
        root = (std::filesystem::temp_directory_path() / ("tallowfin-bench-verify-" + std::to_string(::getpid()))).string();
        const std::string corpus = root + "/corpus";
        const std::string fixtures = std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/";
        const char* env = std::getenv("TALLOWFIN_BENCH_COPIES");
        const int copies = std::max(1, env ? std::atoi(env) : 20);
        std::mt19937 rng(5);
        const char* words[] = {"the", "river", "stone", "falcon", "copper", "meadow", "signal", "orchard", "mill"};
        std::uniform_int_distribution<size_t> word(0, std::size(words) - 1);
        for (int i = 0; i < copies; ++i) {
            const std::string n = std::to_string(i);
            for (const char* pdf : {"long", "two-pages", "title-literal"})
                WriteAll(corpus + "/pdf/" + pdf + n + ".pdf", ReadAll(fixtures + pdf + ".pdf"));
            WriteAll(corpus + "/wpd/memo" + n + ".wpd", testing::MakeMemo());
            for (const char* office : {"harbour.odt", "harbour.docx", "inventory.xlsx", "voyage.pptx"})
                WriteAll(corpus + "/office/" + n + office, ReadAll(fixtures + "office/" + office));
            for (int t = 0; t < 15; ++t) {
                std::string text;
                for (int w = 0; w < 1500; ++w) text += std::string(words[word(rng)]) + (w % 14 == 13 ? ".\n" : " ");
                WriteAll(corpus + "/txt/" + n + "-" + std::to_string(t) + ".txt", text);
            }
        }
        auto lib = testing::MakeTestLibrary("Verify", corpus,
                                            {"*.TXT", "*.PDF", "*.WPD", "*.ODT", "*.DOCX", "*.XLSX", "*.PPTX"}, true);
        lib->m_strReorgPercent = "99";
        app.m_strLocalIndexRoot = root + "/index";
        app.m_strLocalCFGLocation = root + "/tallowfin.cfg";
        app.m_pLibraries.push_back(std::move(lib));
        app.m_pCurLibrary = app.m_pLibraries.back().get();
        index = app.m_strLocalIndexRoot + "/Verify";
        CSilentProgress progress;
        {
            CLibraryIndexer pre(app, progress);
            if (pre.PreprocessLibrary() < 0) return;
        }
        CSilentProgress progress2;
        if (RunFullIndex(app, progress2) != 0) return;
        ok = true;
        std::cerr << "Library: " << copies * 23 << " documents; load average " << LoadAverage() << " on "
                  << std::thread::hardware_concurrency() << " cores\n";
    }
    ~VerifyLibrary() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The text cache's files moved aside (cache off) or back.
    void UseCache(bool on) {
        for (const char* name : {"tfindex.txd", "tfindex.txi"}) {
            const std::string file = index + "/" + name, aside = root + "/" + name;
            std::error_code ec;
            if (on && std::filesystem::exists(aside)) std::filesystem::rename(aside, file, ec);
            if (!on && std::filesystem::exists(file)) std::filesystem::rename(file, aside, ec);
        }
    }
};

VerifyLibrary& Library() {
    static VerifyLibrary lib;
    return lib;
}

void RunVerify(benchmark::State& state, const std::string& expression) {
    VerifyLibrary& lib = Library();
    if (!lib.ok) {
        state.SkipWithError("the Library could not be indexed");
        return;
    }
    lib.UseCache(state.range(1) != 0);
    CSearchEngine engine(lib.app);
    engine.SetVectorFolder(lib.root + "/run");
    engine.SetVerifyWorkers(static_cast<int>(state.range(0)), 0);
    if (engine.Create() != 1) {
        state.SkipWithError("the index could not be opened");
        return;
    }
    for (auto _ : state) {
        engine.CloseFiles();
        if (!engine.ParseSearchExpression(expression) || engine.Run(SearchMode::Verify) != 1) {
            state.SkipWithError("the search failed");
            return;
        }
        benchmark::DoNotOptimize(engine.ResultCount());
    }
    state.counters["files"] = engine.ResultCount();
    state.counters["docs_read"] = engine.DocumentsRead();
    state.counters["load1"] = LoadAverage();
    lib.UseCache(true);
}

// Every document holds "the": each is read up to its first record that holds it.
void BM_Verify_the(benchmark::State& s) { RunVerify(s, "FullText(\"the\")"); }
// A phrase whose words are in every text but seldom in a row: most candidate records
// of every document are read.
void BM_Verify_phrase(benchmark::State& s) { RunVerify(s, "FullText(\"falcon copper meadow\")"); }

void Arguments(benchmark::internal::Benchmark* b) {
    for (int cache : {1, 0})
        for (int workers : {0, 1, 2, 4}) b->Args({workers, cache});
    b->ArgNames({"workers", "cache"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_Verify_the)->Apply(Arguments);
BENCHMARK(BM_Verify_phrase)->Apply(Arguments);
