// The tokeniser: folding, the two word-character rules, and the cutting of a text into
// records, checked against a reader written the slow way (a 321-byte stream buffer fed
// 256 bytes at a time, and a memory reader that steps one byte at a time).
#include "core/index/CaseFold.h"
#include "core/index/Tokeniser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <tuple>

#include "support/TempDir.h"

namespace tallowfin {
namespace {

using Trigram = std::tuple<int64_t, std::string>;  // record, three folded codes

std::vector<Trigram> Trigrams(std::string_view text, TextRule rule) {
    std::vector<Trigram> out;
    ScanTrigrams(text, rule, [&](int64_t rec, unsigned char a, unsigned char b, unsigned char c) {
        out.emplace_back(rec, std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
    });
    return out;
}

std::vector<std::string> TrigramTexts(std::string_view text, TextRule rule) {
    std::vector<std::string> out;
    for (auto& [rec, t] : Trigrams(text, rule)) out.push_back(t);
    return out;
}

// The slow reader: one byte per call, the stream through the 321-byte buffer whose
// byte 64 keeps the last byte of the previous chunk. New records take the number of
// the stretch in which the boundary took effect.
struct SlowScan {
    std::vector<Trigram> trigrams;
    std::vector<RecordSpan> spans{{0, 0}};
    int64_t lastRecord = 0;
};

// The code of every byte, found a character at a time from the classes (CharClass.h)
// of the text with its UTF-8 letters folded (CaseFold.h, FoldCharacter: the bytes a fold
// frees kSkipCode).
std::vector<uint8_t> SlowCodes(const std::string& data, TextRule rule) {
    const auto* t = reinterpret_cast<const unsigned char*>(data.data());
    const size_t n = data.size();
    std::vector<uint8_t> codes(n, 0);
    for (size_t i = 0; i < n;) {
        int length = 0;
        const uint8_t cls = charclass::ClassAt(t + i, n - i, length);
        const size_t end = i + static_cast<size_t>(length);
        int nextLength = 0;
        const bool nextIsText = end < n && !(charclass::ClassAt(t + end, n - end, nextLength) & charclass::kSpace);
        if (length == 1) {
            const unsigned char f = FoldChar(t[i]);
            const bool word = charclass::IsAlnum(f) ||
                              (rule == TextRule::Stream ? charclass::IsPunct(f) && nextIsText
                                                        : f == '\'' || f == '+' || f == '-');
            codes[i] = word ? f : 0;
        } else {
            const bool word = (cls & charclass::kAlpha) || (rule == TextRule::Stream && (cls & charclass::kPunct) && nextIsText);
            unsigned char folded[4];
            int foldedLength = length;
            if (cls & charclass::kAlpha) FoldCharacter(t + i, n - i, true, folded, foldedLength);
            else std::memcpy(folded, t + i, static_cast<size_t>(length));
            for (size_t k = i; k < end; ++k)
                codes[k] = !word ? 0 : static_cast<int>(k - i) < foldedLength ? folded[k - i] : kSkipCode;
        }
        i = end;
    }
    return codes;
}

SlowScan SlowStream(const std::string& data) {
    const std::vector<uint8_t> codes = SlowCodes(data, TextRule::Stream);
    SlowScan out;
    unsigned char buf[321] = {};
    size_t filePos = 0;
    int64_t chunks = 0;
    auto readChunk = [&]() {
        size_t n = std::min<size_t>(256, data.size() - filePos);
        std::memcpy(buf + 65, data.data() + filePos, n);
        filePos += n;
        if (n) ++chunks;
        return static_cast<int>(n);
    };
    int n = readChunk();
    if (n == 0) return out;
    buf[64] = 'x';
    int pos = 64, end = 65 + n;
    bool flag = false;
    auto offset = [&](int p) { return (chunks - 1) * 256 + (p - 65); };
    auto next = [&]() -> int {
        ++pos;
        if (pos == end) {
            std::memmove(buf, buf + 256, 64);
            buf[64] = buf[320];
            int got = readChunk();
            pos -= 256;
            flag = true;
            end = 65 + got;
            if (got == 0) return 0;
        }
        return static_cast<int>(codes[static_cast<size_t>(offset(pos))]);
    };
    // A code of the word, passing over the bytes a fold freed.
    auto nextChar = [&]() {
        int c = next();
        while (c == kSkipCode) c = next();
        return c;
    };
    int64_t rec = 0;
    for (;;) {
        if (end == 65) break;
        if (flag && pos > 65) {
            int64_t stretch = chunks - 1;
            out.spans.back().end = offset(pos);
            rec = stretch;
            pos = 63;
            while (next() != 0) {
            }
            int64_t start = offset(pos) + 1;
            while (static_cast<int64_t>(out.spans.size()) <= rec) out.spans.push_back({start, start});
            flag = false;
        }
        int c1 = nextChar();
        if (!c1) continue;
        int c2 = nextChar();
        if (!c2) continue;
        for (;;) {
            int c3 = nextChar();
            if (!c3) break;
            out.trigrams.emplace_back(rec, std::string{static_cast<char>(c1), static_cast<char>(c2), static_cast<char>(c3)});
            c1 = c2;
            c2 = c3;
        }
    }
    out.spans.back().end = static_cast<int64_t>(data.size());
    out.lastRecord = rec;
    return out;
}

SlowScan SlowMemory(const std::string& data) {
    const std::vector<uint8_t> codes = SlowCodes(data, TextRule::Memory);
    SlowScan out;
    int64_t len = static_cast<int64_t>(data.size());
    int64_t p = -1;
    bool flag = false;
    auto next = [&]() -> int {
        ++p;
        if (p == len) return 0;
        if (!flag && p > 0 && p % 256 == 0) flag = true;
        return static_cast<int>(codes[static_cast<size_t>(p)]);
    };
    auto nextChar = [&]() {
        int c = next();
        while (c == kSkipCode) c = next();
        return c;
    };
    int64_t rec = 0;
    for (;;) {
        if (p >= len - 1) break;
        if (flag && p > 0) {
            out.spans.back().end = p;
            rec = p / 256;
            p = (p / 256) * 256 - 1;
            while (next() != 0) {
            }
            while (static_cast<int64_t>(out.spans.size()) <= rec) out.spans.push_back({p + 1, p + 1});
            flag = false;
        }
        int c1 = nextChar();
        if (!c1) continue;
        int c2 = nextChar();
        if (!c2) continue;
        for (;;) {
            int c3 = nextChar();
            if (!c3) break;
            out.trigrams.emplace_back(rec, std::string{static_cast<char>(c1), static_cast<char>(c2), static_cast<char>(c3)});
            c1 = c2;
            c2 = c3;
        }
    }
    out.spans.back().end = len;
    out.lastRecord = rec;
    return out;
}

TEST(FoldTable, FoldsLowerCaseAndAccentedLetters) {
    const std::pair<int, int> cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'0', '0'}, {'\'', '\''}, {0x81, 0x9A}, {0x82, 'E'}, {0x88, 'E'},
        {0x8A, 'E'}, {0x83, 'A'}, {0xA0, 'A'}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 'C'}, {0x8B, 'I'}, {0xA1, 'I'},
        {0x91, 0x92}, {0x93, 'O'}, {0xA2, 'O'}, {0x94, 0x99}, {0x96, 'U'}, {0xA3, 'U'}, {0x98, 'Y'}, {0xA4, 0xA5},
        {0x80, 0x80}, {0x9A, 0x9A}, {0xA5, 0xA5}, {0xFF, 0xFF}, {0, 0}, {'{', '{'},
    };
    for (auto [byte, folded] : cases) EXPECT_EQ(FoldChar(static_cast<unsigned char>(byte)), folded) << std::hex << byte;
}

