// The trigram postings file: reading its segments, and collecting and writing them
// during an index run.
#include "core/index/TrigramPostings.h"

#include <algorithm>
#include <cstring>

#include "core/index/IndexFormat.h"
#include "core/platform/Directory.h"

namespace tallowfin {

namespace {

// Stores, for each trigram, which documents contain it, in a file of checksummed segments that
// follow one another without a gap. During a run the writer gathers the distinct codes of a
// document, EndDocument appends its first record to one in-memory list per code, and WriteSegment
// turns the lists into a sorted directory and a run of varints. Begin must come first and Commit
// last; a run that ends otherwise is undone or its file removed. The reader loads the segment
// headers in Open and fetches single lists from disk in Documents. Both sides accept segments
// through ReadSegments.
constexpr char kMagic[8] = {'T', 'F', 'T', 'G', 'P', '0', '1', '\0'};
constexpr int64_t kHeaderBytes = 48;
constexpr int64_t kEntryBytes = 8;
// Chunk() splits a chunk number with a shift of 15 and a mask of 32767, so this must stay 2^15.
constexpr uint32_t kChunksPerBlock = 32768;
constexpr const char* kAside = ".new";
constexpr uint64_t kFnvBasis = 14695981039346656037ull;

// The running hash goes in and comes out, so data hashed in pieces gives the same sum as in one
// go. WriteSegment and BodyChecksum cut a body at different places and rely on this.
uint64_t Fnv(uint64_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Writing byte by byte fixes the little-endian order on any host and needs no alignment of p.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{p[i]} << (8 * i);
    return v;
}
uint64_t Get64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

// A single read may return fewer bytes than asked, so it repeats until n are there; end of file or
// an error before that fails the whole read.
bool ReadAll(const CFile& file, int64_t offset, void* buf, size_t n) {
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buf);
    while (done < n) {
        int64_t got = file.ReadAt(offset + static_cast<int64_t>(done), p + done, n - done);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// High bits of a multiplicative hash: codes differ most in their low bytes.
size_t SlotHash(uint32_t key) { return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 32); }

// The checksum of a segment's directory and postings as they lie in the file.
bool BodyChecksum(const CFile& file, const CPostingsSegment& s, uint64_t& sum) {
    std::vector<uint8_t> buf(1 << 20);
    int64_t at = s.m_nOffset + kHeaderBytes;
    int64_t left = s.Length() - kHeaderBytes;
    uint64_t h = kFnvBasis;
    while (left > 0) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buf.size())));
        if (!ReadAll(file, at, buf.data(), n)) return false;
        h = Fnv(h, buf.data(), n);
        at += static_cast<int64_t>(n);
        left -= static_cast<int64_t>(n);
    }
    sum = h;
    return true;
}

// The segments from the start of the file that read as drawn, each beginning where the
// one before ended; bodies are checked when asked. Returns the bytes they cover.
int64_t ReadSegments(const CFile& file, bool checkBodies, std::vector<CPostingsSegment>& out) {
    // On the first segment that fails a test the loop stops and keeps those before it. Callers
    // compare the returned length with the file size to learn whether anything follows the good
    // part.
    out.clear();
    const int64_t size = file.Size();
    int64_t offset = 0;
    int64_t expect = 0;
    while (size - offset >= kHeaderBytes) {
        uint8_t h[kHeaderBytes];
        if (!ReadAll(file, offset, h, sizeof h)) break;
        // The header's own checksum is at byte 40 and covers the 40 bytes before it, so the
        // lengths below are used only once it matches.
        if (std::memcmp(h, kMagic, sizeof kMagic) != 0 || Get64(h + 40) != Fnv(kFnvBasis, h, 40)) break;
        CPostingsSegment s;
        s.m_nOffset = offset;
        s.m_nFirstRecord = static_cast<int32_t>(Get32(h + 8));
        s.m_nEndRecord = static_cast<int32_t>(Get32(h + 12));
        s.m_nTrigrams = Get32(h + 16);
        s.m_nPostingsBytes = Get32(h + 20);
        s.m_nItemsStamp = Get64(h + 24);
        s.m_nBodyChecksum = Get64(h + 32);
        // The first segment must start at record 0. Equal first and end records are allowed, since
        // Commit may write a segment that covers no record.
        if (s.m_nFirstRecord != expect || s.m_nEndRecord < s.m_nFirstRecord) break;
        // Three bytes make at most 2^24 codes. The length test keeps later directory and list
        // reads inside the file.
        if (s.m_nTrigrams > (1u << 24) || s.Length() > size - offset) break;
        if (checkBodies) {
            uint64_t sum = 0;
            if (!BodyChecksum(file, s, sum) || sum != s.m_nBodyChecksum) break;
        }
        out.push_back(s);
        offset += s.Length();
        expect = s.m_nEndRecord;
    }
    return offset;
}

}  // namespace

