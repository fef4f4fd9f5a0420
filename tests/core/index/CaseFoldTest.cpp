// Case folding of UTF-8 letters: the fold of single letters, what is left alone, and
// the scanner's codes, which must be those of the folded text however a stream's
// reads cut the letters.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/index/CaseFold.h"
#include "core/index/TextScanner.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

std::string Folded(std::string s) {
    FoldUtf8(s);
    return s;
}

TEST(CaseFoldTest, LettersFoldToTheirSimpleFoldOfTheSameLength) {
    struct Case {
        const char* m_pText;
        const char* m_pFolded;
        bool m_bUpper;
    } cases[] = {
        {"\xC3\x89" "lan", "\xC3\xA9" "lan", true},                                  // Élan
        {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8", true},               // ПРИ: Р changes its first byte
        {"\xCE\xA3\xCF\x82", "\xCF\x83\xCF\x83", true},                               // Σς: final sigma folds, is no capital
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\xB3" "d\xC5\xBA", true},        // Łódź
        {"\xC7\x85", "\xC7\x86", true},                                               // ǅ, title case
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},                               // Deseret, four bytes
        {"\xE1\xBA\x9E", "\xE1\xBA\x9E", false},                                      // ẞ: its fold ß is shorter
        {"\xE2\x84\xAA", "\xE2\x84\xAA", false},                                      // Kelvin sign: would fold to k
        {"\xC0\x89\xE0\x83\x89", "\xC0\x89\xE0\x83\x89", false},                      // overlong forms of É
        {"\xC3", "\xC3", false},                                                      // cut letter
        {"ABC abc", "ABC abc", false},                                                // ASCII is the byte table's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pText);
        EXPECT_EQ(Folded(c.m_pText), c.m_pFolded);
        EXPECT_EQ(HasUpperUtf8(c.m_pText), c.m_bUpper);
    }
    EXPECT_FALSE(HasUpperUtf8("\xD0\xBF\xCF\x82"));  // пς
}

// The text as FoldedByteAt reads it, "_" for a byte folded away.
std::string ReadFolded(const std::string& text, bool caseFold) {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const int b = FoldedByteAt(t, static_cast<int64_t>(i), static_cast<int64_t>(text.size()), caseFold);
        out += b == kFoldedAway ? '_' : static_cast<char>(b);
    }
    return out;
}

TEST(CaseFoldTest, AccentsFoldToTheBaseAndTheFreedBytesAway) {
    struct Case {
        const char* m_pText;
        const char* m_pAccents;  // folded by accents only
        const char* m_pBoth;     // by accents and case
        bool m_bDiacritic;
        std::u32string m_Marks;  // ClusterMarks of the first character
    } cases[] = {
        {"\xC3\xA9t\xC3\xA9", "e_te_", "E_tE_", true, U"\u0301"},                      // été
        {"\xC3\x89T\xC3\x89", "E_TE_", "E_TE_", true, U"\u0301"},                      // ÉTÉ
        {"e\xCC\x81t\xC3\xA9", "e__te_", "e__tE_", true, U"\u0301"},                   // e + U+0301, té
        {"\xC7\x98", "u_", "U_", true, U"\u0308\u0301"},                                // ǘ: two marks
        {"\xC3\xBC\xCC\x81", "u___", "U___", true, U"\u0308\u0301"},                    // ü + U+0301
        {"\xCE\x86", "\xCE\x91", "\xCE\xB1", true, U"\u0301"},                       // Ά: Α, α
        {"\xE1\xBC\x80", "\xCE\xB1_", "\xCE\xB1_", true, U"\u0313"},                  // ἀ: three bytes to two
        {"\xD0\x81\xD1\x91", "\xD0\x95\xD0\xB5", "\xD0\xB5\xD0\xB5", true, U"\u0308"},  // Ёё
        {"\xE2\x84\xAB", "A__", "A__", true, U"\u030A"},                                // Angstrom sign
        {"\xE2\x84\xA6", "\xE2\x84\xA6", "\xE2\x84\xA6", false, U""},                  // Ohm sign: one code point
        {"\xEA\xB0\x80", "\xEA\xB0\x80", "\xEA\xB0\x80", false, U""},                  // 가: Hangul stays
        {"\xD7\x91\xD6\xBC", "\xD7\x91\xD6\xBC", "\xD7\x91\xD6\xBC", false, U""},     // Hebrew point: another block
        {"x\xE2\x83\x9D", "x___", "x___", true, U"\u20DD"},                              // enclosing circle, 20D0-20FF
        {"\xC3", "\xC3", "\xC3", false, U""},                                          // cut letter
        {"\xC0\x89", "\xC0\x89", "\xC0\x89", false, U""},                                // overlong É
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pText);
        EXPECT_EQ(ReadFolded(c.m_pText, false), c.m_pAccents);
        EXPECT_EQ(ReadFolded(c.m_pText, true), c.m_pBoth);
        EXPECT_EQ(HasDiacritic(c.m_pText), c.m_bDiacritic);
        std::u32string marks = U"stale";
        const std::string text = c.m_pText;
        ClusterMarks(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0, marks);
        EXPECT_EQ(marks, c.m_Marks);
    }
    EXPECT_TRUE(HasAccentedForms("cafe"));
    EXPECT_TRUE(HasAccentedForms("\xD0\xB5"));  // е, the base of ё
    EXPECT_FALSE(HasAccentedForms("123 ++"));
}

