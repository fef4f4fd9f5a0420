// The in-memory block and Outdex: a block file is rebuilt in the work file, row by
// row, and then takes the block file's name.
#include "core/index/BlockFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/index/IndexFolder.h"
#include "core/index/RunMarker.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Prompt.h"

namespace tallowfin {

std::string BlockFileName(int block) {
    if (block < 0 || block > kMaxBlockNumber) return std::string();
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name = kIndexBaseName;
    name += kDigits[block / 36];
    name += kDigits[block % 36];
    name += kBlockExtension;
    return name;
}

int BlockRowBytes(int32_t lastrec, int block) {
    int64_t m = std::min<int64_t>(int64_t{lastrec} - int64_t{kRecordsPerBlock} * block, kRecordsPerBlock - 1);
    if (m < 0) return 0;
    return RowBytesFor(m + 1);
}

bool CIndexBlock::Allocate() {
    if (IsAllocated()) return true;
    m_pRows.reset(new (std::nothrow) uint8_t[kMemoryBytes]());
    m_pMerge.reset(new (std::nothrow) uint8_t[kRowBytes]());
    if (!m_pRows || !m_pMerge) {
        Free();
        return false;
    }
    return true;
}

void CIndexBlock::Free() {
    m_pRows.reset();
    m_pMerge.reset();
}

void CIndexBlock::Clear() {
    if (m_pRows) std::memset(m_pRows.get(), 0, kMemoryBytes);
}

CBlockContinuation ContinueAfter(int32_t lastrec) {
    CBlockContinuation c;
    c.m_nNextRecord = lastrec + 1;
    int n = static_cast<int>((int64_t{lastrec} + 1) % kRecordsPerBlock);
    if (n == 0) return c;  // a new block file: nothing on disk
    c.m_nBytesOnDisk = RowBytesFor(n);
    c.m_nRecordPosition = n - 8 * (c.m_nBytesOnDisk - 1);
    return c;
}

int Outdex(IPrompt& prompt, const std::string& indexFolder, int block, CIndexBlock& memory, int bytesOnDisk,
           int64_t bitEnd) {
    const std::string blockPath = BlockFilePath(indexFolder, block);
    const std::string workPath = WorkFilePath(indexFolder);
    const int E = bytesOnDisk;
    if (blockPath.empty() || !memory.IsAllocated() || E < 0 || E > kRowBytes || bitEnd < 0) {
        prompt.Show("Error writing the index file.");
        return -1;
    }
    // A row never holds more than the block's 8,192 bytes, also when a continued block
    // overflows and is written at its full length.
    const int keep = E > 0 ? E - 1 : 0;
    // The old last byte travels in in-memory byte 0, so that byte is always written.
    const int fresh = std::min(std::max(RowBytesFor(bitEnd), E > 0 ? 1 : 0), kRowBytes - keep);

    CFile work;
    if (!work.Open(workPath, OpenMode::Create, Share::Exclusive)) {
        prompt.Show("Cannot create the Index work file.\n" + WriteFailureCause(errno));
        return -1;
    }
    CFile old;
    if (E > 0) {
        // The block file must hold 769 rows of exactly E bytes; anything else is not the
        // block this index continues.
        if (!old.Open(blockPath, OpenMode::Read, Share::Shared) || old.Size() != int64_t{kBlockRows} * E) {
            work.Close();
            RemoveFile(workPath);
            prompt.Show("Cannot open the index file.");
            return -1;
        }
    }
    auto failed = [&](int err) {
        work.Close();
        old.Close();
        RemoveFile(workPath);
        prompt.Show("Error writing the index file.\n" + WriteFailureCause(err));
        return -1;
    };

    uint8_t* merge = memory.MergeBuffer();
    for (int j = 0; j < kBlockRows; ++j) {
        uint8_t* row = memory.Row(j);
        if (E > 0) {
            if (old.ReadAt(int64_t{j} * E, merge, static_cast<size_t>(E)) != E) {
                work.Close();
                old.Close();
                RemoveFile(workPath);
                prompt.Show("Cannot open the index file.");
                return -1;
            }
            if (keep > 0 && !work.Write(merge, static_cast<size_t>(keep))) return failed(errno);
            row[0] = static_cast<uint8_t>(row[0] | merge[E - 1]);
        }
        if (fresh > 0 && !work.Write(row, static_cast<size_t>(fresh))) return failed(errno);
    }

    old.Close();
    // On disk before the rename puts it aside for the run's publication (RunMarker.h).
    if (!work.Sync()) return failed(errno);
    work.Close();
    if (!RenamePath(workPath, AsidePath(blockPath))) return failed(errno);
    memory.Clear();
    return 0;
}

bool ReadBlockRow(const CFile& file, int rowBytes, int row, uint8_t* out) {
    if (rowBytes <= 0 || row < 0 || row >= kBlockRows) return false;
    return file.ReadAt(int64_t{row} * rowBytes, out, static_cast<size_t>(rowBytes)) == rowBytes;
}

}  // namespace tallowfin
