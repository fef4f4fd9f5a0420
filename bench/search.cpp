// Search benchmarks over an indexed corpus: count mode (bit rows and the file table
// only) and verify mode (candidates confirmed in the text) for a rare word, a common
// word, a two-word phrase and an AND of two words.
//
// The corpus is the folder named by TALLOWFIN_BENCH_CORPUS (every file extension found
// in it is indexed), else a generated one. The words searched can be set with
// TALLOWFIN_BENCH_RARE, _COMMON, _PHRASE ("two words") and _AND ("one" "other", as two
// words separated by a blank). To compare with other tools on the same files and a warm
// page cache, run for example (TALLOWFIN_BENCH_FILES sets the size of a generated corpus,
// 3,000 files of 8 KB by default) `rg -l -i -w WORD DIR` and `csearch -l -i WORD` beside
// `bench_search --benchmark_filter=Verify/rare`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/TestLibrary.h"

using namespace tallowfin;

namespace {

std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// Words of a generated corpus: a Zipf-like draw from a fixed vocabulary, with the
// searched words planted in known numbers of files.
void GenerateCorpus(const std::string& dir) {
    std::mt19937 rng(42);
    std::vector<std::string> vocab;
    std::uniform_int_distribution<int> len(3, 10), letter(0, 25);
    for (int i = 0; i < 6000; ++i) {
        std::string w;
        for (int k = len(rng); k > 0; --k) w += static_cast<char>('a' + letter(rng));
        vocab.push_back(w);
    }
    std::vector<double> weights;
    for (size_t i = 0; i < vocab.size(); ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    const int files = std::max(100, std::atoi(Env("TALLOWFIN_BENCH_FILES", "3000").c_str()));
    for (int f = 0; f < files; ++f) {
        std::filesystem::path p = std::filesystem::path(dir) / ("d" + std::to_string(f / 100)) / ("f" + std::to_string(f) + ".txt");
        std::filesystem::create_directories(p.parent_path());
        std::string text;
        int lineWords = 0;
        while (text.size() < 8000) {
            text += vocab[pick(rng)];
            text += ++lineWords % 12 == 0 ? "\n" : " ";
        }
        if (f % 1000 == 7) text += " quixotic\n";
        if (f % 3 != 0) text += " common\n";
        if (f % 60 == 5) text += " lorem ipsum\n";
        if (f % 20 == 3) text += " alphaword ";
        if (f % 25 == 3) text += " omegaword\n";
        std::FILE* out = std::fopen(p.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
}

struct BenchLibrary {
    CConsolePrompt prompt{std::cerr};
    CTallowfinApp app{prompt};
    std::string root;
    bool ok = false;

    BenchLibrary() {
        root = (std::filesystem::temp_directory_path() / ("tallowfin-bench-" + std::to_string(::getpid()))).string();
        std::string corpus = Env("TALLOWFIN_BENCH_CORPUS", "");
        if (corpus.empty()) {
            corpus = root + "/corpus";
            GenerateCorpus(corpus);
        }
        std::set<std::string> patterns;
        for (const auto& e : std::filesystem::recursive_directory_iterator(
                 corpus, std::filesystem::directory_options::skip_permission_denied)) {
            if (!e.is_regular_file()) continue;
            std::string ext = e.path().extension().string();
            for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            patterns.insert("*" + (ext.empty() ? std::string(".") : ext));
        }
        auto lib = testing::MakeTestLibrary("Bench", corpus, {patterns.begin(), patterns.end()}, true);
        lib->m_strReorgPercent = "99";
        app.m_strLocalIndexRoot = root + "/index";
        app.m_strLocalCFGLocation = root + "/tallowfin.cfg";
        app.m_pLibraries.push_back(std::move(lib));
        app.m_pCurLibrary = app.m_pLibraries.back().get();
        CSilentProgress progress;
        {
            CLibraryIndexer pre(app, progress);
            if (pre.PreprocessLibrary() < 0) return;
        }
        CSilentProgress progress2;
        if (RunFullIndex(app, progress2) != 0) return;
        ok = true;
    }
    ~BenchLibrary() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

BenchLibrary& Library() {
    static BenchLibrary lib;
    return lib;
}

std::string Quoted(const std::string& words, const char* op) {
    // "a b" with op: FullText("a" op "b"); without: FullText("a b").
    if (!op) return "FullText(\"" + words + "\")";
    size_t blank = words.find(' ');
    return "FullText(\"" + words.substr(0, blank) + "\" " + op + " \"" + words.substr(blank + 1) + "\")";
}

void RunSearch(benchmark::State& state, const std::string& expr, SearchMode mode) {
    BenchLibrary& lib = Library();
    if (!lib.ok) {
        state.SkipWithError("the corpus could not be indexed");
        return;
    }
    CSearchEngine engine(lib.app);
    engine.SetVectorFolder(lib.root + "/run");
    if (engine.Create() != 1) {
        state.SkipWithError("the index could not be opened");
        return;
    }
    for (auto _ : state) {
        engine.CloseFiles();
        if (!engine.ParseSearchExpression(expr) || engine.Run(mode) != 1) {
            state.SkipWithError("the search failed");
            return;
        }
        benchmark::DoNotOptimize(engine.ResultCount());
    }
    if (mode == SearchMode::Count && engine.DocumentsRead() != 0) state.SkipWithError("count mode read a document");
    state.counters["files"] = engine.ResultCount();
    state.counters["docs_read"] = engine.DocumentsRead();
    state.counters["raw_hits"] = engine.RawHitCount();
    state.counters["file_items"] = engine.FileItemCount();
}

const std::string kRare = Env("TALLOWFIN_BENCH_RARE", "quixotic");
const std::string kCommon = Env("TALLOWFIN_BENCH_COMMON", "common");
const std::string kPhrase = Env("TALLOWFIN_BENCH_PHRASE", "lorem ipsum");
const std::string kAnd = Env("TALLOWFIN_BENCH_AND", "alphaword omegaword");

void BM_Count_rare(benchmark::State& s) { RunSearch(s, Quoted(kRare, nullptr), SearchMode::Count); }
void BM_Count_common(benchmark::State& s) { RunSearch(s, Quoted(kCommon, nullptr), SearchMode::Count); }
void BM_Verify_rare(benchmark::State& s) { RunSearch(s, Quoted(kRare, nullptr), SearchMode::Verify); }
void BM_Verify_common(benchmark::State& s) { RunSearch(s, Quoted(kCommon, nullptr), SearchMode::Verify); }
void BM_Verify_phrase(benchmark::State& s) { RunSearch(s, Quoted(kPhrase, nullptr), SearchMode::Verify); }
void BM_Verify_and(benchmark::State& s) { RunSearch(s, Quoted(kAnd, "AND"), SearchMode::Verify); }

}  // namespace

BENCHMARK(BM_Count_rare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count_common)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Verify_rare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Verify_common)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Verify_phrase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Verify_and)->Unit(benchmark::kMillisecond);