std::string TrigramPostingsPath(const std::string& indexFolder) {
    return JoinPath(indexFolder, kTrigramPostingsFileName);
}

void DeleteTrigramPostings(const std::string& indexFolder) {
    const std::string path = TrigramPostingsPath(indexFolder);
    if (PathExists(path)) RemoveFile(path);
    if (PathExists(path + kAside)) RemoveFile(path + kAside);
}

uint64_t TrigramItemsStamp(const CFileItems& items) {
    uint64_t h = kFnvBasis;
    for (const CFileItem& item : items) {
        // The fields are packed into a fixed 24-byte layout, so neither struct padding nor host
        // byte order reaches the hash.
        uint8_t b[24];
        Put32(b, static_cast<uint32_t>(item.m_nFirstRecord));
        Put32(b + 4, static_cast<uint32_t>(item.m_nLastRecord));
        Put64(b + 8, item.m_nSize);
        Put64(b + 16, item.m_ftModified);
        h = Fnv(h, b, sizeof b);
    }
    return h;
}

int64_t CPostingsSegment::Length() const {
    // The operands are widened first, so the sum cannot overflow 32 bits. Two trigrams with 5
    // bytes of postings give 48 + 16 + 5 = 69.
    return kHeaderBytes + int64_t{m_nTrigrams} * kEntryBytes + int64_t{m_nPostingsBytes};
}

// ---- reading --------------------------------------------------------------------------

void CTrigramPostings::Close() {
    m_File.Close();
    m_Segments.clear();
    m_nDiskBytes = 0;
}

bool CTrigramPostings::Open(const std::string& indexFolder, int64_t endRecord, uint64_t itemsStamp) {
    Close();
    if (!m_File.Open(TrigramPostingsPath(indexFolder), OpenMode::Read, Share::Shared)) return false;
    // Only headers are read here, which keeps opening cheap; Documents tests each list as it
    // decodes it.
    const int64_t covered = ReadSegments(m_File, false, m_Segments);
    // The empty test must come first, as back() needs an element. Only the last stamp is compared,
    // because earlier segments carry 0 or the stamp of an earlier run.
    if (m_Segments.empty() || covered != m_File.Size() || m_Segments.back().m_nEndRecord != endRecord ||
        m_Segments.back().m_nItemsStamp != itemsStamp) {
        Close();
        return false;
    }
    m_nDiskBytes = covered;
    return true;
}

// Searches each segment's directory on disk and decodes the matching list. Segments are visited in
// record order, so the results ascend across them. On false, out may already hold part of the
// records, and the caller must discard them.
bool CTrigramPostings::Documents(uint32_t code, std::vector<int32_t>& out) const {
    if (!m_File.IsOpen()) return false;
    std::vector<uint8_t> list;
    for (const CPostingsSegment& s : m_Segments) {
        const int64_t directory = s.m_nOffset + kHeaderBytes;
        uint8_t e[2 * kEntryBytes];
        // The first entry whose code is not below the one wanted.
        uint32_t lo = 0, hi = s.m_nTrigrams;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (!ReadAll(m_File, directory + int64_t{mid} * kEntryBytes, e, 4)) return false;
            if (Get32(e) < code) lo = mid + 1;
            else hi = mid;
        }
        if (lo == s.m_nTrigrams) continue;
        const bool last = lo + 1 == s.m_nTrigrams;
        // The next entry is read along with this one because its offset marks where this list
        // ends; the last entry has no successor and ends at the postings' size.
        if (!ReadAll(m_File, directory + int64_t{lo} * kEntryBytes, e, last ? kEntryBytes : 2 * kEntryBytes))
            return false;
        if (Get32(e) != code) continue;
        const uint32_t from = Get32(e + 4);
        const uint32_t to = last ? s.m_nPostingsBytes : Get32(e + kEntryBytes + 4);
        // A listed trigram has at least one document, so an empty range is as wrong as one past
        // the postings.
        if (from >= to || to > s.m_nPostingsBytes) return false;
        list.resize(to - from);
        if (!ReadAll(m_File, directory + int64_t{s.m_nTrigrams} * kEntryBytes + from, list.data(), list.size()))
            return false;
        // The first varint counts from the segment's first record, matching the delta Append
        // stores for a new slot.
        int64_t record = s.m_nFirstRecord;
        bool first = true;
        for (size_t i = 0; i < list.size();) {
            uint64_t v = 0;
            int shift = 0;
            for (;;) {
                // Stops a varint that runs off the list or goes past five bytes, whose shifts are
                // 0, 7, 14, 21 and 28.
                if (i == list.size() || shift > 28) return false;
                const uint8_t b = list[i++];
                v |= uint64_t{b & 0x7Fu} << shift;
                shift += 7;
                if (!(b & 0x80)) break;
            }
            // Zero is valid only for the first value, when the document starts at the segment's
            // first record; later it would repeat a record.
            if (!first && v == 0) return false;
            record += static_cast<int64_t>(v);
            if (record >= s.m_nEndRecord) return false;
            out.push_back(static_cast<int32_t>(record));
            first = false;
        }
    }
    return true;
}

