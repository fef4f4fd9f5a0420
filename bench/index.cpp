// Indexing benchmarks: a full index of plain text (bytes per second over the documents),
// reading the same files the way cat does, for comparison in the same run, and an
// incremental run over unchanged files (no document is read).
//
// The corpus is the folder named by TALLOWFIN_BENCH_CORPUS (every file extension found in
// it is indexed as plain text, PDF and WordPerfect files left out), else a generated one
// of TALLOWFIN_BENCH_MB megabytes (40 by default) of text and source-like files. The
// incremental benchmark over many files uses a generated tree of TALLOWFIN_BENCH_SMALL
// small files (100,000 by default). Run with a warm page cache, for example
//   bench_index --benchmark_min_time=3s
// and compare with `time cindex DIR` (Debian package codesearch) on the same folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/IncrementalIndex.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/CharClass.h"
#include "core/platform/Directory.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "support/TestLibrary.h"

using namespace tallowfin;

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// Creates the folder as well as naming it: mkdtemp overwrites the six X's inside tmpl, so the tag
// "text" gives "tallowfin-bench-text-" and six characters. An empty string means it could not be
// made.
std::string TempRoot(const char* tag) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string("tallowfin-bench-") + tag + "-XXXXXX")).string();
    char* made = ::mkdtemp(tmpl.data());
    return made ? made : "";
}

