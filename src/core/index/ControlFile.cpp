// Reading and writing the control file, FindFileItem, the incremental run's folder
// records, and the end of a run.
#include "core/index/ControlFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/index/IndexFolder.h"
#include "core/platform/File.h"
#include "core/platform/Memory.h"
#include "core/platform/Format.h"
#include "core/platform/Prompt.h"

namespace tallowfin {

namespace {

constexpr int kFolderOffsetAt = 20;
constexpr int kItemOffsetAt = 24;
constexpr int kNameRowOffsetAt = 28;

int32_t GetInt32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}
int16_t GetInt16(const uint8_t* p) { return static_cast<int16_t>(uint16_t{p[0]} | uint16_t(p[1] << 8)); }
uint64_t GetUInt64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void PutInt32(std::string& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}
void PutInt16(std::string& out, int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
}
void PutUInt64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string CountersBytes(const CControlCounters& c) {
    std::string out;
    for (int32_t v : {c.m_nCtlCount, c.m_nDelCount, c.m_nBlkCount, c.m_nLastRec, c.m_nDirCount}) PutInt32(out, v);
    return out;
}

// Sequential reads of a file through a large buffer; every request is checked against
// the file's size, so nothing past its end is ever taken.
// The whole file in one read: a search or a run reads it from its header to the end of
// its items (and the name rows, the short tail after them), so one read costs less than
// any series of smaller ones.
class CWholeFile {
public:
    CWholeFile() = default;
    CWholeFile(const CWholeFile&) = delete;
    CWholeFile& operator=(const CWholeFile&) = delete;
    ~CWholeFile() { Free(); }

    // The buffer is not zeroed (the read fills it whole) and a large one comes in huge
    // pages (a large Library's file is megabytes).
    bool Read(const CFile& file) {
        const int64_t size = file.Size();
        if (size < 0) return false;
        Free();
        m_nCapacity = static_cast<size_t>(size) + 1;
        m_pBytes = CLargeAllocator<uint8_t>().allocate(m_nCapacity);
        m_nSize = size;
        return size == 0 || file.ReadAt(0, m_pBytes, static_cast<size_t>(size)) == size;
    }
    int64_t Size() const { return m_nSize; }

    // Points p at n bytes from offset; false when they are not all in the file.
    bool Get(int64_t offset, size_t n, const uint8_t*& p) const {
        if (offset < 0 || offset + static_cast<int64_t>(n) > Size()) return false;
        p = m_pBytes + offset;
        return true;
    }

private:
    void Free() {
        if (m_pBytes) CLargeAllocator<uint8_t>().deallocate(m_pBytes, m_nCapacity);
        m_pBytes = nullptr;
        m_nSize = 0;
    }

    uint8_t* m_pBytes = nullptr;
    size_t m_nCapacity = 0;
    int64_t m_nSize = 0;
};

bool ValidStatus(char s) {
    return s == kStatusIndexed || s == kStatusSelected || s == kStatusRemembered || s == kStatusVoided;
}

// Writes the bytes at offset in pieces, so a large list is not built twice in memory.
class CChunkWriter {
public:
    CChunkWriter(CFile& file, int64_t offset) : m_File(file), m_nOffset(offset) {}
    std::string& Buffer() { return m_Buffer; }
    int64_t Offset() const { return m_nOffset + static_cast<int64_t>(m_Buffer.size()); }
    bool FlushIfFull() { return m_Buffer.size() < (1u << 20) || Flush(); }
    bool Flush() {
        if (!m_File.WriteAt(m_nOffset, m_Buffer.data(), m_Buffer.size())) return false;
        m_nOffset += static_cast<int64_t>(m_Buffer.size());
        m_Buffer.clear();
        return true;
    }

private:
    CFile& m_File;
    int64_t m_nOffset;
    std::string m_Buffer;
};

int ParseReorgPercent(const std::string& text) {
    if (text.empty()) return 25;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') break;
        value = value * 10 + (ch - '0');
        if (value > 1000) break;
    }
    return value;
}

}  // namespace

bool ReadControlCounters(const CFile& file, CControlCounters& c) {
    uint8_t b[kCounterBytes];
    if (file.ReadAt(0, b, sizeof b) != kCounterBytes) return false;
    c.m_nCtlCount = GetInt32(b);
    c.m_nDelCount = GetInt32(b + 4);
    c.m_nBlkCount = GetInt32(b + 8);
    c.m_nLastRec = GetInt32(b + 12);
    c.m_nDirCount = GetInt32(b + 16);
    return true;
}

bool WriteControlCounters(CFile& file, const CControlCounters& counters) {
    std::string bytes = CountersBytes(counters);
    return file.WriteAt(0, bytes.data(), bytes.size());
}