TEST(WordCharacters, StreamAndMemoryRules) {
    // Punctuation joins a stream word only before a non-blank byte; the memory rule takes
    // only the apostrophe, plus and minus.
    EXPECT_EQ(StreamWordCode('.', 'g'), '.');
    EXPECT_EQ(StreamWordCode('.', ' '), 0);
    EXPECT_EQ(StreamWordCode('.', '\n'), 0);
    EXPECT_EQ(StreamWordCode('.', 0), '.');  // NUL is not white space
    EXPECT_EQ(StreamWordCode('.', -1), 0);   // the last byte of the text
    EXPECT_EQ(StreamWordCode('q', -1), 'Q');
    EXPECT_EQ(StreamWordCode(0x82, ' '), 'E');
    EXPECT_EQ(StreamWordCode(0x01, 'a'), 0);
    EXPECT_EQ(MemoryWordCode('\''), '\'');
    EXPECT_EQ(MemoryWordCode('+'), '+');
    EXPECT_EQ(MemoryWordCode('-'), '-');
    EXPECT_EQ(MemoryWordCode('.'), 0);
    EXPECT_EQ(MemoryWordCode(0), 0);
    EXPECT_EQ(MemoryWordCode(0xE9), 0xE9);
}

TEST(Tokeniser, SmallTextsByBothRules) {
    struct Case {
        std::string text;
        std::vector<std::string> stream, memory;
    };
    const Case cases[] = {
        {"a an and", {"AND"}, {"AND"}},
        {"don't", {"DON", "ON'", "N'T"}, {"DON", "ON'", "N'T"}},
        {"e.g. next", {"E.G", "NEX", "EXT"}, {"NEX", "EXT"}},
        {"caf\x82", {"CAF", "AFE"}, {"CAF", "AFE"}},
        {"end.", {"END"}, {"END"}},  // a full stop at the text's end is a separator
        {"x+y=z", {"X+Y", "+Y=", "Y=Z"}, {"X+Y"}},
        {std::string("abc\0de", 6), {"ABC"}, {"ABC"}},
        {"", {}, {}},
        // UTF-8 characters by their classes: quotes are punctuation, which a stream word
        // keeps before a character that is not white space.
        {"\xE2\x80\x9Chello\xE2\x80\x9D; x",
         {"\xE2\x80\x9C", "\x80\x9CH", "\x9CHE", "HEL", "ELL", "LLO", "LO\xE2", "O\xE2\x80", "\xE2\x80\x9D"},
         {"HEL", "ELL", "LLO"}},
        {"non\xC2\xA0" "breaking", {"NON", "BRE", "REA", "EAK", "AKI", "KIN", "ING"},
         {"NON", "BRE", "REA", "EAK", "AKI", "KIN", "ING"}},
        {"ab.\xC2\xA0" "cde", {"CDE"}, {"CDE"}},  // punctuation before a no-break space
        {"em\xE2\x80\x94" "dash",
         {"EM\xE2", "M\xE2\x80", "\xE2\x80\x94", "\x80\x94" "D", "\x94" "DA", "DAS", "ASH"}, {"DAS", "ASH"}},
        {"tacos\xF0\x9F\x8C\xAE", {"TAC", "ACO", "COS"}, {"TAC", "ACO", "COS"}},
        {"\xE2\x80\x8F\xD7\xA9\xD7\x9C\xE2\x80\x8F ", {"\xE2\x80\x8F", "\x80\x8F\xD7", "\x8F\xD7\xA9",
                                                       "\xD7\xA9\xD7", "\xA9\xD7\x9C"},
         {"\xD7\xA9\xD7", "\xA9\xD7\x9C"}},  // a Hebrew word after a bidirectional mark
        {"\xC3\x89T\xC3\x89", {"ETE"}, {"ETE"}},                                  // ÉTÉ: accents fold away
        {"e\xCC\x81t\xC3\xA9", {"ETE"}, {"ETE"}},                                 // e + U+0301, té
        {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", {"\xD0\xB5\xD0", "\xB5\xD0\xBB", "\xD0\xBB\xD0", "\xBB\xD0\xBA",
                                                "\xD0\xBA\xD0", "\xBA\xD0\xB0"},
         {"\xD0\xB5\xD0", "\xB5\xD0\xBB", "\xD0\xBB\xD0", "\xBB\xD0\xBA", "\xD0\xBA\xD0", "\xBA\xD0\xB0"}},  // Ёлка as елка
        {"\xE9t\xE9 ok", {"\xE9T\xE9"}, {"\xE9T\xE9"}},  // Latin-1 bytes are letters
        {"\xE5\x8C\x97\xE4\xBA\xAC", {"\xE5\x8C\x97", "\x8C\x97\xE4", "\x97\xE4\xBA", "\xE4\xBA\xAC"},
         {"\xE5\x8C\x97", "\x8C\x97\xE4", "\x97\xE4\xBA", "\xE4\xBA\xAC"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrigramTexts(c.text, TextRule::Stream), c.stream) << c.text;
        EXPECT_EQ(TrigramTexts(c.text, TextRule::Memory), c.memory) << c.text;
    }
}

