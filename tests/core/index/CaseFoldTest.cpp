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
        const std::string text = c.m_pText;
        const auto* t = reinterpret_cast<const unsigned char*>(text.data());
        for (size_t i = 0; i < text.size(); ++i)
            EXPECT_EQ(FoldedByteAt(t, static_cast<int64_t>(i), static_cast<int64_t>(text.size())),
                      static_cast<unsigned char>(c.m_pFolded[i]));
    }
    EXPECT_FALSE(HasUpperUtf8("\xD0\xBF\xCF\x82"));  // пς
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