bool CTrigramPostings::VerifyBodies() const {
    for (const CPostingsSegment& s : m_Segments) {
        uint64_t sum = 0;
        if (!BodyChecksum(m_File, s, sum) || sum != s.m_nBodyChecksum) return false;
    }
    return true;
}

// ---- writing --------------------------------------------------------------------------

CTrigramPostingsWriter::CTrigramPostingsWriter() = default;

// After a successful Commit the run is no longer active, so this leaves the finished file alone.
CTrigramPostingsWriter::~CTrigramPostingsWriter() { Abandon(); }

bool CTrigramPostingsWriter::Begin(const std::string& indexFolder, bool bFull, int64_t startRecord,
                                   uint64_t itemsStamp) {
    // Undoes a run still open on this writer before its state is overwritten.
    Abandon();
    m_strFolder = indexFolder;
    m_bFull = bFull;
    ClearLists();
    // One bit for each of the 2^24 codes, 2 MiB in all. A bit is set exactly while its code is in
    // m_Touched, so both are reset together.
    m_CodeSeen.assign((size_t{1} << 24) / 64, 0);
    m_Touched.clear();
    const std::string path = TrigramPostingsPath(indexFolder);
    if (bFull) {
        DeleteTrigramPostings(indexFolder);
        if (!m_File.Open(path + kAside, OpenMode::Create, Share::Exclusive)) return false;
        m_nOriginalLength = m_nLength = 0;
        m_nSegmentFirst = 0;
        m_bActive = true;
        return true;
    }
    // Only a file that accounts for every record so far may be continued; bytes an
    // interrupted append left after its last whole segment go.
    std::vector<CPostingsSegment> segments;
    int64_t covered = 0;
    // The range test comes before the cast to int32_t below. A start at record 0 opens nothing,
    // leaves segments empty and so ends in the failure branch.
    if (startRecord > 0 && startRecord <= kMaxLastRec + 1 && m_File.Open(path, OpenMode::ReadWrite, Share::Exclusive))
        covered = ReadSegments(m_File, true, segments);
    // The order matters: the file is truncated only after its end record and stamp have matched.
    if (segments.empty() || segments.back().m_nEndRecord != startRecord ||
        segments.back().m_nItemsStamp != itemsStamp || (covered != m_File.Size() && !m_File.Truncate(covered))) {
        m_File.Close();
        DeleteTrigramPostings(indexFolder);
        return false;
    }
    // Taken after the trimming, so Abandon returns to the last whole segment and not to the
    // leftover bytes.
    m_nOriginalLength = m_nLength = covered;
    m_nSegmentFirst = static_cast<int32_t>(startRecord);
    m_bActive = true;
    return true;
}

void CTrigramPostingsWriter::ClearLists() {
    m_Slots.assign(size_t{1} << 12, CSlot{});
    m_nUsedSlots = 0;
    m_Blocks.clear();
    // Numbering starts at 1 because 0 in a head, tail or next field means no chunk.
    m_nChunks = 1;
}

// Doubles the table and places each slot anew, as its position depends on the mask. Slots are
// copied whole, and the chunks they point to stay where they are.
void CTrigramPostingsWriter::Grow() {
    std::vector<CSlot> old(m_Slots.size() * 2);
    old.swap(m_Slots);
    const size_t mask = m_Slots.size() - 1;
    for (const CSlot& s : old) {
        if (!s.m_nCodePlus1) continue;
        size_t i = SlotHash(s.m_nCodePlus1) & mask;
        while (m_Slots[i].m_nCodePlus1) i = (i + 1) & mask;
        m_Slots[i] = s;
    }
}

