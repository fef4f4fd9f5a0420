// The table file: the frequent trigram table chosen by preprocessing. BuildTableFile
// writes it from the letter-trigram counts; LoadTableFile reads it for indexing and search.
//
// "tfindex.tbl", final binary form (integers little-endian):
//   offset  type        meaning
//   0       int32       n, number of entries, 0 to 256
//   4       n x 4 bytes entries: three letters 'A'-'Z' and a NUL, strictly ascending by byte value
//   4+4n                end of file
// An entry's position (0 to n-1) is its frequent-trigram number.
//
// Text form, written and read back by BuildTableFile under the same name and deleted
// before the binary form is written: one line per seen letter trigram, in alphabetical
// order, at most 6,000 lines:
//   "XYZ <hash row 0-511> <records that contained it>\n"     (read back with "%3s %d %d")
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/index/IndexFormat.h"
#include "core/index/Trigram.h"
#include "core/platform/File.h"

namespace tallowfin {

class IPrompt;

// The three letter-trigram tables preprocessing fills, indexed by
// CFrequentTrigrams::LetterTrigramIndex: the trigram's hash row (-1 while unseen), the
// number of records that contained it, and the seen flag of the current record.
struct CTrigramCounts {
    std::array<int16_t, kLetterTrigrams> m_nHashRow;
    std::array<int32_t, kLetterTrigrams> m_nCount;
    std::array<uint8_t, kLetterTrigrams> m_bSeen;

    CTrigramCounts() { Reset(); }
    // Every trigram unseen: hash row -1, count 0, seen 0.
    void Reset();
    // A new record starts: clears the seen flags.
    void ClearSeen() { m_bSeen.fill(0); }
    // Counts a trigram of three letters 'A'-'Z' once per record.
    void Count(unsigned char c1, unsigned char c2, unsigned char c3, int hashRow) {
        size_t i = static_cast<size_t>(CFrequentTrigrams::LetterTrigramIndex(c1, c2, c3));
        if (m_bSeen[i]) return;
        m_nHashRow[i] = static_cast<int16_t>(hashRow);
        ++m_nCount[i];
        m_bSeen[i] = 1;
    }
};

// Writes the text form, reads it back, keeps the 256 most counted trigrams (the two
// exchange sorts decide ties) and writes the binary table file into indexFolder.
// 0, or -1 after a message when the table file cannot be created or written.
int BuildTableFile(IPrompt& prompt, const std::string& indexFolder, const CTrigramCounts& counts);

// Results of LoadTableFile.
enum : int { kTableLoaded = 0, kTableCannotOpen = -1, kTableGarbled = -2 };
// Opens the table file read-only (exclusive), reads n and the n entries into table and
// closes it. kTableCannotOpen with the cause set when it does not open; kTableGarbled
// when it is truncated, longer than its entries, n is outside 0 to 256, or an entry
// is not three letters and a NUL in strictly ascending order (the table is left empty).
int LoadTableFile(const std::string& path, CFrequentTrigrams& table, OpenCause* cause = nullptr);

}  // namespace tallowfin
