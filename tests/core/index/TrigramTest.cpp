// Pattern rows, the frequent trigram table, name rows.
#include "core/index/Trigram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace tallowfin {
namespace {

// Checks two ways of turning text into row numbers. A pattern trigram goes to PatternRow, which
// answers 512 plus the trigram's place when the sorted CFrequentTrigrams table holds it, and
// otherwise falls back on HashRow, whose result lies in 0 to 511. File names go through
// SplitFileName and NameRow into CNameRows, a bit matrix of 64 rows with one bit per item.
// Expected rows are written out as arithmetic on character codes, so a change in weights, sign or
// case folding shows up as a wrong number.
CFrequentTrigrams::Entry E(const char* s) { return {s[0], s[1], s[2], '\0'}; }

// The row is the low nine bits of c3 + 10 * c2 + 100 * c1, each code taken as signed. For 'C',
// 'A', 0xE9 that is -23 + 650 + 6700 = 7327, row 159; an unsigned 0xE9 (233) would give 7583, row
// 415. Negative sums need the mask, since % would keep the minus sign: -111 becomes 401.
TEST(PatternRowTest, HashRowTakesCodesAsSignedBytes) {
    struct Case {
        unsigned char c1, c2, c3;
        int row;
    } cases[] = {
        {'A', 'N', 'D', (68 + 10 * 78 + 100 * 65) % 512},        // 7348 -> 180
        {'1', '2', '3', (51 + 10 * 50 + 100 * 49) % 512},        // digits hash like letters
        {'C', 'A', 0xE9, (-23 + 10 * 65 + 100 * 67) % 512},      // 0xE9 counts as -23
        {0xFF, 0xFF, 0xFF, 512 - 111},                          // -111: low nine bits
        {0x80, 0x80, 0x80, (-128 * 111) & 511},                  // most negative sum
    };
    for (const Case& c : cases) EXPECT_EQ(HashRow(c.c1, c.c2, c.c3), c.row) << c.c1 << c.c2 << c.c3;
    EXPECT_EQ(HashRow('A', 'N', 'D'), 180);
    EXPECT_EQ(HashRow(0x80, 0x80, 0x80), 128);
}

// The row is 512 plus the index in the table, so the order of entries fixes the rows: "AND" 512,
// "ING" 513, "THE" 514.
TEST(PatternRowTest, FrequentTrigramsTakeRowsFrom512) {
    CFrequentTrigrams table;
    ASSERT_TRUE(table.Assign({E("AND"), E("ING"), E("THE")}));
    EXPECT_EQ(PatternRow(table, 'A', 'N', 'D'), 512);
    EXPECT_EQ(PatternRow(table, 'T', 'H', 'E'), 514);
    // Not in the table, or not three capitals: the hash row.
    EXPECT_EQ(PatternRow(table, 'A', 'N', 'Y'), HashRow('A', 'N', 'Y'));
    EXPECT_EQ(PatternRow(table, 'A', 'N', 'd'), HashRow('A', 'N', 'd'));
    // '[' is the code right after 'Z', so this catches a range check that reaches one too far.
    EXPECT_EQ(PatternRow(table, '[', 'N', 'D'), HashRow('[', 'N', 'D'));
    EXPECT_EQ(PatternRow(CFrequentTrigrams(), 'A', 'N', 'D'), 180);
}

TEST(PatternRowTest, TableLookupAnswersAsBinarySearch) {
    std::mt19937 rng(7);
    std::vector<int> all(kLetterTrigrams);
    // Each number stands for a trigram in base 26: 341 is 0 * 676 + 13 * 26 + 3, "AND". Sorting
    // the numbers therefore sorts the trigrams in byte order, as Assign demands.
    for (int i = 0; i < kLetterTrigrams; ++i) all[static_cast<size_t>(i)] = i;
    std::shuffle(all.begin(), all.end(), rng);
    std::vector<int> chosen(all.begin(), all.begin() + kFrequentTrigrams);
    std::sort(chosen.begin(), chosen.end());
    std::vector<CFrequentTrigrams::Entry> entries;
    for (int t : chosen)
        entries.push_back({static_cast<char>('A' + t / 676), static_cast<char>('A' + t / 26 % 26),
                           static_cast<char>('A' + t % 26), '\0'});
    CFrequentTrigrams table;
    ASSERT_TRUE(table.Assign(entries));
    // Every trigram of capitals is looked up, absent ones too, and must match a plain binary
    // search over the same entries: the index if found, else -1.
    for (int a = 'A'; a <= 'Z'; ++a)
        for (int b = 'A'; b <= 'Z'; ++b)
            for (int c = 'A'; c <= 'Z'; ++c) {
                const char key[3] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
                auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                           [](const CFrequentTrigrams::Entry& e, const char* k) {
                                               return std::memcmp(e.data(), k, 3) < 0;
                                           });
                int expected = it != entries.end() && std::memcmp(it->data(), key, 3) == 0
                                   ? static_cast<int>(it - entries.begin())
                                   : -1;
                ASSERT_EQ(table.Find(static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                     static_cast<unsigned char>(c)),
                          expected);
            }
}

