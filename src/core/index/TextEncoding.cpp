// The conversions of UTF-16 and Windows-1252 text files to UTF-8.
#include "core/index/TextEncoding.h"

#include <algorithm>
#include <cstdint>

#include "core/platform/CharClass.h"
#include "core/platform/File.h"
#include "core/platform/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallowfin {

namespace {

// Windows-1252 0x80-0x9F.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // Rounds down, so an odd last byte is no unit; it is handled after the loop.
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) -> char32_t {
        return bigEndian ? (char32_t{b[2 * i]} << 8) | b[2 * i + 1] : (char32_t{b[2 * i + 1]} << 8) | b[2 * i];
    };
    // Unit 0 is skipped without being looked at, so callers must pass bytes that begin with the
    // mark.
    for (size_t i = 1; i < units; ++i) {  // unit 0 is the byte order mark
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            // The low half is then skipped so that it is not taken for a lone surrogate.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    if (bytes.size() % 2 != 0) AppendUtf8(out, 0xFFFD);
    return out;
}

std::string FromWindows1252(std::string_view bytes) {
    std::string out;
    // Leaves an eighth more room, since each byte from 0x80 up grows to two or three bytes.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) out += ch;
        else if (c < 0xA0) AppendUtf8(out, kWindows1252High[c - 0x80]);
        else AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

TextEncoding EncodingOfHead(std::string_view head) {
    // Both sides are of type char, so the comparison holds whether char is signed or not.
    if (head.size() >= 2 && head[0] == '\xFF' && head[1] == '\xFE') return TextEncoding::Utf16Le;
    if (head.size() >= 2 && head[0] == '\xFE' && head[1] == '\xFF') return TextEncoding::Utf16Be;
    return TextEncoding::Utf8;
}

// Skips ASCII sixteen bytes at a time where SSE2 is present: the mask collects the top bit of each
// byte and is 0 when none is set. Other bytes go through DecodeUtf8 one character at a time. Empty
// input is valid.
bool IsValidUtf8(std::string_view bytes) {
    const auto* t = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        while (i + 16 <= n && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i))) == 0) i += 16;
        // The blocks may end exactly at n, and t[i] would then lie past the end.
        if (i >= n) break;
#endif
        if (t[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int length = charclass::DecodeUtf8(t + i, n - i, cp);
        if (!length) return false;
        i += static_cast<size_t>(length);
    }
    return true;
}

std::string ToUtf8(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16Le: return FromUtf16(bytes, false);
        case TextEncoding::Utf16Be: return FromUtf16(bytes, true);
        case TextEncoding::Windows1252: return FromWindows1252(bytes);
        case TextEncoding::Utf8: break;
    }
    return std::string(bytes);
}

// Builds the result in a local string and moves it out at the end, so bytes keeps its old content
// on failure.
bool FromUtf8(std::string_view text, TextEncoding encoding, std::string& bytes) {
    if (encoding == TextEncoding::Utf8) {
        bytes.assign(text);
        return true;
    }
    std::string out;
    const bool bigEndian = encoding == TextEncoding::Utf16Be;
    auto unit = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    // ToUtf8 drops the mark, so it is put back here; EncodingOfFile needs it to recognise the file
    // again.
    if (encoding != TextEncoding::Windows1252) unit(0xFEFF);
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = t[i];
        size_t length = 1;
        if (cp >= 0x80) {
            const int n = charclass::DecodeUtf8(t + i, text.size() - i, cp);
            if (!n) return false;
            length = static_cast<size_t>(n);
        }
        i += length;
        if (encoding == TextEncoding::Windows1252) {
            if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
                out += static_cast<char>(cp);
                continue;
            }
            // The position in the table gives the byte: U+2019 stands at index 18 and becomes 0x80
            // + 18 = 0x92.
            const char16_t* high = std::find(kWindows1252High, kWindows1252High + 32, cp);
            if (high == kWindows1252High + 32) return false;
            out += static_cast<char>(0x80 + (high - kWindows1252High));
        } else if (cp >= 0x10000) {
            // Splits the 20 bits above 0x10000 in two: for U+1F600, 0xF600 >> 10 = 0x3D gives
            // D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    bytes = std::move(out);
    return true;
}

// Needs the whole file, as one bad byte anywhere decides for Windows-1252. The bytes 63 61 66 E9
// have no mark, and E9 starts a sequence that never ends, so they are read as Windows-1252.
TextEncoding EncodingOfFile(std::string_view bytes) {
    const TextEncoding bom = EncodingOfHead(bytes);
    if (bom != TextEncoding::Utf8) return bom;
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

int LoadConvertedText(const std::string& path, std::string& text) {
    CFile file;
    if (!file.Open(path, OpenMode::Read, Share::Shared)) return -1;
    std::string bytes;
    char buf[64 * 1024];
    for (;;) {
        // Reads until 0 comes back, as a short read does not mean the end. On an error text is
        // left untouched.
        const int64_t n = file.Read(buf, sizeof buf);
        if (n < 0) return -1;
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    text = ToUtf8(bytes, EncodingOfFile(bytes));
    return 0;
}

}  // namespace tallowfin