void CTrigramPostingsWriter::Append(uint32_t code, int32_t record) {
    // Growing beyond 70 percent leaves empty slots, without which the probe below might not end;
    // 4,096 slots double once 2,867 are in use. It must happen before a reference to a slot is
    // taken, since Grow replaces the array.
    if ((m_nUsedSlots + 1) * 10 > m_Slots.size() * 7) Grow();
    const size_t mask = m_Slots.size() - 1;
    size_t i = SlotHash(code + 1) & mask;
    while (m_Slots[i].m_nCodePlus1 && m_Slots[i].m_nCodePlus1 != code + 1) i = (i + 1) & mask;
    CSlot& s = m_Slots[i];
    uint32_t delta;
    if (!s.m_nCodePlus1) {
        s.m_nCodePlus1 = code + 1;
        s.m_nHead = s.m_nTail = 0;
        s.m_nFill = 0;
        s.m_nBytes = 0;
        ++m_nUsedSlots;
        // The reader starts from the segment's first record, so the first delta is taken from
        // there and may be 0.
        delta = static_cast<uint32_t>(record - m_nSegmentFirst);
    } else {
        delta = static_cast<uint32_t>(record - s.m_nLast);
    }
    s.m_nLast = record;
    do {
        // Seven bits at a time, low group first: a delta of 300 is 2 x 128 + 44 and becomes 0xAC,
        // 0x02.
        uint8_t b = static_cast<uint8_t>(delta & 0x7F);
        delta >>= 7;
        if (delta) b |= 0x80;
        // The buffer is emptied only when another byte is waiting, so chunks are always full and
        // the slot keeps the last 1 to 28 bytes. A list of 60 bytes has two chunks and 4 bytes in
        // the slot.
        if (s.m_nFill == kChunkData) {
            // The slot's bytes move to a new chunk at the end of the arena.
            if (m_nChunks / kChunksPerBlock >= m_Blocks.size())
                m_Blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(size_t{kChunksPerBlock} * (4 + kChunkData)));
            const uint32_t c = m_nChunks++;
            uint8_t* chunk = Chunk(c);
            Put32(chunk, 0);
            std::memcpy(chunk + 4, s.m_Buf, kChunkData);
            // The old tail is linked to the new chunk, so following the links from the head gives
            // the bytes in the order they were added.
            if (s.m_nTail) Put32(Chunk(s.m_nTail), c);
            else s.m_nHead = c;
            s.m_nTail = c;
            s.m_nFill = 0;
        }
        s.m_Buf[s.m_nFill++] = b;
        ++s.m_nBytes;
    } while (delta);
}

bool CTrigramPostingsWriter::EndDocument(int64_t firstRecord) {
    // Without an active run the codes are still dropped, so that they do not pile up from document
    // to document.
    if (!m_bActive) {
        DropDocument();
        return false;
    }
    // Records only grow within a run; anything else would make the lists lie.
    if (firstRecord < m_nSegmentFirst || firstRecord > kMaxLastRec) {
        Fail();
        return false;
    }
    const auto record = static_cast<int32_t>(firstRecord);
    // The slots lie far apart: each is asked for a few codes ahead of its use.
    constexpr size_t kAhead = 8;
    const size_t n = m_Touched.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + kAhead < n)
            __builtin_prefetch(&m_Slots[SlotHash(m_Touched[k + kAhead] + 1) & (m_Slots.size() - 1)], 1);
        const uint32_t code = m_Touched[k];
        // Clearing just the bits this document set avoids wiping the whole 2 MiB bitmap each time.
        m_CodeSeen[code >> 6] &= ~(uint64_t{1} << (code & 63));
        Append(code, record);
    }
    m_Touched.clear();
    // Counts the memory allocated, not the bytes used: a block is 32,768 x 32 bytes, or 1 MiB.
    const size_t held = m_Blocks.size() * kChunksPerBlock * (4 + kChunkData) + m_Slots.size() * sizeof(CSlot);
    // The segment ends just past this document's first record, where the next one begins. Its
    // stamp is 0 because more of the run is to come.
    if (held > m_nBudget && !WriteSegment(record + 1, 0)) {
        Fail();
        return false;
    }
    return true;
}

void CTrigramPostingsWriter::DropDocument() {
    for (uint32_t code : m_Touched) m_CodeSeen[code >> 6] &= ~(uint64_t{1} << (code & 63));
    m_Touched.clear();
}