TEST(CaseFoldTest, TermsFoldAsTheTextDoesWithTheirMarks) {
    const CFoldedTerm nfc = FoldTerm("Caf\xC3\xA9 au?", true, true);
    const CFoldedTerm nfd = FoldTerm("Cafe\xCC\x81 au?", true, true);
    EXPECT_EQ(nfc.m_strText, "CafE au?");  // ASCII as typed
    EXPECT_EQ(nfd.m_strText, "Cafe au?");
    ASSERT_EQ(nfc.m_Marks.size(), 8u);
    ASSERT_EQ(nfd.m_Marks.size(), 8u);
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(nfc.m_Marks[k], k == 3 ? U"\u0301" : U"") << k;
    EXPECT_EQ(nfc.m_Marks, nfd.m_Marks);
    // A mark that begins a word has no character to belong to.
    EXPECT_EQ(FoldTerm("\xCC\x81" "abc \xCC\x81" "d", false, true).m_strText, "abc d");
    EXPECT_TRUE(FoldTerm("\xCE\x86", false, false).m_Marks.empty());
}

std::vector<uint8_t> Codes(ICodeSource& source) {
    std::vector<uint8_t> codes, chunk(256 * 1024);
    for (;;) {
        int64_t n = source.Fill(chunk.data(), static_cast<int64_t>(chunk.size()));
        EXPECT_GE(n, 0);
        if (n <= 0) break;
        codes.insert(codes.end(), chunk.begin(), chunk.begin() + n);
    }
    return codes;
}

// Upper-case letters of two, three and four bytes at every alignment across the
// stream reader's buffer and the scanner's chunks give the codes of the folded text.
TEST(CaseFoldTest, ScannerCodesAreThoseOfTheFoldedText) {
    const std::string letters[] = {"\xD0\x9F", "\xC3\x89", "\xE1\xB8\x80", "\xF0\x90\x90\x80", "x"};
    std::string text;
    for (size_t i = 0; text.size() < CFileStreamCodes::kBufferBytes * 2 + 1000; ++i) {
        text += letters[i % 5];
        if (i % 7 == 0) text += ' ';
    }
    text += "\xD0\x9F";  // a letter as the last bytes
    const std::string folded = Folded(text);
    ASSERT_NE(folded, text);

    for (TextRule rule : {TextRule::Memory, TextRule::Stream}) {
        CMemoryCodes upper(text, rule), lower(folded, rule);
        EXPECT_EQ(Codes(upper), Codes(lower));
    }
    testing::TempDir dir;
    const std::string path = dir.Write("upper.txt", text);
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    CFileStreamCodes stream(fd);
    ASSERT_GT(stream.Prime(), 0);
    CMemoryCodes lower(folded, TextRule::Stream);
    EXPECT_EQ(Codes(stream), Codes(lower));
    ::close(fd);
}

}  // namespace
}  // namespace tallowfin