// Prose and source-like text: words of a Zipf-like vocabulary, identifiers joined by
// punctuation, numbers, and line structure.
void GenerateCorpus(const std::string& dir, int64_t bytes) {
    // A fixed seed, so repeated runs of the same build index the same text.
    std::mt19937 rng(7);
    std::vector<std::string> vocab;
    std::uniform_int_distribution<int> len(2, 11), letter(0, 25);
    for (int i = 0; i < 20000; ++i) {
        std::string w;
        for (int k = len(rng); k > 0; --k) w += static_cast<char>('a' + letter(rng));
        vocab.push_back(w);
    }
    std::vector<double> weights;
    // The weight falls with the rank: the first word is drawn twice as often as the second and
    // 1,000 times as often as the thousandth. The distribution scales the weights itself, so they
    // need not add up to 1.
    for (size_t i = 0; i < vocab.size(); ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::uniform_int_distribution<int> size(2000, 120000), kind(0, 9);
    // Must keep ten entries, since kind, which draws 0 to 9, is used as the index.
    const char* punct[] = {"(", ");", "->", ".", ", ", " = ", "_", "::", "[i]", " + "};
    int64_t written = 0;
    // The total is checked between files, so the corpus runs over the wanted size by part of the
    // last file. With sizes averaging 61,000 bytes, 40 MB comes to about 650 files.
    for (int f = 0; written < bytes; ++f) {
        // Fifty files to a folder, and every third one is source-like: f = 150 becomes d3/f150.c,
        // f = 151 becomes d3/f151.txt.
        std::filesystem::path p = std::filesystem::path(dir) / ("d" + std::to_string(f / 50)) /
                                  ("f" + std::to_string(f) + (f % 3 == 0 ? ".c" : ".txt"));
        std::filesystem::create_directories(p.parent_path());
        std::string text;
        int target = size(rng);
        bool code = f % 3 == 0;
        int col = 0;
        while (static_cast<int>(text.size()) < target) {
            text += vocab[pick(rng)];
            // Four words in ten are followed by punctuation in source-like files; the second draw,
            // independent of the first, picks which.
            if (code && kind(rng) < 4) text += punct[kind(rng)];
            else text += ' ';
            // No blank follows the number, so it runs into the next word unless a line break comes
            // between.
            if (kind(rng) == 0) text += std::to_string(rng() % 100000);
            if (++col % 10 == 0) text += code ? "\n\t" : "\n";
        }
        std::FILE* out = std::fopen(p.c_str(), "wb");
        if (!out) break;
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        written += static_cast<int64_t>(text.size());
    }
}

// Walks the tree and adds to what the caller passes in, clearing nothing, which is what lets the
// recursion gather into the same three results. Files and total cover the same set, so rates
// worked out from them agree.
void CollectFiles(const std::string& dir, std::vector<std::string>& files, std::set<std::string>& patterns, uint64_t& total) {
    std::vector<DirEntry> entries;
    if (!ListDirectory(dir, entries)) return;
    for (const DirEntry& e : entries) {
        if (e.name.empty() || e.name[0] == '.') continue;
        std::string path = JoinPath(dir, e.name);
        if (e.isDir) {
            // Linked folders are not entered, so a link pointing back up the tree cannot make the
            // walk endless.
            if (!e.isLink) CollectFiles(path, files, patterns, total);
            continue;
        }
        if (e.size == 0) continue;
        size_t dot = e.name.rfind('.');
        // The pattern comes from the last dot on: "a.tar.gz" gives "*.GZ", and a name without a
        // dot gives "*.".
        std::string ext = dot == std::string::npos ? "." : e.name.substr(dot);
        // Capitals let "x.c" and "y.C" share one pattern, and the comparison below relies on them.
        for (char& c : ext) c = static_cast<char>(charclass::ToUpper(static_cast<unsigned char>(c)));
        if (ext == ".PDF" || ext == ".WPD") continue;
        patterns.insert("*" + ext);
        files.push_back(path);
        total += e.size;
    }
}

// An application with one Library over a corpus folder, preprocessed once.
struct CBenchLibrary {
    // The root holds the settings, the index and a generated corpus, and is deleted at the end.
    // The corpus may instead be a folder named by the user, which is only read here.
    std::string m_strRoot, m_strCorpus;
    std::vector<std::string> m_Files;
    uint64_t m_nBytes = 0;
    // Answers questions by itself, No to a yes/no box and OK to others, so a run does not wait for
    // a key. Declared before m_pApp, which is built on it and must be destroyed first.
    CConsolePrompt m_Prompt{std::cerr, [](const std::string&, Buttons b) { return b == Buttons::YesNo ? IDNO : IDOK; }};
    std::unique_ptr<CTallowfinApp> m_pApp;

    // The generator is called only when corpus is empty. The files must exist before CollectFiles
    // runs, because the Library's patterns are made from what it finds.
    CBenchLibrary(const std::string& tag, const std::string& corpus, const std::function<void(const std::string&)>& generate) {
        m_strRoot = TempRoot(tag.c_str());
        m_strCorpus = corpus;
        if (m_strCorpus.empty()) {
            m_strCorpus = m_strRoot + "/corpus";
            generate(m_strCorpus);
        }
        std::set<std::string> patterns;
        CollectFiles(m_strCorpus, m_Files, patterns, m_nBytes);
        m_pApp = std::make_unique<CTallowfinApp>(m_Prompt);
        // The settings, configuration and index paths all lead into the temporary root, and are
        // set before SaveAllLibraries writes.
        m_pApp->Settings().SetPath(m_strRoot + "/settings.conf");
        m_pApp->m_strLocalCFGLocation = m_strRoot + "/tallowfin.cfg";
        m_pApp->m_strLocalIndexRoot = m_strRoot + "/Index";
        std::filesystem::create_directories(m_pApp->m_strLocalIndexRoot);
        auto lib = testing::MakeTestLibrary("Bench", m_strCorpus, {patterns.begin(), patterns.end()}, true);
        lib->m_strReorgPercent = "99";
        lib->m_strRefineValue = "0";
        lib->m_strAutoSpellCheck = "N";
        m_pApp->m_pLibraries.push_back(std::move(lib));
        m_pApp->SelectCurrentLibrary("Bench");
        if (!m_pApp->SaveAllLibraries()) std::abort();
        CSilentProgress progress;
        CLibraryIndexer pre(*m_pApp, progress);
        // Done once here, so the benchmarks can go straight to RunFullIndex.
        pre.PreprocessLibrary();
    }
    ~CBenchLibrary() {
        std::error_code ec;
        std::filesystem::remove_all(m_strRoot, ec);
    }
};

CBenchLibrary& TextLibrary() {
    static CBenchLibrary lib("text", Env("TALLOWFIN_BENCH_CORPUS", ""), [](const std::string& dir) {
        // Megabytes of 1,000,000 bytes, as in the MB counter below. The multiplication is done in
        // 64 bits, since 3,000 MB would already overflow an int.
        GenerateCorpus(dir, int64_t{std::atoi(Env("TALLOWFIN_BENCH_MB", "40").c_str())} * 1000000);
    });
    return lib;
}

void BM_FullIndexPlainText(benchmark::State& state) {
    CBenchLibrary& lib = TextLibrary();
    int result = 0;
    for (auto _ : state) {
        CSilentProgress progress;
        result = RunFullIndex(*lib.m_pApp, progress);
        if (result != 0) {
            state.SkipWithError("the full index failed");
            break;
        }
    }
    // Each iteration indexes the whole corpus again, so the bytes are the corpus size times the
    // iterations.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lib.m_nBytes));
    state.counters["files"] = static_cast<double>(lib.m_Files.size());
    state.counters["MB"] = static_cast<double>(lib.m_nBytes) / 1e6;
}
// Rates are taken from elapsed time, so waiting for the disk counts, as does work done on other
// threads.
BENCHMARK(BM_FullIndexPlainText)->Unit(benchmark::kMillisecond)->UseRealTime();

// What cat costs on the same files: open, read through a 128 KB buffer, close.
void BM_CatSameFiles(benchmark::State& state) {
    CBenchLibrary& lib = TextLibrary();
    std::vector<char> buf(128 * 1024);
    uint64_t sum = 0;
    for (auto _ : state) {
        for (const std::string& f : lib.m_Files) {
            int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            ssize_t n;
            while ((n = ::read(fd, buf.data(), buf.size())) > 0) sum += static_cast<uint64_t>(n);
            ::close(fd);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lib.m_nBytes));
}
BENCHMARK(BM_CatSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void IncrementalUnchanged(benchmark::State& state, CBenchLibrary& lib) {
    {
        // A full index of its own, outside the timed loop, gives the incremental runs something
        // current to compare with, whichever benchmarks ran before or were filtered out.
        CSilentProgress progress;
        if (RunFullIndex(*lib.m_pApp, progress) != 0) {
            state.SkipWithError("the full index failed");
            return;
        }
    }
    for (auto _ : state) {
        CSilentProgress dialog;
        if (IncrementalIndex(*lib.m_pApp, dialog) != 0) {
            state.SkipWithError("the incremental run failed");
            break;
        }
    }
    state.counters["files"] = static_cast<double>(lib.m_Files.size());
    // The rate is in files per second, because no document text is read that bytes could measure.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lib.m_Files.size()));
}

void BM_IncrementalUnchanged(benchmark::State& state) { IncrementalUnchanged(state, TextLibrary()); }
BENCHMARK(BM_IncrementalUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// Many small unchanged files (100,000 by default, 100 to a folder).
void BM_IncrementalUnchangedSmallFiles(benchmark::State& state) {
    // The empty corpus name forces a generated tree, whatever TALLOWFIN_BENCH_CORPUS says. Being
    // static, it is built once, on the first call.
    static CBenchLibrary lib("small", "", [](const std::string& dir) {
        const int files = std::atoi(Env("TALLOWFIN_BENCH_SMALL", "100000").c_str());
        for (int f = 0; f < files; ++f) {
            std::filesystem::path p = std::filesystem::path(dir) / ("d" + std::to_string(f / 100)) / ("note" + std::to_string(f) + ".txt");
            // Only the first file of each hundred makes the folder: f = 200 creates d2, and 201 to
            // 299 rely on it, so the files must be written in ascending order.
            if (f % 100 == 0) std::filesystem::create_directories(p.parent_path());
            std::FILE* out = std::fopen(p.c_str(), "wb");
            if (!out) break;
            std::fprintf(out, "note %d of the small files\n", f);
            std::fclose(out);
        }
    });
    IncrementalUnchanged(state, lib);
}
// With a fixed count the library does not call the function again to find one, so the full index
// ahead of the loop is not repeated for trial runs.
BENCHMARK(BM_IncrementalUnchangedSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
