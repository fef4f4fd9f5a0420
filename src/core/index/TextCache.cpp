// The text cache of the index folder: reading it, and writing it during a run.
#include "core/index/TextCache.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "core/index/IndexFormat.h"
#include "core/platform/Directory.h"

namespace tallowfin {

namespace {

// Keeps the extracted text of documents in two files of the index folder: a data file of
// compressed frames and a table that says where each frame lies. The writer goes through Begin,
// Add for each document and Commit; Add only appends frames and collects entries in memory, and
// Commit turns them into the table. The reader loads the table in Open and then fetches frames by
// file number. Both sides share ReadTable and OpenData, so a table counts only with a data file of
// the same generation.
constexpr char kDataMagic[8] = {'T', 'F', 'T', 'X', 'D', '0', '1', '\0'};
constexpr char kTableMagic[8] = {'T', 'F', 'T', 'X', 'I', '0', '1', '\0'};
constexpr int64_t kDataHeaderBytes = 16;
constexpr int64_t kTableHeaderBytes = 32;
// The sum of the fields that Commit puts for each entry: 4 + 4 + 8 + 8 + 8 + 4 + 4 = 40. ReadTable
// uses the same offsets, so a changed field must change in all three places.
constexpr int64_t kEntryBytes = 40;
constexpr int kLevel = 3;
// Suffix of a file still being written; a rename within the same folder then puts it in place.
constexpr const char* kAside = ".new";

template <class T>
void Put(std::string& out, T value) {
    unsigned char b[sizeof(T)];
    // Shifting out the low byte first gives little-endian bytes on any host. A negative value is
    // sign-extended by the cast and its low bytes are kept, so Get returns it unchanged.
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * i));
    out.append(reinterpret_cast<const char*>(b), sizeof(T));
}

template <class T>
T Get(const unsigned char* p) {
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return static_cast<T>(v);
}

// Magic and generation make 8 + 8 = 16 bytes, kDataHeaderBytes, which is where the first frame
// starts.
std::string DataHeader(uint64_t generation) {
    std::string h(kDataMagic, sizeof kDataMagic);
    Put<uint64_t>(h, generation);
    return h;
}

bool WriteAll(CFile& file, int64_t offset, const std::string& bytes) {
    return file.WriteAt(offset, bytes.data(), bytes.size());
}

bool ReadAll(const CFile& file, int64_t offset, void* buf, size_t n) {
    size_t done = 0;
    auto* p = static_cast<unsigned char*>(buf);
    while (done < n) {
        // A read may give fewer bytes than asked for, so the loop goes on from where it stopped.
        // The end of the file before n bytes counts as a failure, as an error does.
        int64_t got = file.ReadAt(offset + static_cast<int64_t>(done), p + done, n - done);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The table of a cache and the generation and committed length it names. False when
// the file is missing or does not read as a table.
bool ReadTable(const std::string& path, uint64_t& generation, int64_t& dataLength,
               std::vector<CTextCacheEntry>& entries) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes) || static_cast<int64_t>(bytes.size()) < kTableHeaderBytes) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(p, kTableMagic, sizeof kTableMagic) != 0) return false;
    generation = Get<uint64_t>(p + 8);
    dataLength = Get<int64_t>(p + 16);
    const int32_t n = Get<int32_t>(p + 24);
    // The size must match exactly, so a table cut short or with bytes added is refused: 3 entries
    // need 32 + 3 x 40 = 152 bytes. The product is taken in 64 bits because n comes from the file.
    if (n < 0 || static_cast<int64_t>(bytes.size()) != kTableHeaderBytes + int64_t{n} * kEntryBytes) return false;
    if (dataLength < kDataHeaderBytes) return false;
    entries.clear();
    entries.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const unsigned char* e = p + kTableHeaderBytes + int64_t{i} * kEntryBytes;
        CTextCacheEntry entry;
        entry.m_Key.m_nFileNumber = Get<int32_t>(e);
        entry.m_Key.m_nSize = Get<uint32_t>(e + 4);
        entry.m_Key.m_ftModified = Get<uint64_t>(e + 8);
        entry.m_Key.m_nPathHash = Get<uint64_t>(e + 16);
        entry.m_nOffset = Get<int64_t>(e + 24);
        entry.m_nFrameBytes = Get<uint32_t>(e + 32);
        entry.m_nTextBytes = Get<uint32_t>(e + 36);
        // The frame must lie between the header and the committed length. The frame length is
        // subtracted from dataLength rather than added to the offset, since a huge offset read
        // from the file could overflow the sum.
        if (entry.m_Key.m_nFileNumber < 0 || entry.m_nOffset < kDataHeaderBytes ||
            entry.m_nOffset > dataLength - int64_t{entry.m_nFrameBytes})
            return false;
        // File numbers must rise strictly, because Find does a binary search over them; a
        // duplicate refuses the whole table.
        if (!entries.empty() && entries.back().m_Key.m_nFileNumber >= entry.m_Key.m_nFileNumber) return false;
        entries.push_back(entry);
    }
    return true;
}

