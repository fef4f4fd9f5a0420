// A plain text document tokenised away from the indexer: a worker thread streams the
// file through the scanner as the indexer would and keeps what the indexer's sink
// takes from it, so that the indexer only sets the bits (IndexDoc). Held in memory
// only, as one byte string:
//
//   offset  size      field
//   0       4         R, the document's records (the scanner's NewRecord calls + 1)
//   4       4         T, the listed trigrams (TrigramPostings.h) of the document
//   8       1         1 when the stream met a byte that is not valid UTF-8, else 0
//   9       7         zero
//   16      R x 104   per record: twelve 64-bit words, bit r % 64 of word r / 64 set for
//                     every pattern row r one of its trigrams sets; then a word whose
//                     bit 0 says that the scanner reported the record's start
//                     (RecordStarted) after the NewRecord that began it
//   16+104R T x 4     the listed trigrams, c1 << 16 | c2 << 8 | c3, each once, in the
//                     order of their first occurrence
//
// Words are in the machine's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/index/IndexFormat.h"

namespace tallowfin {

class CTokenisedText {
public:
    static constexpr size_t kRowWords = (kPatternRows + 63) / 64;
    static constexpr size_t kRecordBytes = (kRowWords + 1) * 8;
    static constexpr size_t kHeaderBytes = 16;

    // packed: the string TokeniseTextFile wrote; it must outlive this view.
    explicit CTokenisedText(std::string_view packed);

    size_t Records() const { return m_nRecords; }
    size_t Trigrams() const { return m_nTrigrams; }
    bool SawInvalidUtf8() const { return m_bInvalidUtf8; }
    // Word w (0 .. kRowWords - 1) of record k's rows.
    uint64_t RowWord(size_t record, size_t w) const;
    bool Started(size_t record) const;
    // The listed trigram k as c1 << 16 | c2 << 8 | c3.
    uint32_t Trigram(size_t k) const;

private:
    std::string_view m_Packed;
    size_t m_nRecords = 0;
    size_t m_nTrigrams = 0;
    bool m_bInvalidUtf8 = false;
};

// Streams the plain text file at path through the scanner by the stream rule, as the
// indexer reads a plain text document, into out. letterRows: the pattern row of every
// letter trigram (kLetterTrigrams of them), as the run's row table has it. False, with
// out empty, when the indexer has to read the file itself: it cannot be opened or
// read, is empty, is not UTF-8 by its head, or looks binary.
bool TokeniseTextFile(const std::string& path, const int16_t* letterRows, std::string& out);

}  // namespace tallowfin
