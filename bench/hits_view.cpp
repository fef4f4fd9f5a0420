// The hits of 1,000 result files: the Files view building its hits arrangement with
// Combine = "Y" (every file expanded, one row per hit, the terms to be highlighted),
// beside the engine alone stepping through the same hits, and beside the plain files
// arrangement of the same result. Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "gui/results/MyListView.h"
#include "support/TestLibrary.h"

using namespace tallowfin;

namespace {

// Also the test of a good setup: the constructor sets ok only when the search finds exactly this
// many files.
constexpr int kFiles = 1000;

// 1,000 files of about 4 KB, each holding "plan" in three sentences.
struct HitsLibrary {
    // The app is built on the prompt, so the prompt must be declared first. Members are destroyed
    // in reverse order, which also takes the engine down before the app it was built on.
    CConsolePrompt prompt{std::cerr};
    CTallowfinApp app{prompt};
    std::string root;
    std::unique_ptr<CSearchEngine> engine;
    // Stays false on each early return of the constructor, where engine is still null. The
    // benchmarks therefore test it before they touch the engine.
    bool ok = false;

    HitsLibrary() {
        root = (std::filesystem::temp_directory_path() / ("tallowfin-bench-hits-" + std::to_string(::getpid()))).string();
        const std::string corpus = root + "/corpus";
        for (int f = 0; f < kFiles; ++f) {
            const std::filesystem::path p = std::filesystem::path(corpus) / ("d" + std::to_string(f / 100)) /
                                            ("f" + std::to_string(f) + ".txt");
            std::filesystem::create_directories(p.parent_path());
            std::string text;
            // The length ends the loop and s picks the sentence: s = 4, 13, 22 and so on give the
            // one with "plan", so a file of this length holds the word several times.
            for (int s = 0; text.size() < 4000; ++s) {
                text += s % 9 == 4 ? "The plan of file " + std::to_string(f) + " is written here. "
                                   : "Some other sentence with words in it number " + std::to_string(s) + ". ";
                if (s % 4 == 3) text += "\n";
            }
            std::FILE* out = std::fopen(p.c_str(), "wb");
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        auto lib = testing::MakeTestLibrary("Hits", corpus, {"*.TXT"}, true);
        lib->m_strReorgPercent = "99";
        app.m_strLocalIndexRoot = root + "/index";
        app.m_strLocalCFGLocation = root + "/tallowfin.cfg";
        app.m_pLibraries.push_back(std::move(lib));
        // Taken from the list, because lib is empty once it has been moved there.
        app.m_pCurLibrary = app.m_pLibraries.back().get();
        app.m_bFilesViewTips = false;
        CSilentProgress progress;
        {
            // The inner block ends this indexer before the full index starts. A negative result
            // means failure and leaves ok false.
            CLibraryIndexer pre(app, progress);
            if (pre.PreprocessLibrary() < 0) {
                std::cerr << "preprocessing failed\n";
                return;
            }
        }
        CSilentProgress indexing;  // a progress of its own, as the indexing dialog is
        if (RunFullIndex(app, indexing) != 0) {
            std::cerr << "indexing failed\n";
            return;
        }
        engine = std::make_unique<CSearchEngine>(app);
        engine->SetVectorFolder(root + "/run");
        // The order matters and the chain stops at the first failure: the index is opened, then
        // the expression parsed, then the search run in verify mode, and only then is the count
        // worth comparing.
        ok = engine->Create() == 1 && engine->ParseSearchExpression("FullText(\"plan\")") &&
             engine->Run(SearchMode::Verify) == 1 && engine->ResultCount() == kFiles;
        if (!ok) std::cerr << "results: " << (engine ? engine->ResultCount() : -1) << "\n";
    }
    ~HitsLibrary() {
        // The engine's vector folder lies under root, so the engine goes before the folder is
        // deleted.
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Built on the first call, which the benchmarks make ahead of their timed loops, so writing and
// indexing the corpus is not measured. All of them share the one engine and its result.
HitsLibrary& Library() {
    static HitsLibrary lib;
    return lib;
}

void EngineAlone(benchmark::State& state) {
    HitsLibrary& lib = Library();
    if (!lib.ok) return state.SkipWithError("the corpus could not be indexed and searched");
    int64_t hits = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter shows the hits of one pass and does not grow with the
        // iterations.
        hits = 0;
        for (int i = 0; i < lib.engine->ResultCount(); ++i) {
            const std::string path = lib.engine->ResultEntry(i).m_strPath;
            lib.engine->CountFileHits(path);
            if (lib.engine->PrepareHits(path) < 0) continue;
            int term = -1;
            std::string hit;
            // Zero means another hit was delivered through the three variables; another value ends
            // the file.
            int64_t position = 0;
            while (lib.engine->GetNextHitInFile(term, hit, position) == 0) ++hits;
        }
        lib.engine->ReleaseDocument();
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(EngineAlone)->Unit(benchmark::kMillisecond);

void ViewRebuild(benchmark::State& state, const char* combine) {
    HitsLibrary& lib = Library();
    if (!lib.ok) return state.SkipWithError("the corpus could not be indexed and searched");
    // The setting lives in the shared app and outlasts this run, so each variant sets its own
    // before the view is built. Only Rebuild is timed.
    lib.app.m_strCombine = combine;
    gui::CMyListView view(lib.app);
    view.SetSearchEngine(lib.engine.get());
    for (auto _ : state) view.Rebuild();
    state.counters["rows"] = view.topLevelItemCount();
}
BENCHMARK_CAPTURE(ViewRebuild, CombineHits, "Y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ViewRebuild, FilesOnly, "N")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // It also replaces a value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
