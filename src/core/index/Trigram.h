// The two mappings from trigrams to bit rows: PatternRow for document text (with the
// frequent trigram table) and NameRow for file names (with the name rows of the
// control file). Writer and searcher must compute them identically.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/IndexFormat.h"

namespace tallowfin {

// The frequent trigram table: up to 256 letter trigrams, sorted ascending by byte
// value, each stored as three letters 'A'-'Z' and a NUL. A trigram's position is its
// frequent-trigram number. Lookup is by a table over all 17,576 letter trigrams; for a
// table of sorted, distinct entries (the only kind Assign accepts) it gives the same
// number a binary search over the entries gives.
class CFrequentTrigrams {
public:
    using Entry = std::array<char, 4>;

    CFrequentTrigrams() { Clear(); }

    void Clear();
    // Takes the entries as the table file holds them. Returns false, leaving the table
    // empty, when there are more than 256, an entry is not three letters 'A'-'Z' and a
    // NUL, or the entries are not strictly ascending.
    bool Assign(const std::vector<Entry>& entries);

    int Count() const { return static_cast<int>(m_Entries.size()); }
    const std::vector<Entry>& Entries() const { return m_Entries; }

    // The frequent-trigram number of three folded codes, or -1.
    int Find(unsigned char c1, unsigned char c2, unsigned char c3) const {
        if (!IsLetter(c1) || !IsLetter(c2) || !IsLetter(c3)) return -1;
        return m_Lookup[static_cast<size_t>(LetterTrigramIndex(c1, c2, c3))];
    }

    static constexpr bool IsLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }
    // first letter x 676 + second x 26 + third, letters counted from 'A' = 0.
    static constexpr int LetterTrigramIndex(unsigned char c1, unsigned char c2, unsigned char c3) {
        return (c1 - 'A') * 676 + (c2 - 'A') * 26 + (c3 - 'A');
    }

private:
    std::vector<Entry> m_Entries;
    std::array<int16_t, kLetterTrigrams> m_Lookup{};
};

// The hash row of three folded codes: (c3 + 10 x c2 + 100 x c1) mod 512 with every code
// taken as a signed 8-bit value, in two's complement (the low nine bits of the sum).
inline int HashRow(unsigned char c1, unsigned char c2, unsigned char c3) {
    int sum = static_cast<int8_t>(c3) + 10 * static_cast<int8_t>(c2) + 100 * static_cast<int8_t>(c1);
    return sum & (kHashRows - 1);
}

// The pattern row (0-767) of three folded codes: 512 + the frequent-trigram number
// when the codes are three letters of the table, else the hash row.
inline int PatternRow(const CFrequentTrigrams& table, unsigned char c1, unsigned char c2, unsigned char c3) {
    int n = table.Find(c1, c2, c3);
    return n >= 0 ? kHashRows + n : HashRow(c1, c2, c3);
}

// The name rows (0-63) of a name text: a base name, or an extension with its dot.
// Every character is folded and taken as a signed 8-bit value; the text ends at its
// first NUL. One character c1 gives c1 mod 64, two give (c2 + 10 x c1) mod 64, three or
// more give (c3 + 10 x c2 + 100 x c1) mod 64 for every window of three; an empty text
// gives no row. Rows may repeat.
std::vector<int> NameRow(std::string_view text);

// Splits a file name (no folder) into its base name and its extension, the extension
// beginning at the last dot and keeping it ("notes.txt" -> "notes", ".txt";
// "README" -> "README", "").
void SplitFileName(std::string_view name, std::string_view& base, std::string_view& extension);

// The name rows of a control file: 64 rows of ceil(count / 8) bytes; bit i of a row
// belongs to file item i.
class CNameRows {
public:
    // Empties the rows and sizes them for count file items.
    void Reset(int count);
    int Count() const { return m_nCount; }
    int RowLength() const { return RowBytesFor(m_nCount); }

    // Sets bit item in every row of the file name's base name and extension.
    void Add(int item, std::string_view fileName);
    // The accumulator: all ones ANDed with every row of the name's base name and
    // extension. Bit i is set when item i may carry the name.
    std::vector<uint8_t> Candidates(std::string_view fileName) const;

    // All 64 rows, one after the other, as stored.
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    // Takes 64 stored rows for count items; false when bytes has the wrong length.
    bool Load(int count, std::vector<uint8_t> bytes);

private:
    int m_nCount = 0;
    std::vector<uint8_t> m_Bytes;
};

// Tests bit k of a row (most significant bit first).
inline bool RowBit(const uint8_t* row, int64_t k) { return (row[k >> 3] & (0x80 >> (k & 7))) != 0; }
inline void SetRowBit(uint8_t* row, int64_t k) { row[k >> 3] = static_cast<uint8_t>(row[k >> 3] | (0x80 >> (k & 7))); }

}  // namespace tallowfin
