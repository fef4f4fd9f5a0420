// The fixed character classes that stand in for the start-up locale, the same on every
// machine. A text is read as UTF-8, one character at a time:
//   - an ASCII byte has its class of the C locale;
//   - a valid UTF-8 sequence (the shortest form of a code point U+0080..U+10FFFF that
//     is not a surrogate) is one character, classed by its Unicode general category
//     (utf8proc's character data): L (letters), M (marks) and N (numbers) are
//     alphanumeric, Z (space, line and paragraph separators) white space, and every
//     other category (P punctuation, S symbols, C controls, format characters such as
//     the bidirectional marks, private use, unassigned) punctuation;
//   - any other byte 0x80-0xFF is a character of its own and a letter, so words of
//     8-bit text (Latin-1, code page 437) stay whole.
// Every byte of a multi-byte character has the class of the character. An
// alphanumeric character of the Han, Hiragana or Katakana scripts (the ranges of
// IsCjk) is also a word of its own: the whole-word rule of the matchers treats it as
// a boundary on both sides. Non-ASCII characters are never upper or lower case, digits
// or controls here (the case and accent rules are CaseFold.h's; a combining mark is
// alphanumeric here, and the accent fold makes it part of the letter before it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tallowfin::charclass {

enum : uint8_t { kAlpha = 1, kDigit = 2, kUpper = 4, kLower = 8, kSpace = 16, kPunct = 32, kCntrl = 64, kCjk = 128 };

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
        else v = kAlpha;  // 0x80-0xFF, as a byte that is not valid UTF-8
        if (c >= '\t' && c <= '\r') v |= kCntrl;
        t[static_cast<size_t>(c)] = v;
    }
    return t;
}

// The classes of single bytes: ASCII, and every other byte as one that is not valid UTF-8.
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

constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length (2 to 4) of the valid UTF-8 sequence of a code point of U+0080 or above
// that begins at t[0] (n bytes readable), with the code point in cp; 0 when t[0] begins
// none (an ASCII byte, a stray continuation byte, an overlong form, a surrogate, a
// sequence cut short).
constexpr int DecodeUtf8(const unsigned char* t, size_t n, char32_t& cp) {
    const unsigned char b = t[0];
    if (b < 0xC2 || b > 0xF4) return 0;
    if (b < 0xE0) {
        if (n < 2 || !IsContinuation(t[1])) return 0;
        cp = ((b & 0x1Fu) << 6) | (t[1] & 0x3Fu);
        return 2;
    }
    const int len = b < 0xF0 ? 3 : 4;
    if (n < static_cast<size_t>(len)) return 0;
    char32_t v = b & (len == 3 ? 0x0Fu : 0x07u);
    for (int k = 1; k < len; ++k) {
        if (!IsContinuation(t[k])) return 0;
        v = (v << 6) | (t[k] & 0x3Fu);
    }
    if (len == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) return 0;
    if (len == 4 && (v < 0x10000 || v > 0x10FFFF)) return 0;
    cp = v;
    return len;
}

// Han (CJK radicals, ideographs and their extensions, the ideographic iteration and
// number marks), Hiragana and Katakana (with their phonetic extensions, the voiced
// sound marks, the prolonged sound mark and the half-width forms).
constexpr bool IsCjk(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x2FDF) || (cp >= 0x3005 && cp <= 0x3007) || (cp >= 0x3021 && cp <= 0x3029) ||
           (cp >= 0x3038 && cp <= 0x303C) || (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x31F0 && cp <= 0x31FF) ||
           (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF66 && cp <= 0xFF9F) || (cp >= 0x1AFF0 && cp <= 0x1B16F) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// The class of a code point of U+0080 or above: kAlpha, kSpace or kPunct, with kCjk
// added to an alphanumeric Han, Hiragana or Katakana character.
uint8_t CodePointClass(char32_t cp);

// The class of the character that begins at t[0] (n >= 1 bytes readable), its length
// in length.
inline uint8_t ClassAt(const unsigned char* t, size_t n, int& length) {
    char32_t cp = 0;
    if (t[0] >= 0xC2 && (length = DecodeUtf8(t, n, cp)) != 0) return CodePointClass(cp);
    length = 1;
    return kTable[t[0]];
}

// Where the character that holds byte pos of text[0..n) begins: pos itself unless pos
// is a continuation byte of a valid sequence that begins up to three bytes before it.
inline size_t CharStart(const unsigned char* text, size_t n, size_t pos) {
    if (!IsContinuation(text[pos])) return pos;
    for (size_t back = 1; back <= 3 && back <= pos; ++back) {
        const unsigned char b = text[pos - back];
        if (IsContinuation(b)) continue;
        char32_t cp = 0;
        const int len = DecodeUtf8(text + pos - back, n - (pos - back), cp);
        return static_cast<size_t>(len) > back ? pos - back : pos;
    }
    return pos;
}

// The class of the character that holds byte pos of text[0..n).
inline uint8_t ClassOfByteAt(const unsigned char* text, size_t n, size_t pos) {
    const unsigned char b = text[pos];
    if (b < 0x80) return kTable[b];
    int length = 0;
    const size_t start = CharStart(text, n, pos);
    return ClassAt(text + start, n - start, length);
}

}  // namespace tallowfin::charclass
