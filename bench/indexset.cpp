// Speed of the index file set: looking a file up in the name rows, writing and reading
// the control file of a large Library, writing a full block, and the pattern-row mapping.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/index/BlockFile.h"
#include "core/index/ControlFile.h"
#include "core/index/IndexFolder.h"
#include "core/index/Trigram.h"
#include "core/platform/File.h"
#include "core/platform/Prompt.h"

namespace {

using namespace tallowfin;

// A temporary folder removed at the end of the benchmark.
struct Scratch {
    std::string path;
    Scratch() {
        std::string t = (std::filesystem::temp_directory_path() / "tallowfin-bench-XXXXXX").string();
        // mkdtemp changes t in place, so after success t holds the real name. On failure the path
        // stays empty.
        path = ::mkdtemp(t.data()) ? t : std::string();
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// n documents in folders of 100, named like the files of a project.
CFileItems MakeItems(int n) {
    CFileItems items(static_cast<size_t>(n));
    static const char* const kExt[] = {"c", "txt", "h", "doc", "pdf"};
    for (int i = 0; i < n; ++i) {
        char name[64];
        // The number makes every name unique, while the extensions take turns: document 7 is
        // report_7_draft.h.
        std::snprintf(name, sizeof name, "report_%d_draft.%s", i, kExt[i % 5]);
        CFileItem& it = items[static_cast<size_t>(i)];
        it.m_strName = name;
        // Document 250 is in folder 2. MakeFolders must use the same 100, or items would point
        // past its list.
        it.m_nFolder = i / 100;
        // Each document takes up a single record with its own number.
        it.m_nFirstRecord = it.m_nLastRecord = i;
        it.m_nSize = 1000 + static_cast<uint32_t>(i);
        it.m_cStatus = kStatusIndexed;
        it.m_cType = kTypeText;
    }
    return items;
}

std::vector<CFolderEntry> MakeFolders(int n) {
    // Rounded up so that a part-filled folder counts: 250 documents need (250 + 99) / 100 = 3
    // folders.
    std::vector<CFolderEntry> folders(static_cast<size_t>((n + 99) / 100));
    for (size_t i = 0; i < folders.size(); ++i) folders[i].m_strPath = "/home/user/projects/folder" + std::to_string(i);
    return folders;
}

// An incremental run looks up every document it finds.
void BM_FindFileItem(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CFileItems items = MakeItems(n);
    CNameRows rows;
    // The name rows are sized for all n documents and filled before the timing, so only the
    // lookups are measured.
    rows.Reset(n);
    for (int i = 0; i < n; ++i) rows.Add(i, items[static_cast<size_t>(i)].m_strName);
    int i = 0;
    for (auto _ : state) {
        const CFileItem& it = items[static_cast<size_t>(i)];
        benchmark::DoNotOptimize(FindFileItem(items, rows, it.m_strName, it.m_nFolder));
        // 7919 shares no factor with 10,000 or 100,000, so every document is looked up once before
        // any repeats, while neighbouring lookups fall in distant folders. With 10,000 the order
        // starts 0, 7919, 5838. Another n should keep this property.
        i = (i + 7919) % n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindFileItem)->Arg(10000)->Arg(100000);

void BM_WriteControlFile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scratch dir;
    CScriptedPrompt prompt;
    std::vector<CFolderEntry> folders = MakeFolders(n);
    CFileItems items = MakeItems(n);
    CFile file;
    // Opened once for all passes, so the cost of opening and creating the file is not in the
    // result.
    file.Open(ControlFilePath(dir.path), OpenMode::Create, Share::Exclusive);
    for (auto _ : state) {
        // Made anew on each pass, so every write starts from the same counters.
        CControlCounters counters{0, 0, 0, n, 0};
        benchmark::DoNotOptimize(WriteControlFile(prompt, file, dir.path, folders, items, counters, "25"));
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * file.Size());
}
BENCHMARK(BM_WriteControlFile)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadControlFile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scratch dir;
    CScriptedPrompt prompt;
    std::vector<CFolderEntry> folders = MakeFolders(n);
    CFileItems items = MakeItems(n);
    CFile file;
    file.Open(ControlFilePath(dir.path), OpenMode::Create, Share::Exclusive);
    CControlCounters counters{0, 0, 0, n, 0};
    // The file to be read is written once before the timing, through the same open file object
    // that the loop reads from.
    WriteControlFile(prompt, file, dir.path, folders, items, counters, "25");
    for (auto _ : state) {
        // Declared inside the loop, so each pass fills an empty structure, and freeing it is part
        // of the measured time.
        CControlFileData data;
        if (ReadControlFile(file, data) != 0) state.SkipWithError("control file refused");
        benchmark::DoNotOptimize(data.m_Items.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * file.Size());
}
BENCHMARK(BM_ReadControlFile)->Arg(100000)->Unit(benchmark::kMillisecond);

// One full block, written and renamed into place.
void BM_OutdexFullBlock(benchmark::State& state) {
    Scratch dir;
    CScriptedPrompt prompt;
    CIndexBlock block;
    // The block needs its memory before SetBit can be used.
    block.Allocate();
    for (auto _ : state) {
        // Sets one bit for every 97th record, with the row wrapping at kBlockRows. The same bits
        // are set on each pass.
        for (int r = 0; r < kRecordsPerBlock; r += 97) block.SetBit(r % kBlockRows, r);
        if (Outdex(prompt, dir.path, 0, block, 0, kRecordsPerBlock) != 0) state.SkipWithError("Outdex failed");
    }
    state.SetBytesProcessed(state.iterations() * kBlockBytes);
}
BENCHMARK(BM_OutdexFullBlock)->Unit(benchmark::kMillisecond);

// The mapping every trigram of every document goes through.
void BM_PatternRow(benchmark::State& state) {
    CFrequentTrigrams table;
    // The number t is written in base 26 with A as zero: t = 61 gives 0, 2, 9 and so "ACJ", the
    // next step, 122, gives "AES". Steps of 61 spread the entries over the alphabet instead of
    // taking neighbours, up to 256 of them.
    std::vector<CFrequentTrigrams::Entry> entries;
    for (int t = 0; t < kLetterTrigrams && entries.size() < 256; t += 61)
        entries.push_back({static_cast<char>('A' + t / 676), static_cast<char>('A' + t / 26 % 26),
                           static_cast<char>('A' + t % 26), '\0'});
    table.Assign(entries);
    std::string text;
    // Every seventh character is a digit, the others are letters, so the text starts "0FK". Of
    // seven trigrams in a row three contain a digit and four are letters only, and the mapping
    // meets both kinds.
    for (int i = 0; i < 4096; ++i) text += static_cast<char>(i % 7 ? 'A' + (i * 31) % 26 : '0' + i % 10);
    for (auto _ : state) {
        // The rows are added up and the sum is used, so the calls cannot be optimized away.
        int sum = 0;
        for (size_t i = 2; i < text.size(); ++i)
            sum += PatternRow(table, static_cast<unsigned char>(text[i - 2]), static_cast<unsigned char>(text[i - 1]),
                              static_cast<unsigned char>(text[i]));
        benchmark::DoNotOptimize(sum);
    }
    // A text of 4,096 characters has 4,094 trigrams, as the first two characters only begin one.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size() - 2));
}
BENCHMARK(BM_PatternRow);

}  // namespace