// Opens a data file and checks its header against the generation.
bool OpenData(CFile& file, const std::string& path, OpenMode mode, Share share, uint64_t generation) {
    if (!file.Open(path, mode, share)) return false;
    unsigned char h[kDataHeaderBytes];
    if (!ReadAll(file, 0, h, sizeof h) || std::memcmp(h, kDataMagic, sizeof kDataMagic) != 0 ||
        Get<uint64_t>(h + 8) != generation) {
        file.Close();
        return false;
    }
    return true;
}

}  // namespace

std::string TextCacheDataPath(const std::string& indexFolder) { return JoinPath(indexFolder, kTextCacheDataName); }
std::string TextCacheTablePath(const std::string& indexFolder) { return JoinPath(indexFolder, kTextCacheTableName); }

// The table goes first: if the removal stops halfway, a data file without a table is left, which
// reads as no cache.
void DeleteTextCache(const std::string& indexFolder) {
    for (const std::string& path : {TextCacheTablePath(indexFolder), TextCacheDataPath(indexFolder)}) {
        if (PathExists(path)) RemoveFile(path);
        if (PathExists(path + kAside)) RemoveFile(path + kAside);
    }
}

uint64_t TextCachePathHash(std::string_view path) {
    uint64_t h = 14695981039346656037ull;
    for (char c : path) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits where
        // char is signed. The hashes are stored in the table, so a change here would make present
        // entries miss.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// ---- reading --------------------------------------------------------------------------

bool CTextCache::Open(const std::string& indexFolder) {
    // The old state is dropped before any check, so a failed Open leaves no entries from an
    // earlier folder. The new entries are moved in only after both files have passed.
    m_Data.Close();
    m_Entries.clear();
    m_nDiskBytes = 0;
    uint64_t generation = 0;
    std::vector<CTextCacheEntry> entries;
    const std::string table = TextCacheTablePath(indexFolder);
    if (!ReadTable(table, generation, m_nDataLength, entries)) return false;
    if (!OpenData(m_Data, TextCacheDataPath(indexFolder), OpenMode::Read, Share::Shared, generation)) return false;
    // ReadTable checked the entries against the committed length only, so the file must really
    // reach it. A longer file is accepted: the extra bytes were appended by a run that did not
    // commit.
    if (m_Data.Size() < m_nDataLength) {
        m_Data.Close();
        return false;
    }
    m_Entries = std::move(entries);
    m_nDiskBytes = m_Data.Size() + static_cast<int64_t>(StatPath(table).size);
    return true;
}

// The pointer goes into m_Entries and is valid until the next Open.
const CTextCacheEntry* CTextCache::Find(int32_t fileNumber) const {
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), fileNumber,
                               [](const CTextCacheEntry& e, int32_t n) { return e.m_Key.m_nFileNumber < n; });
    if (it == m_Entries.end() || it->m_Key.m_nFileNumber != fileNumber) return nullptr;
    return &*it;
}