// Writes the collected lists as one segment at m_nLength and starts a new collection at endRecord.
// On false the lists remain and the file may hold part of a body, so callers must drop the file.
bool CTrigramPostingsWriter::WriteSegment(int32_t endRecord, uint64_t stamp) {
    std::vector<uint32_t> order;
    order.reserve(m_nUsedSlots);
    for (uint32_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i].m_nCodePlus1) order.push_back(i);
    // Documents finds a code by binary search, so the directory must ascend. Sorting slot numbers
    // avoids moving the slots themselves.
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return m_Slots[a].m_nCodePlus1 < m_Slots[b].m_nCodePlus1; });
    std::vector<uint8_t> out(order.size() * kEntryBytes);
    uint64_t postings = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const CSlot& s = m_Slots[order[k]];
        Put32(&out[k * kEntryBytes], s.m_nCodePlus1 - 1);
        // Each offset is the sum of the lists before it: lists of 3 and 5 bytes start at 0 and 3.
        // The narrowing is covered by the limit test below, which runs before anything is written.
        Put32(&out[k * kEntryBytes + 4], static_cast<uint32_t>(postings));
        postings += s.m_nBytes;
    }
    if (postings > UINT32_MAX) return false;
    // The body first, in pieces, then the header that vouches for it.
    int64_t at = m_nLength + kHeaderBytes;
    uint64_t sum = kFnvBasis;
    // The directory already in out goes first, so the checksum covers directory and postings in
    // file order.
    auto flush = [&]() {
        sum = Fnv(sum, out.data(), out.size());
        const bool ok = m_File.WriteAt(at, out.data(), out.size());
        at += static_cast<int64_t>(out.size());
        out.clear();
        return ok;
    };
    for (uint32_t i : order) {
        const CSlot& s = m_Slots[i];
        // Every chunk in the chain is full, so all its 28 data bytes belong to the list.
        for (uint32_t c = s.m_nHead; c; c = Get32(Chunk(c))) out.insert(out.end(), Chunk(c) + 4, Chunk(c) + 4 + kChunkData);
        out.insert(out.end(), s.m_Buf, s.m_Buf + s.m_nFill);
        if (out.size() >= (size_t{1} << 20) && !flush()) return false;
    }
    if (!flush()) return false;
    uint8_t h[kHeaderBytes];
    std::memcpy(h, kMagic, sizeof kMagic);
    Put32(h + 8, static_cast<uint32_t>(m_nSegmentFirst));
    Put32(h + 12, static_cast<uint32_t>(endRecord));
    Put32(h + 16, static_cast<uint32_t>(order.size()));
    Put32(h + 20, static_cast<uint32_t>(postings));
    Put64(h + 24, stamp);
    Put64(h + 32, sum);
    Put64(h + 40, Fnv(kFnvBasis, h, 40));
    // Until this write succeeds no valid header stands at m_nLength, so ReadSegments stops before
    // the unfinished segment.
    if (!m_File.WriteAt(m_nLength, h, sizeof h)) return false;
    m_nLength = at;
    m_nSegmentFirst = endRecord;
    ClearLists();
    return true;
}

bool CTrigramPostingsWriter::Commit(int64_t endRecord, uint64_t itemsStamp) {
    if (!m_bActive) return false;
    // A document not closed by EndDocument does not enter the lists.
    DropDocument();
    // The last segment carries the stamp, so it is written also when it covers no record.
    bool ok = endRecord >= m_nSegmentFirst && endRecord <= kMaxLastRec + 1 &&
              WriteSegment(static_cast<int32_t>(endRecord), itemsStamp);
    // The contents are synced before the rename, so the final name does not come to stand for data
    // that has not reached the disk.
    ok = ok && m_File.Sync();
    m_File.Close();
    const std::string path = TrigramPostingsPath(m_strFolder);
    if (ok && m_bFull) ok = RenamePath(path + kAside, path);
    // Syncing the folder makes the rename itself durable.
    if (ok) ok = SyncDirectory(m_strFolder);
    m_bActive = false;
    // Removes both names, so it works whether the failure came before or after the rename.
    if (!ok) DeleteTrigramPostings(m_strFolder);
    ClearLists();
    return ok;
}

// Removes the whole file, even in an incremental run. With the run inactive, later EndDocument and
// Commit calls return false.
void CTrigramPostingsWriter::Fail() {
    m_File.Close();
    DeleteTrigramPostings(m_strFolder);
    m_bActive = false;
    ClearLists();
}

// Does nothing without an active run, so Begin and the destructor can call it freely.
void CTrigramPostingsWriter::Abandon() {
    if (!m_bActive) return;
    // Begin has already deleted the old file of a full run, so only the one set aside is left to
    // remove.
    if (m_bFull) {
        m_File.Close();
        RemoveFile(TrigramPostingsPath(m_strFolder) + kAside);
    } else {
        // The file goes back to what it was; one that cannot is not left half grown.
        const bool restored = m_File.Truncate(m_nOriginalLength) && m_File.Sync();
        m_File.Close();
        if (!restored) DeleteTrigramPostings(m_strFolder);
    }
    m_bActive = false;
    ClearLists();
}

}  // namespace tallowfin
