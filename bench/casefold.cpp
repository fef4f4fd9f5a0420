// The cost of case folding UTF-8 letters at index time, side by side in one run: the
// scanner cutting plain text into records and setting each trigram's bit in a block,
// fed by the codes of the byte tables alone ("before", the codes without folding) and
// by the indexer's code source, which folds ("after"). Two texts of 8 MB each: English
// prose in ASCII and Russian prose in UTF-8 (two-byte letters, capitals among them);
// both rules (stream: plain text files; memory: the filters' text). bytes_per_second is
// the speed over the text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/index/IndexFormat.h"
#include "core/index/TextScanner.h"
#include "core/index/Trigram.h"

namespace {

using namespace tallowfin;

std::string Prose(bool cyrillic) {
    const char* const latin[] = {"the", "harbour", "master", "counted", "forty", "gulls", "on", "breakwater", "and",
                                 "wrote", "number", "in", "ledger", "that", "smelled", "of", "tar", "salt"};
    const char* const russian[] = {"\xD0\xB3\xD0\xB0\xD0\xB2\xD0\xB0\xD0\xBD\xD1\x8C",      // гавань
                                   "\xD0\xBC\xD0\xBE\xD1\x80\xD0\xB5",                      // море
                                   "\xD0\xB8",                                              // и
                                   "\xD1\x87\xD0\xB0\xD0\xB9\xD0\xBA\xD0\xB8",              // чайки
                                   "\xD0\xBD\xD0\xB0",                                      // на
                                   "\xD0\xBC\xD0\xBE\xD0\xBB\xD1\x83",                      // молу
                                   "\xD0\xBA\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x82\xD0\xB0\xD0\xBD",  // капитан
                                   "\xD1\x81\xD1\x87\xD0\xB8\xD1\x82\xD0\xB0\xD0\xBB"};      // считал
    std::mt19937 rng(7);
    std::string text;
    bool capital = true;
    while (text.size() < (8u << 20)) {
        std::string w = cyrillic ? russian[rng() % std::size(russian)] : latin[rng() % std::size(latin)];
        // A sentence starts with a capital (of the letters а-п, whose capitals keep the first byte).
        if (capital && !cyrillic) w[0] = static_cast<char>(w[0] - 0x20);
        if (capital && cyrillic && w[0] == '\xD0' && static_cast<unsigned char>(w[1]) >= 0xB0)
            w[1] = static_cast<char>(static_cast<unsigned char>(w[1]) - 0x20);
        text += w;
        capital = rng() % 9 == 0;
        text += capital ? ".\n" : " ";
    }
    return text;
}

// The codes of the byte tables alone: the scanner's code source before folding.
class CByteTableCodes : public ICodeSource {
public:
    CByteTableCodes(std::string_view text, TextRule rule) : m_Text(text), m_Rule(rule) {}
    int64_t Fill(uint8_t* out, int64_t max) override {
        size_t n = std::min(static_cast<size_t>(max), m_Text.size() - m_nPos);
        ByteCodes(m_Text, m_nPos, m_nPos + n, m_Rule, out);
        m_nPos += n;
        return static_cast<int64_t>(n);
    }

private:
    std::string_view m_Text;
    TextRule m_Rule;
    size_t m_nPos = 0;
};

// Sets each trigram's bit of its record in the hash rows of one block, as the
// indexer's sink does.
struct CRowSink {
    static constexpr bool kWantsTrigrams = true;
    std::vector<uint8_t>& m_Rows;
    int64_t m_nRecord = 0;
    void Trigram(uint8_t c1, uint8_t c2, uint8_t c3, int) {
        const int64_t r = m_nRecord % kRecordsPerBlock;
        m_Rows[static_cast<size_t>(HashRow(c1, c2, c3)) * kRowBytes + static_cast<size_t>(r / 8)] |=
            static_cast<uint8_t>(0x80 >> (r % 8));
    }
    int NewRecord() { return 0; }
    void RecordStarted(int64_t record, int64_t, int64_t) { m_nRecord = record; }
    void ChunkRead(int64_t) {}
    void StretchEntered(int64_t) {}
    bool CutOff() const { return false; }
    int End(int64_t, int64_t) { return 0; }
};

// Arguments: folding (0 before, 1 after), text (0 ASCII, 1 Cyrillic), rule (0 stream, 1 memory).
void BM_ScanPlainText(benchmark::State& state) {
    const bool fold = state.range(0) != 0;
    const std::string text = Prose(state.range(1) != 0);
    const TextRule rule = state.range(2) != 0 ? TextRule::Memory : TextRule::Stream;
    std::vector<uint8_t> rows(static_cast<size_t>(kHashRows) * kRowBytes);
    std::vector<uint8_t> window(CTextScanner<CRowSink>::kWindowBytes);
    for (auto _ : state) {
        CRowSink sink{rows};
        int rc;
        if (fold) {
            CMemoryCodes codes(text, rule);
            CTextScanner<CRowSink> scanner(codes, rule, static_cast<int64_t>(text.size()), window.data());
            rc = scanner.Run(sink);
        } else {
            CByteTableCodes codes(text, rule);
            CTextScanner<CRowSink> scanner(codes, rule, static_cast<int64_t>(text.size()), window.data());
            rc = scanner.Run(sink);
        }
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetLabel(std::string(fold ? "after (folding)" : "before (byte tables)") +
                   (state.range(1) ? ", Cyrillic UTF-8" : ", ASCII") + (state.range(2) ? ", memory" : ", stream"));
}
BENCHMARK(BM_ScanPlainText)
    ->ArgNames({"fold", "cyrillic", "memory"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