bool CTextCache::Load(const CTextCacheKey& key, const std::string& path, std::string& text) const {
    const CTextCacheEntry* entry = Find(key.m_nFileNumber);
    if (!entry || !(entry->m_Key == key)) return false;
    // The document must still be the one the cached text came from.
    PathInfo info = StatPath(path);
    // Only the low 32 bits of the size are compared, as the key holds no more: a file of
    // 5368709120 bytes has 1073741824 in its key.
    if (!info.exists || static_cast<uint32_t>(info.size) != key.m_nSize || info.modified != key.m_ftModified)
        return false;
    return LoadEntry(*entry, text);
}

bool CTextCache::LoadEntry(const CTextCacheEntry& entry, std::string& text) const {
    if (!m_Data.IsOpen()) return false;
    std::string frame(entry.m_nFrameBytes, '\0');
    if (!ReadAll(m_Data, entry.m_nOffset, frame.data(), frame.size())) return false;
    // The size stated in the frame is checked before the output is allocated. The values zstd
    // returns for an unknown size or a bad header do not fit in 32 bits, so they never equal
    // m_nTextBytes.
    if (ZSTD_getFrameContentSize(frame.data(), frame.size()) != entry.m_nTextBytes) return false;
    std::string out(entry.m_nTextBytes, '\0');
    size_t got = ZSTD_decompress(out.data(), out.size(), frame.data(), frame.size());
    // Decompression also verifies the frame's checksum. The caller's text is replaced only after
    // this test, so a failure leaves it as it was.
    if (ZSTD_isError(got) || got != out.size()) return false;
    text = std::move(out);
    return true;
}

// ---- writing --------------------------------------------------------------------------

CTextCacheWriter::~CTextCacheWriter() {
    Abandon();
    ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(m_pContext));
}

bool CTextCacheWriter::Begin(const std::string& indexFolder, bool bFull, int32_t keepBelow) {
    // Runs before m_strFolder changes, so that files left aside by an earlier run of this object
    // are removed from that run's folder.
    Abandon();
    m_strFolder = indexFolder;
    m_Entries.clear();
    if (bFull) DeleteTextCache(indexFolder);
    // The context and its parameters are kept from one Begin to the next and freed in the
    // destructor.
    if (!m_pContext) {
        ZSTD_CCtx* cctx = ZSTD_createCCtx();
        if (!cctx) return false;
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kLevel);
        ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
        m_pContext = cctx;
    }
    const std::string dataPath = TextCacheDataPath(indexFolder);
    if (!bFull) {
        // Continue the present cache: keep its entries of the items that stay, append
        // after its committed length (bytes an interrupted run left past it go).
        uint64_t generation = 0;
        int64_t length = 0;
        std::vector<CTextCacheEntry> entries;
        // The order matters: ReadTable gives the generation that OpenData checks, and the size is
        // tested before Truncate so that a file lacking committed bytes is refused, not resized.
        if (ReadTable(TextCacheTablePath(indexFolder), generation, length, entries) &&
            OpenData(m_Data, dataPath, OpenMode::ReadWrite, Share::Exclusive, generation) &&
            m_Data.Size() >= length && m_Data.Truncate(length)) {
            // With keepBelow 10, entry 9 stays and entry 10 goes. The frames of dropped entries
            // remain in the data file, since appending starts at the old committed length.
            for (const CTextCacheEntry& e : entries)
                if (e.m_Key.m_nFileNumber < keepBelow) m_Entries.push_back(e);
            m_nGeneration = generation;
            m_nDataLength = length;
            m_bNewData = false;
            m_bActive = true;
            return true;
        }
        m_Data.Close();
        m_Entries.clear();
    }
    std::random_device random;
    // Two 32-bit draws make the 64-bit generation that ties a table to this data file.
    m_nGeneration = (static_cast<uint64_t>(random()) << 32) ^ random();
    m_bNewData = true;
    // Created under the aside name, so a present data file that could not be continued stays
    // untouched until Commit renames over it.
    if (!m_Data.Open(dataPath + kAside, OpenMode::Create, Share::Exclusive) ||
        !WriteAll(m_Data, 0, DataHeader(m_nGeneration))) {
        Abandon();
        return false;
    }
    m_nDataLength = kDataHeaderBytes;
    m_bActive = true;
    return true;
}