// A refused table must also leave nothing of the earlier one, so "ING" is loaded first and must be
// gone afterwards. The size limit is tested from both sides: 257 entries fail, 256 pass.
TEST(PatternRowTest, AssignRefusesTablesABinarySearchCouldMisread) {
    std::vector<CFrequentTrigrams::Entry> tooMany;
    for (int i = 0; i < 257; ++i)
        tooMany.push_back({'A', static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26), '\0'});
    const std::vector<std::vector<CFrequentTrigrams::Entry>> bad = {
        {E("THE"), E("AND")},                      // not ascending
        {E("AND"), E("AND")},                      // duplicate
        {E("AND"), E("aNY")},                      // not a capital
        {E("AN1")},                                // digit
        {{'A', 'N', 'D', 'X'}},                    // no NUL
        tooMany,
    };
    for (const auto& entries : bad) {
        CFrequentTrigrams table;
        table.Assign({E("ING")});
        EXPECT_FALSE(table.Assign(entries));
        EXPECT_EQ(table.Count(), 0);
        EXPECT_EQ(table.Find('I', 'N', 'G'), -1);
    }
    tooMany.pop_back();
    CFrequentTrigrams table;
    EXPECT_TRUE(table.Assign(tooMany));
    // The last entry left is i = 255: 255 / 26 = 9 gives 'J', 255 % 26 = 21 gives 'V'.
    EXPECT_EQ(table.Find('A', 'J', 'V'), 255);
}

// Texts of one or two characters give a single row; longer ones give a row for each run of three,
// so ".txt" gives two, for ".TX" and "TXT".
TEST(NameRowTest, RowsOfShortAndLongTexts) {
    struct Case {
        std::string text;
        std::vector<int> rows;
    } cases[] = {
        {".c", {(67 + 10 * 46) % 64}},              // 15: folded 'C' after the dot
        {"a", {65 % 64}},                           // 1: folded to 'A'
        {"ab", {(66 + 10 * 65) % 64}},              // 12
        {"abc", {(67 + 10 * 66 + 100 * 65) % 64}},  // 59
        {".txt", {(88 + 10 * 84 + 100 * 46) % 64, (84 + 10 * 88 + 100 * 84) % 64}},
        {"\xE9", {(-23) & 63}},                     // 41: signed
        {"\x82", {69 % 64}},                        // 0x82 folds to 'E'
        {"", {}},
        {std::string("ab\0cd", 5), {12}},           // the text ends at its NUL
    };
    for (const Case& c : cases) EXPECT_EQ(NameRow(c.text), c.rows) << c.text;
    EXPECT_EQ(NameRow(".c"), std::vector<int>{15});
}

// The dot stays with the extension, and a name without one has an empty extension.
TEST(NameRowTest, SplitAtTheLastDot) {
    struct Case {
        const char* name;
        const char* base;
        const char* extension;
    } cases[] = {
        {"notes.txt", "notes", ".txt"},
        {"README", "README", ""},
        {"archive.tar.gz", "archive.tar", ".gz"},
        {"a.", "a", "."},
    };
    for (const Case& c : cases) {
        std::string_view base, extension;
        SplitFileName(c.name, base, extension);
        EXPECT_EQ(base, c.base) << c.name;
        EXPECT_EQ(extension, c.extension) << c.name;
    }
}

TEST(NameRowTest, NameRowsSetTheItemBitInEveryRowOfBaseAndExtension) {
    CNameRows rows;
    rows.Reset(10);
    ASSERT_EQ(rows.RowLength(), 2);
    ASSERT_EQ(rows.Bytes().size(), 128u);
    rows.Add(9, "a.c");  // base "a" -> row 1, extension ".c" -> row 15
    std::vector<uint8_t> expected(128, 0);
    // Bits count from the high end of a byte: item 9 is in byte 9 / 8 = 1, under mask 0x80 >> 1 =
    // 0x40.
    expected[1 * 2 + 1] = 0x40;   // bit 9 of row 1
    expected[15 * 2 + 1] = 0x40;  // bit 9 of row 15
    EXPECT_EQ(rows.Bytes(), expected);

    rows.Add(0, "b.c");  // row 2 and row 15
    // Candidates are the AND of the name's rows. Row 15 now holds items 0 and 9, but row 1 only
    // item 9, so item 0 drops out.
    std::vector<uint8_t> acc = rows.Candidates("a.c");
    EXPECT_EQ(acc, (std::vector<uint8_t>{0x00, 0x40}));
    acc = rows.Candidates("x.c");  // "x" -> row 88 % 64 = 24: nobody
    EXPECT_EQ(acc, (std::vector<uint8_t>{0x00, 0x00}));

    // Load wants exactly 64 rows of whole bytes: 10 items need 128 bytes, and 17 items round up to
    // 3 bytes a row.
    EXPECT_FALSE(rows.Load(10, std::vector<uint8_t>(127)));
    EXPECT_TRUE(rows.Load(17, std::vector<uint8_t>(64 * 3)));
    EXPECT_EQ(rows.RowLength(), 3);
}

}  // namespace
}  // namespace tallowfin