bool WritePreprocessedControlFile(CFile& file, int32_t ctlcount, int32_t dircount) {
    CControlCounters c{ctlcount, kNotIndexedMarker, kNotIndexedMarker, kNotIndexedMarker, dircount};
    return WriteControlCounters(file, c) && file.Truncate(kCounterBytes) && file.Sync();
}

bool WriteNewControlFile(CFile& file) {
    std::string bytes = CountersBytes(CControlCounters{});
    for (int i = 0; i < 3; ++i) PutInt32(bytes, kFirstFolderOffset);
    PutInt32(bytes, kFoldingCurrent);
    bytes.resize(kFirstFolderOffset, '\0');
    return file.WriteAt(0, bytes.data(), bytes.size()) && file.Truncate(kFirstFolderOffset);
}

bool ControlHeaderInRange(const CControlCounters& c) {
    return c.m_nDirCount >= 0 && c.m_nDirCount <= kMaxFolders && c.m_nCtlCount >= 0 && c.m_nCtlCount <= kMaxFileItems;
}

std::string CorruptControlFileMessage(const std::string& libraryName) {
    return Format("The Control file for the Library:\n      \"%s\"\n", libraryName.c_str()) +
           "contains bad or invalid information.\n" + "Delete the Library and recreate it!";
}