TEST(Tokeniser, TextOfExactly256BytesIsOneRecord) {
    std::string text(250, ' ');
    text += "zebras";  // the last word ends on the last byte
    ASSERT_EQ(text.size(), 256u);
    for (TextRule rule : {TextRule::Stream, TextRule::Memory}) {
        auto t = Trigrams(text, rule);
        std::vector<Trigram> expected{{0, "ZEB"}, {0, "EBR"}, {0, "BRA"}, {0, "RAS"}};
        EXPECT_EQ(t, expected);
        EXPECT_EQ(ScanRecordSpans(text, rule).size(), 1u);
    }
}

TEST(Tokeniser, LongRunTakesTheNumberOfItsStretch) {
    // 600 letters from byte 0: the boundaries at 256 and 512 take effect only when the
    // run ends, in stretch 2; record 1 is passed over and stays empty.
    std::string text(600, 'q');
    text += " tail words";
    for (TextRule rule : {TextRule::Stream, TextRule::Memory}) {
        auto t = Trigrams(text, rule);
        ASSERT_EQ(t.size(), 598u + 2 + 3);
        EXPECT_EQ(t[0], (Trigram{0, "QQQ"}));
        EXPECT_EQ(t[597], (Trigram{0, "QQQ"}));
        EXPECT_EQ(t[598], (Trigram{2, "TAI"}));
        EXPECT_EQ(t.back(), (Trigram{2, "RDS"}));
        auto spans = ScanRecordSpans(text, rule);
        ASSERT_EQ(spans.size(), 3u);
        EXPECT_EQ(spans[0].start, 0);
        EXPECT_EQ(spans[0].end, 600);
        EXPECT_EQ(spans[1].start, 601);
        EXPECT_EQ(spans[1].end, 601);
        EXPECT_EQ(spans[2].start, 601);
        EXPECT_EQ(spans[2].end, static_cast<int64_t>(text.size()));
    }
}

