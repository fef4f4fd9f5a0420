// The fixed character classes that stand in for the start-up locale: ASCII as in
// the C locale, and every byte 0x80-0xFF a letter that is neither upper nor lower
// case, so UTF-8 and Latin-1 words stay whole on every machine.
#pragma once

#include <array>
#include <cstdint>

namespace tallowfin::charclass {

enum : uint8_t { kAlpha = 1, kDigit = 2, kUpper = 4, kLower = 8, kSpace = 16, kPunct = 32, kCntrl = 64 };

constexpr std::array<uint8_t, 256> MakeTable() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        uint8_t v = 0;
        if (c >= 'A' && c <= 'Z') v = kAlpha | kUpper;
        else if (c >= 'a' && c <= 'z') v = kAlpha | kLower;
        else if (c >= '0' && c <= '9') v = kDigit;
        else if (c == ' ' || (c >= '\t' && c <= '\r')) v = kSpace;
        else if (c > ' ' && c < 0x7F) v = kPunct;
        else if (c < ' ' || c == 0x7F) v = kCntrl;
        else v = kAlpha;  // 0x80-0xFF
        if (c >= '\t' && c <= '\r') v |= kCntrl;
        t[static_cast<size_t>(c)] = v;
    }
    return t;
}

inline constexpr std::array<uint8_t, 256> kTable = MakeTable();

constexpr bool IsAlpha(unsigned char c) { return kTable[c] & kAlpha; }
constexpr bool IsDigit(unsigned char c) { return kTable[c] & kDigit; }
constexpr bool IsAlnum(unsigned char c) { return kTable[c] & (kAlpha | kDigit); }
constexpr bool IsUpper(unsigned char c) { return kTable[c] & kUpper; }
constexpr bool IsLower(unsigned char c) { return kTable[c] & kLower; }
constexpr bool IsSpace(unsigned char c) { return kTable[c] & kSpace; }
constexpr bool IsPunct(unsigned char c) { return kTable[c] & kPunct; }
constexpr bool IsCntrl(unsigned char c) { return kTable[c] & kCntrl; }
constexpr unsigned char ToUpper(unsigned char c) { return IsLower(c) ? static_cast<unsigned char>(c - 32) : c; }
constexpr unsigned char ToLower(unsigned char c) { return IsUpper(c) ? static_cast<unsigned char>(c + 32) : c; }

}  // namespace tallowfin::charclass