int ReadControlFile(const CFile& file, CControlFileData& data, bool nameRows) {
    data = CControlFileData{};
    CWholeFile in;
    const uint8_t* p = nullptr;
    if (!in.Read(file) || !in.Get(0, kControlHeaderBytes, p)) return -1;
    CControlCounters& c = data.m_Counters;
    c.m_nCtlCount = GetInt32(p);
    c.m_nDelCount = GetInt32(p + 4);
    c.m_nBlkCount = GetInt32(p + 8);
    c.m_nLastRec = GetInt32(p + 12);
    c.m_nDirCount = GetInt32(p + 16);
    int64_t offset = GetInt32(p + kFolderOffsetAt);
    const int64_t itemOffset = GetInt32(p + kItemOffsetAt);
    const int64_t rowOffset = GetInt32(p + kNameRowOffsetAt);
    if (in.Get(kFoldingMarkAt, 4, p)) data.m_nFolding = GetInt32(p);
    // Voided items never outnumber the items (dropped ones are voided without being counted).
    if (!ControlHeaderInRange(c) || c.m_nDelCount < 0 || c.m_nDelCount > c.m_nCtlCount || c.m_nBlkCount < 0 ||
        c.m_nLastRec < 0)
        return -1;

    // Folder records.
    if (c.m_nDirCount > 0 && offset < kControlHeaderBytes) return -1;
    data.m_Folders.reserve(static_cast<size_t>(c.m_nDirCount));
    for (int i = 0; i < c.m_nDirCount; ++i) {
        if (!in.Get(offset, kFolderRecordFixedBytes, p)) return -1;
        const int64_t next = GetInt32(p);
        const int length = GetInt16(p + 4);
        const int64_t end = offset + kFolderRecordFixedBytes + length;
        if (length < 1 || (i + 1 < c.m_nDirCount ? next != end : next != 0 && next != end)) return -1;
        if (!in.Get(offset + kFolderRecordFixedBytes, static_cast<size_t>(length), p)) return -1;
        data.m_Folders.emplace_back(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
        offset = end;
    }

    // File items.
    offset = itemOffset;
    if (c.m_nCtlCount > 0 && offset < kControlHeaderBytes) return -1;
    data.m_Items.resize(static_cast<size_t>(c.m_nCtlCount));
    for (int i = 0; i < c.m_nCtlCount; ++i) {
        if (!in.Get(offset, 6, p)) return -1;
        const int64_t next = GetInt32(p);
        const int length = GetInt16(p + 4);
        const int64_t end = offset + kFileItemFixedBytes + length;
        if (length < 2 || (i + 1 < c.m_nCtlCount ? next != end : next != 0 && next != end)) return -1;
        if (!in.Get(offset, static_cast<size_t>(kFileItemFixedBytes + length), p)) return -1;
        const uint8_t* name = p + 6;
        // One NUL, at the end.
        if (name[length - 1] != 0 || std::memchr(name, 0, static_cast<size_t>(length - 1)) != nullptr) return -1;
        const uint8_t* f = name + length;
        CFileItem& item = data.m_Items[static_cast<size_t>(i)];
        item.m_strName.assign(reinterpret_cast<const char*>(name), static_cast<size_t>(length - 1));
        item.m_nFolder = GetInt32(f);
        item.m_nFirstRecord = GetInt32(f + 4);
        item.m_nLastRecord = GetInt32(f + 8);
        item.m_nSize = static_cast<uint32_t>(GetInt32(f + 12));
        item.m_ftModified = GetUInt64(f + 16);
        item.m_cStatus = static_cast<char>(f[24]);
        item.m_cType = static_cast<char>(f[25]);
        if (item.m_nFolder < 0 || item.m_nFolder >= c.m_nDirCount || item.m_nFirstRecord < 0 ||
            item.m_nFirstRecord > item.m_nLastRecord || item.m_nLastRecord > c.m_nLastRec ||
            !ValidStatus(item.m_cStatus) || item.m_cType < kTypeDropped || item.m_cType > kTypeLastKnown)
            return -1;
        offset = end;
    }

    // The name rows must be there in full also when they are not wanted: a file cut
    // short reads as damaged by every reader alike, not only by the next index run.
    const size_t bytes = static_cast<size_t>(kNameRows) * static_cast<size_t>(RowBytesFor(c.m_nCtlCount));
    if (rowOffset < offset || rowOffset + static_cast<int64_t>(bytes) > in.Size()) return -1;
    if (nameRows) {
        if (!in.Get(rowOffset, bytes, p)) return -1;
        std::vector<uint8_t> rows(p, p + bytes);
        data.m_NameRows.Load(c.m_nCtlCount, std::move(rows));
    }
    return 0;
}

int FindFileItem(const CFileItems& items, const CNameRows& nameRows, const std::string& fileName,
                 int folder) {
    std::string_view base, extension;
    SplitFileName(fileName, base, extension);
    std::vector<int> rows = NameRow(base);
    for (int r : NameRow(extension)) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    const int count = std::min<int>(nameRows.Count(), static_cast<int>(items.size()));
    const size_t length = static_cast<size_t>(nameRows.RowLength());
    const uint8_t* bytes = nameRows.Bytes().data();
    auto check = [&](size_t b) -> int {
        uint8_t acc = 0xFF;
        for (int r : rows) acc &= bytes[static_cast<size_t>(r) * length + b];
        for (int bit = 0; acc != 0 && bit < 8; ++bit) {
            if (!(acc & (0x80 >> bit))) continue;
            const int i = static_cast<int>(b * 8) + bit;
            if (i >= count) break;
            const CFileItem& item = items[static_cast<size_t>(i)];
            // Names on this system are case-sensitive and "*" and "?" are ordinary
            // characters: only the same bytes are the same file.
            if (item.m_cStatus != kStatusVoided && item.m_nFolder == folder && item.m_strName == fileName) return i;
        }
        return -1;
    };
    // The accumulator (all ones ANDed with every row of the name), eight bytes at a
    // time; a stretch whose accumulator is zero is passed over.
    const size_t used = static_cast<size_t>(RowBytesFor(count));
    size_t b = 0;
    for (; b + 8 <= used; b += 8) {
        uint64_t acc = ~uint64_t{0};
        for (int r : rows) {
            uint64_t word;
            std::memcpy(&word, bytes + static_cast<size_t>(r) * length + b, sizeof word);
            acc &= word;
            if (acc == 0) break;
        }
        if (acc == 0) continue;
        for (size_t k = b; k < b + 8; ++k)
            if (int found = check(k); found >= 0) return found;
    }
    for (; b < used; ++b)
        if (int found = check(b); found >= 0) return found;
    return -1;
}

void MergeFolderRecords(const std::vector<std::string>& storedFolders, std::vector<CFolderEntry>& folders) {
    // A path may stand in the list more than once (a Library folder that is also a
    // sub-folder of another): its k-th entry found now takes its k-th stored record.
    std::unordered_map<std::string, std::vector<size_t>> stored;
    stored.reserve(storedFolders.size());
    for (size_t i = storedFolders.size(); i-- > 0;) stored[storedFolders[i]].push_back(i);

    std::vector<CFolderEntry> merged(storedFolders.size());
    for (size_t i = 0; i < storedFolders.size(); ++i) {
        merged[i].m_strPath = storedFolders[i];
        merged[i].m_bFound = false;
    }
    for (CFolderEntry& entry : folders) {
        entry.m_bFound = true;
        auto it = stored.find(entry.m_strPath);
        if (it != stored.end() && !it->second.empty()) {
            merged[it->second.back()] = std::move(entry);
            it->second.pop_back();
        } else {
            merged.push_back(std::move(entry));
        }
    }
    folders = std::move(merged);
}

int WriteControlFile(IPrompt& prompt, CFile& controlFile, const std::string& indexFolder,
                     const std::vector<CFolderEntry>& folders, CFileItems& items,
                     CControlCounters& counters, const std::string& reorgPercent) {
    counters.m_nCtlCount = static_cast<int32_t>(items.size());
    counters.m_nDirCount = static_cast<int32_t>(folders.size());

    bool ok = true;
    // Folder records from offset 256, in folder-number order. An incremental run's list
    // starts with the stored records, so they come out as they were.
    CChunkWriter out(controlFile, kFirstFolderOffset);
    for (size_t i = 0; i < folders.size() && ok; ++i) {
        const std::string& path = folders[i].m_strPath;
        if (path.size() > INT16_MAX) {
            ok = false;
            break;
        }
        const int64_t own = out.Offset();
        const int64_t next = i + 1 < folders.size() ? own + kFolderRecordFixedBytes + static_cast<int64_t>(path.size()) : 0;
        PutInt32(out.Buffer(), static_cast<int32_t>(next));
        PutInt16(out.Buffer(), static_cast<int16_t>(path.size()));
        out.Buffer() += path;
        ok = out.FlushIfFull();
    }
    const int64_t itemOffset = out.Offset();

    // File items; the items still selected or not seen again are voided now.
    CNameRows nameRows;
    nameRows.Reset(counters.m_nCtlCount);
    uint64_t totalSize = 0, voidedSize = 0;
    bool anyLive = false;
    for (size_t i = 0; i < items.size() && ok; ++i) {
        CFileItem& item = items[i];
        if (item.m_strName.size() >= INT16_MAX) {
            ok = false;
            break;
        }
        if (item.m_cStatus == kStatusSelected || item.m_cStatus == kStatusRemembered) {
            item.m_cStatus = kStatusVoided;
            ++counters.m_nDelCount;
        }
        const int64_t own = out.Offset();
        const int64_t length = static_cast<int64_t>(item.m_strName.size()) + 1;
        const int64_t next = i + 1 < items.size() ? own + length + kFileItemFixedBytes : 0;
        std::string& b = out.Buffer();
        PutInt32(b, static_cast<int32_t>(next));
        PutInt16(b, static_cast<int16_t>(length));
        b += item.m_strName;
        b += '\0';
        PutInt32(b, item.m_nFolder);
        PutInt32(b, item.m_nFirstRecord);
        PutInt32(b, item.m_nLastRecord);
        PutInt32(b, static_cast<int32_t>(item.m_nSize));
        PutUInt64(b, item.m_ftModified);
        b += item.m_cStatus;
        b += item.m_cType;
        totalSize += item.m_nSize;
        if (item.m_cStatus == kStatusVoided) voidedSize += item.m_nSize;
        else anyLive = true;
        nameRows.Add(static_cast<int>(i), item.m_strName);
        ok = out.FlushIfFull();
    }
    const int64_t rowOffset = out.Offset();
    if (ok) {
        out.Buffer().append(reinterpret_cast<const char*>(nameRows.Bytes().data()), nameRows.Bytes().size());
        ok = out.Flush();
    }
    const int64_t end = out.Offset();

    // The header last, so a file cut short by a failed write never looks complete. Its
    // bytes from the folding mark on stay as the run's start wrote or found them.
    if (ok) {
        std::string header = CountersBytes(counters);
        PutInt32(header, kFirstFolderOffset);
        PutInt32(header, static_cast<int32_t>(itemOffset));
        PutInt32(header, static_cast<int32_t>(rowOffset));
        ok = controlFile.WriteAt(0, header.data(), header.size()) && controlFile.Truncate(end) && controlFile.Sync();
    }
    if (!ok || end > INT32_MAX) {
        const int err = ok ? EFBIG : errno;
        prompt.Show(std::string("Error writing the Library Control file.\n") + "Correct the problem and try again.\n" +
                    WriteFailureCause(err));
        return -1;
    }

    // Every item void: the Library is empty. (Decided by the statuses, not by comparing
    // sizes, since a file whose size is a multiple of 4 GiB is stored with size 0.)
    if (!anyLive) counters.m_nCtlCount = 0;

    int result = 0;
    const int64_t p = totalSize == 0 ? -1 : static_cast<int64_t>(voidedSize * 100 / totalSize);
    if (p > ParseReorgPercent(reorgPercent) && counters.m_nCtlCount >= 1) {
        int answer = prompt.Ask(std::string("The library has reached the reorganization percent point.\n") +
                                    "Do you want to re-index the library now.",
                                Buttons::YesNo, Icon::Question);
        result = answer == IDYES ? 1 : 2;
    }
    if (counters.m_nCtlCount == 0) {
        prompt.Show("The Library is empty. No files available to index.");
        DeleteIndexFiles(controlFile, indexFolder);
    }
    return result;
}

}  // namespace tallowfin
