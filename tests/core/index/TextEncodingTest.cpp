// The conversions of text files to UTF-8: which encoding a file's bytes show, and the
// text each gives.
#include "core/index/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tallowfin {
namespace {

TEST(TextEncoding, FilesAndTheirUtf8Text) {
    const struct {
        const char* name;
        // Rows containing NUL bytes pass an explicit length, since a plain literal would end at
        // its first NUL.
        std::string bytes;
        // With no UTF-16 mark, one malformed sequence makes the whole file Windows-1252: the cut
        // E2 80 after "ab" reads as â and €.
        TextEncoding encoding;
        // The surrogate pair D83C DF2E gives 0x10000 + (0x3C << 10) + 0x32E = U+1F32E, one
        // four-byte sequence.
        std::string text;
    } cases[] = {
        {"ASCII", "plain", TextEncoding::Utf8, "plain"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "caf\xC3\xA9", TextEncoding::Utf8, "\xEF\xBB\xBF" "caf\xC3\xA9"},
        {"UTF-16LE", std::string("\xFF\xFE" "a\0\xE9\0\x1C\x20", 8), TextEncoding::Utf16Le, "a\xC3\xA9\xE2\x80\x9C"},
        {"UTF-16BE", std::string("\xFE\xFF\0a\x4E\x2D", 6), TextEncoding::Utf16Be, "a\xE4\xB8\xAD"},
        {"UTF-16 surrogate pair", std::string("\xFF\xFE\x3C\xD8\x2E\xDF", 6), TextEncoding::Utf16Le, "\xF0\x9F\x8C\xAE"},
        {"UTF-16 lone surrogate and odd byte", std::string("\xFF\xFE\x3C\xD8x\0y", 7), TextEncoding::Utf16Le,
         "\xEF\xBF\xBDx\xEF\xBF\xBD"},
        {"Windows-1252", "\x93na\xEFve\x94 \x80\x81\x9F", TextEncoding::Windows1252,
         "\xE2\x80\x9Cna\xC3\xAFve\xE2\x80\x9D \xE2\x82\xAC\xC2\x81\xC5\xB8"},
        {"a stray continuation byte", "ok \xA9", TextEncoding::Windows1252, "ok \xC2\xA9"},
        {"an overlong form", "\xC0\xAF", TextEncoding::Windows1252, "\xC3\x80\xC2\xAF"},
        {"an encoded surrogate", "\xED\xA0\x80", TextEncoding::Windows1252, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"a sequence cut at the end", "ab\xE2\x80", TextEncoding::Windows1252, "ab\xC3\xA2\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodingOfFile(c.bytes), c.encoding) << c.name;
        EXPECT_EQ(ToUtf8(c.bytes, EncodingOfFile(c.bytes)), c.text) << c.name;
        // Written back, a text that lost nothing gives the file's bytes again.
        std::string back;
        // U+FFFD replaces input that is lost: the lone D83C and the odd last byte cannot be
        // restored.
        if (c.text.find("\xEF\xBF\xBD") != std::string::npos) continue;
        // The UTF-16 texts hold no mark, so FromUtf8 has to put FF FE or FE FF back in front.
        EXPECT_TRUE(FromUtf8(c.text, c.encoding, back)) << c.name;
        EXPECT_EQ(back, c.bytes) << c.name;
    }
    // Filled beforehand to show that a failed conversion leaves the caller's string untouched.
    std::string bytes = "kept";
    EXPECT_FALSE(FromUtf8("\xE2\x9C\x93", TextEncoding::Windows1252, bytes));  // U+2713 is not in the code page
    EXPECT_EQ(bytes, "kept");
    EXPECT_TRUE(IsValidUtf8(std::string(40, 'x') + "\xF0\x9F\x8C\xAE" + std::string(40, 'y')));
    // F4 is a valid lead byte up to F4 8F BF BF, so the second byte decides: this sequence would
    // be 0x110000.
    EXPECT_FALSE(IsValidUtf8(std::string(40, 'x') + "\xF4\x90\x80\x80"));  // past U+10FFFF
}

}  // namespace
}  // namespace tallowfin
