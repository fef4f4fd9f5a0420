/*
 * Converts text to UTF-8 by code page number. Page 1252, numbers of 0 or less and pages iconv
 * cannot open go through the built-in table, while 65001 is copied unchecked. Other pages use an
 * iconv descriptor that the decoder opens once, keeps for later calls and closes in its
 * destructor.
 */
#include "core/index/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace tallowfin {
namespace {

// Bytes 0x80-0x9F of Windows-1252; the rest of the page is Latin-1. 0 marks a byte
// the page leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        char32_t cp = b;
        if (b >= 0x80 && b < 0xA0) cp = kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : 0xFFFD;
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace

// A failed iconv_open is kept in the map as -1, which must not be closed.
CCodePageDecoder::~CCodePageDecoder() {
    for (auto& [page, cd] : m_Converters)
        if (cd != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(cd));
}

std::string CCodePageDecoder::ToUtf8(std::string_view bytes, int codePage) {
    if (codePage == 65001) return std::string(bytes);
    if (codePage == 1252 || codePage <= 0) return Cp1252ToUtf8(bytes);
    auto it = m_Converters.find(codePage);
    if (it == m_Converters.end()) {
        const std::string name = codePage == 10000 ? "MACINTOSH" : "CP" + std::to_string(codePage);
        // The failure is stored too, so an unknown page is tried only once.
        it = m_Converters.emplace(codePage, reinterpret_cast<void*>(iconv_open("UTF-8", name.c_str()))).first;
    }
    if (it->second == reinterpret_cast<void*>(-1)) return Cp1252ToUtf8(bytes);
    auto cd = static_cast<iconv_t>(it->second);
    // The descriptor is shared between calls, so any shift state left by the previous text is
    // cleared first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    std::string in(bytes);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        // E2BIG only means that the 256-byte buffer is full; the next round goes on from inPtr.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or incomplete sequence: one byte becomes the replacement character.
            out += "\xEF\xBF\xBD";
            ++inPtr;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

}  // namespace tallowfin
