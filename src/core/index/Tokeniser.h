// The tokeniser shared by the indexer and the search engine: the character folding
// table, the two word-character rules, and the way the scanner cuts a document's text
// into 256-character records. The search side calls these and never re-implements them,
// so that a search finds exactly the trigrams and the records the indexer wrote.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/CharClass.h"

namespace tallowfin {

// The folding table: every byte maps to itself except the lower-case letters, which
// become capitals, and the accented lower-case letters of the IBM PC code page 437,
// which become their capitals or base letters. The folded value is the character code
// used everywhere in the index.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 0x20);
    auto set = [&t](std::initializer_list<int> bytes, int to) {
        for (int b : bytes) t[static_cast<size_t>(b)] = static_cast<unsigned char>(to);
    };
    set({0x81}, 0x9A);
    set({0x82, 0x88, 0x89, 0x8A}, 'E');
    set({0x83, 0x85, 0xA0}, 'A');
    set({0x84}, 0x8E);
    set({0x86}, 0x8F);
    set({0x87}, 'C');
    set({0x8B, 0x8C, 0x8D, 0xA1}, 'I');
    set({0x91}, 0x92);
    set({0x93, 0x95, 0xA2}, 'O');
    set({0x94}, 0x99);
    set({0x96, 0x97, 0xA3}, 'U');
    set({0x98}, 'Y');
    set({0xA4}, 0xA5);
    return t;
}

inline constexpr std::array<unsigned char, 256> kFoldTable = MakeFoldTable();

constexpr unsigned char FoldChar(unsigned char c) { return kFoldTable[c]; }

// Where a document's text comes from decides its word-character rule: plain text
// files (type 1) are streamed, every other type is scanned in memory.
enum class TextRule { Stream, Memory };

// Stream rule: a byte is a word character when its folded code is a letter or digit,
// or punctuation followed by a byte (unfolded) that is not white space. next is the
// following byte of the text, or -1 when the byte is the text's last (then punctuation
// is a separator). Returns the folded code, or 0 for a separator.
constexpr unsigned char StreamWordCode(unsigned char c, int next) {
    unsigned char f = kFoldTable[c];
    if (charclass::IsAlnum(f)) return f;
    if (charclass::IsPunct(f) && next >= 0 && !charclass::IsSpace(static_cast<unsigned char>(next))) return f;
    return 0;
}

// Memory rule: a byte is a word character when its folded code is a letter or digit,
// or one of the apostrophe, plus and minus. Returns the folded code, or 0.
constexpr unsigned char MemoryWordCode(unsigned char c) {
    unsigned char f = kFoldTable[c];
    if (charclass::IsAlnum(f) || f == '\'' || f == '+' || f == '-') return f;
    return 0;
}

constexpr bool IsStreamWordChar(unsigned char c, int next) { return StreamWordCode(c, next) != 0; }
constexpr bool IsMemoryWordChar(unsigned char c) { return MemoryWordCode(c) != 0; }

// The two rules read a UTF-8 text a character at a time (CharClass.h): a multi-byte
// character is alphanumeric, punctuation or white space as a whole, and the
// punctuation of the stream rule is followed by a character, not a byte, that is not
// white space. The byte functions above are the rules of ASCII and of the bytes that
// are not valid UTF-8; TextCodes gives the codes of a whole text, every byte of a
// character the code of its folded byte (or 0). A multi-byte letter is folded by its
// accents and case (CaseFold.h's FoldCharacter): its folded bytes are the codes of its
// first bytes, and each byte the fold freed (all of a combining mark's) is kSkipCode.
//
// kSkipCode belongs to the word it stands in but is no character of it: the scanner
// passes over it, so é (C3 A9) gives the word's trigrams the one code 'E', and caf\xC3\xA9,
// CAF\xC3\x89 and cafe\xCC\x81 all give CAF and AFE. (Code 1 is never a word character's
// code: the control characters are separators.)
inline constexpr uint8_t kSkipCode = 1;
void TextCodes(std::string_view text, TextRule rule, uint8_t* out);

// One record of a document as the scanner cut it, in byte offsets of the document's
// text. start is the first byte the scanner read for the record (0 for the first
// record; for a later record the byte after the word that straddled the boundary,
// which stays in the record before). end is the byte whose read ended the record: the
// separator at which the next record began, or the end of the text. Every word lying
// wholly in [start, end) gave its trigrams to this record, and no other word did. A
// stream record may begin before the end of the record before it: the words between
// the boundary and the end of that record are read again.
//
// Record k of the vector is the document's record k (its first record + k in the
// index). A record k >= 1 begins in the 256-byte stretch k of the text: its start lies
// from 256 x k to 256 x (k + 1) inclusive. A record number that the scanner passed over
// (a word ran over more than one boundary) is an empty record: start == end == the
// start of the record that follows it.
struct RecordSpan {
    int64_t start = 0;
    int64_t end = 0;
    bool operator==(const RecordSpan&) const = default;
};

// The records of a text cut by the given rule (a stream rule over a text in memory
// gives what the indexer gives for a file holding these bytes).
std::vector<RecordSpan> ScanRecordSpans(std::string_view text, TextRule rule);
// The same into spans (its storage reused), the scanner working in window: a buffer of
// kScanWindowBytes the caller keeps for many texts.
inline constexpr size_t kScanWindowBytes = 256 * 1024 + 512;
void ScanRecordSpans(std::string_view text, TextRule rule, std::vector<RecordSpan>& spans, uint8_t* window);

// The records of a plain text file, streamed as the indexer streams it. Returns false
// when the file cannot be opened or read, or is empty (the indexer refuses it too).
bool ScanFileRecordSpans(const std::string& path, std::vector<RecordSpan>& spans);

// Calls fn for every trigram the indexer records for the text: the document's record
// number (counted from its first record) and the three folded codes, in reading order.
// For tests and tools; the indexer itself does not go through std::function.
using TrigramCallback = std::function<void(int64_t record, unsigned char c1, unsigned char c2, unsigned char c3)>;
void ScanTrigrams(std::string_view text, TextRule rule, const TrigramCallback& fn);

}  // namespace tallowfin
