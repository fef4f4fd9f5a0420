// Index block files: the in-memory block the indexer fills, the base-36 file names,
// and Outdex, which writes the block (merging it with a block file it continues)
// through the index work file.
//
// Index block file n ("tfindex" + two base-36 digits + ".tdx"), and the index work file
// ("tfindex.@@@") that holds a block file under construction:
//
//   offset        size  contents
//   0             R     row 0    (pattern row 0)
//   R             R     row 1
//   ...
//   767 x R       R     row 767  (pattern row 767)
//   768 x R       R     row 768  (end-of-document row: the bit of each document's last record)
//   769 x R             end of file
//
//   R = ceil(k / 8) where k is the number of the block's records written so far; a full
//   block has R = 8,192 and a file of 6,299,648 bytes. Record r of block n is bit
//   r - 65,536 x n of every row; bit k of a row is bit 0x80 >> (k % 8) of byte k / 8.
//   The two characters of the name are n / 36 and n % 36 as base-36 digits ('0'-'9',
//   'A'-'Z'): block 0 is tfindex00.tdx, block 36 tfindex10.tdx, block 1,295 tfindexZZ.tdx.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/index/IndexFormat.h"

namespace tallowfin {

class CFile;
class IPrompt;

// "tfindex" + two base-36 digits + ".tdx"; empty for a block outside 0 to 1,295.
std::string BlockFileName(int block);

// The row length R of block `block` of an index whose last record is lastrec:
// ceil((m + 1) / 8) with m = min(lastrec - 65,536 x block, 65,535). Also the length of
// the block's vectors in the vector file. 0 when the block lies past lastrec.
int BlockRowBytes(int32_t lastrec, int block);

// The in-memory block: 769 rows of 8,192 bytes, one bit per record position, and the
// 8,192-byte buffer of the row merge. Allocated once per indexer.
class CIndexBlock {
public:
    // Rows lie a cache line more than a row apart in memory: at 8,192 bytes apart the
    // bytes of one record's column, which the indexer sets at random, would all fall in
    // the same few cache sets and evict each other.
    static constexpr size_t kRowStride = static_cast<size_t>(kRowBytes) + 64;
    static constexpr size_t kMemoryBytes = static_cast<size_t>(kBlockRows) * kRowStride;

    // Allocates both buffers zero-filled; false when memory is short.
    bool Allocate();
    void Free();
    bool IsAllocated() const { return m_pRows != nullptr; }

    void SetBit(int row, int position) {
        uint8_t& b = m_pRows[static_cast<size_t>(row) * kRowStride + static_cast<size_t>(position >> 3)];
        b = static_cast<uint8_t>(b | (0x80 >> (position & 7)));
    }
    bool TestBit(int row, int position) const {
        return (m_pRows[static_cast<size_t>(row) * kRowStride + static_cast<size_t>(position >> 3)] &
                (0x80 >> (position & 7))) != 0;
    }
    uint8_t* Row(int row) { return m_pRows.get() + static_cast<size_t>(row) * kRowStride; }
    const uint8_t* Row(int row) const { return m_pRows.get() + static_cast<size_t>(row) * kRowStride; }
    uint8_t* MergeBuffer() { return m_pMerge.get(); }
    // Zeroes every row.
    void Clear();

private:
    std::unique_ptr<uint8_t[]> m_pRows;
    std::unique_ptr<uint8_t[]> m_pMerge;
};

// Where the records after lastrec go (an incremental run continues the last block):
// the next record number, the bytes each row of the block file already has on disk (E),
// and the in-memory bit position of the next record. When lastrec + 1 is a multiple
// of 65,536 the block file is new: E = 0 and position 0. Otherwise E = ceil(n / 8) for
// the n records already in the block, in-memory byte 0 stands for on-disk byte E - 1,
// and the position is n - 8 x (E - 1), from 1 to 8.
struct CBlockContinuation {
    int32_t m_nNextRecord = 0;
    int m_nBytesOnDisk = 0;
    int m_nRecordPosition = 0;
};
CBlockContinuation ContinueAfter(int32_t lastrec);

// Writes the in-memory block as block file `block` of indexFolder, aside: under the
// block file's name + "~" (RunMarker.h), which the run's publication renames into place.
// bytesOnDisk is E (0 for a block file that holds nothing yet); bitEnd is the in-memory
// bit position one past the last record written, so each row gets ceil(bitEnd / 8)
// in-memory bytes after the E - 1 bytes kept from the block file in place (never more
// than 8,192 bytes in all). The new contents go into the work file, which is fsynced and
// renamed to the aside name; the in-memory rows are then cleared. On failure shows
// "Cannot create the Index work file.", "Cannot open the index file." or "Error writing
// the index file.", the first and the last followed by a line naming the cause
// (WriteFailureCause), removes the work file and returns -1; 0 on success.
// Preprocessing writes no block: its caller does not call this.
int Outdex(IPrompt& prompt, const std::string& indexFolder, int block, CIndexBlock& memory, int bytesOnDisk,
           int64_t bitEnd);

// Reads row `row` (rowBytes long) of an open block file into out. False when the file
// is too short to hold it.
bool ReadBlockRow(const CFile& file, int rowBytes, int row, uint8_t* out);

}  // namespace tallowfin