bool CTextCacheWriter::Add(const CTextCacheKey& key, std::string_view text) {
    if (!m_bActive) return false;
    // The table holds lengths in 32 bits. A longer text gets no entry, but the result is true
    // because the run and its cache go on.
    if (text.size() > UINT32_MAX) return true;  // left to the filter
    // With a buffer of this bound, compression cannot fail for lack of room.
    m_Frame.resize(ZSTD_compressBound(text.size()));
    size_t n = ZSTD_compress2(static_cast<ZSTD_CCtx*>(m_pContext), m_Frame.data(), m_Frame.size(), text.data(),
                              text.size());
    if (ZSTD_isError(n) || n > UINT32_MAX || !m_Data.WriteAt(m_nDataLength, m_Frame.data(), n)) {
        // Ends the cache for this run: later calls of Add and Commit return false at once.
        Abandon();
        return false;
    }
    // Items of a run get increasing file numbers; an entry for a number again replaces it.
    while (!m_Entries.empty() && m_Entries.back().m_Key.m_nFileNumber >= key.m_nFileNumber) m_Entries.pop_back();
    CTextCacheEntry entry;
    entry.m_Key = key;
    entry.m_nOffset = m_nDataLength;
    entry.m_nFrameBytes = static_cast<uint32_t>(n);
    entry.m_nTextBytes = static_cast<uint32_t>(text.size());
    m_Entries.push_back(entry);
    m_nDataLength += static_cast<int64_t>(n);
    return true;
}

bool CTextCacheWriter::Commit() {
    if (!m_bActive) return false;
    std::string table(kTableMagic, sizeof kTableMagic);
    Put<uint64_t>(table, m_nGeneration);
    Put<int64_t>(table, m_nDataLength);
    Put<int32_t>(table, static_cast<int32_t>(m_Entries.size()));
    // Fills the header up to its 32 bytes; ReadTable does not look at it.
    Put<int32_t>(table, 0);
    for (const CTextCacheEntry& e : m_Entries) {
        Put<int32_t>(table, e.m_Key.m_nFileNumber);
        Put<uint32_t>(table, e.m_Key.m_nSize);
        Put<uint64_t>(table, e.m_Key.m_ftModified);
        Put<uint64_t>(table, e.m_Key.m_nPathHash);
        Put<int64_t>(table, e.m_nOffset);
        Put<uint32_t>(table, e.m_nFrameBytes);
        Put<uint32_t>(table, e.m_nTextBytes);
    }
    const std::string tablePath = TextCacheTablePath(m_strFolder);
    const std::string dataPath = TextCacheDataPath(m_strFolder);
    CFile aside;
    // The data is synced before the table is written, so a table put in place does not name frames
    // that have yet to reach the disk.
    bool ok = m_Data.Sync() && aside.Open(tablePath + kAside, OpenMode::Create, Share::Exclusive) &&
              WriteAll(aside, 0, table) && aside.Sync();
    aside.Close();
    m_Data.Close();
    // An incremental run has appended to the data file in place and needs no rename here. Until
    // the next rename, the old table still describes that file correctly, with its shorter length.
    if (ok && m_bNewData) ok = RenamePath(dataPath + kAside, dataPath);
    if (ok) ok = RenamePath(tablePath + kAside, tablePath);
    // On disk before the run's marker goes (the renames are entries of the folder).
    if (ok) ok = SyncDirectory(m_strFolder);
    m_bActive = false;
    // Removes the files in place as well as those aside, as a failure may come after one of the
    // renames.
    if (!ok) DeleteTextCache(m_strFolder);
    return ok;
}

void CTextCacheWriter::Abandon() {
    m_Data.Close();
    // The folder is empty until the first Begin, and then there is nothing to remove. Frames
    // already appended to a present data file stay past its committed length until the next Begin
    // cuts them off.
    if (!m_strFolder.empty()) {
        for (const std::string& path : {TextCacheTablePath(m_strFolder), TextCacheDataPath(m_strFolder)})
            if (PathExists(path + kAside)) RemoveFile(path + kAside);
    }
    m_bActive = false;
}

}  // namespace tallowfin