TEST(Tokeniser, WordsAtARecordBoundary) {
    // The boundary takes effect after the word that runs over it. A stream record
    // rewinds to the last byte of the chunk before and reads again the words since the
    // boundary; a memory record skips the word at the start of its stretch.
    struct Case {
        const char* name;
        std::string text;
        std::vector<Trigram> stream, memory;
    };
    const Case cases[] = {
        {"word over the boundary", std::string(253, ' ') + "alpha beta",
         {{0, "ALP"}, {0, "LPH"}, {0, "PHA"}, {1, "BET"}, {1, "ETA"}},
         {{0, "ALP"}, {0, "LPH"}, {0, "PHA"}, {1, "BET"}, {1, "ETA"}}},
        {"word at the stretch start, text ends with it", std::string(256, ' ') + "wordy",
         {{0, "WOR"}, {0, "ORD"}, {0, "RDY"}},
         {{0, "WOR"}, {0, "ORD"}, {0, "RDY"}}},
        {"word at the stretch start", std::string(256, ' ') + "wordy more",
         {{0, "WOR"}, {0, "ORD"}, {0, "RDY"}, {1, "WOR"}, {1, "ORD"}, {1, "RDY"}, {1, "MOR"}, {1, "ORE"}},
         {{0, "WOR"}, {0, "ORD"}, {0, "RDY"}, {1, "MOR"}, {1, "ORE"}}},
        {"chunk starting with a separator", std::string(257, ' ') + "word more",
         {{0, "WOR"}, {0, "ORD"}, {1, "WOR"}, {1, "ORD"}, {1, "MOR"}, {1, "ORE"}},
         {{1, "WOR"}, {1, "ORD"}, {1, "MOR"}, {1, "ORE"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trigrams(c.text, TextRule::Stream), c.stream) << c.name;
        EXPECT_EQ(Trigrams(c.text, TextRule::Memory), c.memory) << c.name;
    }
}

std::string RandomText(std::mt19937& rng, size_t length) {
    static const char kPieces[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:'+-=()\"";
    // Letters, marks, punctuation and white space of two, three and four bytes.
    static const char* const kWide[] = {"\xC3\xA9", "\xC3\x89", "\xCC\x81", "\xC2\xA0", "\xE2\x80\x9C", "\xE2\x80\x94",
                                        "\xE2\x80\x8F", "\xE3\x80\x80", "\xE5\x8C\x97", "\xF0\x9F\x8C\xAE",
                                        "\xE2\x80\xA8", "\xD7\xA9"};
    std::string text;
    std::uniform_int_distribution<int> kind(0, 99);
    while (text.size() < length) {
        int k = kind(rng);
        if (k < 10) {
            text += kWide[std::uniform_int_distribution<size_t>(0, std::size(kWide) - 1)(rng)];
        } else if (k < 13) {
            text.append(std::uniform_int_distribution<size_t>(200, 900)(rng), 'w');  // a long run
        } else if (k < 58) {
            size_t n = std::uniform_int_distribution<size_t>(1, 12)(rng);
            for (size_t i = 0; i < n; ++i) text += kPieces[std::uniform_int_distribution<size_t>(0, sizeof kPieces - 2)(rng)];
        } else if (k < 85) {
            text += ' ';
        } else if (k < 92) {
            text += '\n';
        } else {
            text += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
        }
    }
    text.resize(length);
    return text;
}

TEST(Tokeniser, MatchesTheByteByByteReaders) {
    std::mt19937 rng(20261215);
    std::vector<size_t> lengths{1, 2, 3, 255, 256, 257, 511, 512, 513, 1000, 4096, 70000};
    for (int i = 0; i < 60; ++i) lengths.push_back(std::uniform_int_distribution<size_t>(1, 20000)(rng));
    for (size_t len : lengths) {
        std::string text = RandomText(rng, len);
        SlowScan slowS = SlowStream(text);
        SlowScan slowM = SlowMemory(text);
        ASSERT_EQ(Trigrams(text, TextRule::Stream), slowS.trigrams) << "stream, length " << len;
        ASSERT_EQ(Trigrams(text, TextRule::Memory), slowM.trigrams) << "memory, length " << len;
        ASSERT_EQ(ScanRecordSpans(text, TextRule::Stream), slowS.spans) << "stream, length " << len;
        ASSERT_EQ(ScanRecordSpans(text, TextRule::Memory), slowM.spans) << "memory, length " << len;
    }
}

TEST(Tokeniser, FileSpansMatchAcrossTheReadWindow) {
    // Larger than the read buffer and the code window, so both slide.
    std::mt19937 rng(7);
    std::string text = RandomText(rng, 700 * 1024 + 77);
    testing::TempDir dir;
    std::string path = dir.Write("big.txt", text);
    std::vector<RecordSpan> spans;
    ASSERT_TRUE(ScanFileRecordSpans(path, spans));
    SlowScan slow = SlowStream(text);
    EXPECT_EQ(spans, slow.spans);
    EXPECT_EQ(ScanRecordSpans(text, TextRule::Stream), slow.spans);
    EXPECT_EQ(Trigrams(text, TextRule::Stream), slow.trigrams);

    EXPECT_FALSE(ScanFileRecordSpans(dir / "missing.txt", spans));
    EXPECT_FALSE(ScanFileRecordSpans(dir.Write("empty.txt", ""), spans));
}

}  // namespace
}  // namespace tallowfin
