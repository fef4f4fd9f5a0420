// The trigram postings file: reading its segments, and collecting and writing them
// during an index run.
#include "core/index/TrigramPostings.h"

#include <algorithm>
#include <cstring>

#include "core/index/IndexFormat.h"
#include "core/platform/Directory.h"

namespace tallowfin {

namespace {

constexpr char kMark1[8] = {'T', 'F', 'T', 'G', 'P', '0', '1', '\0'};
constexpr char kMark2[8] = {'T', 'F', 'T', 'G', 'P', '0', '2', '\0'};
// The first 40 bytes are laid out alike in both versions. Version 1 ends with the header checksum
// at 40. Version 2 puts the document count, the document list length, the directory length and a
// zero word at 40 to 55, and the checksum at 56.
constexpr int64_t kHeaderBytes1 = 48;
constexpr int64_t kHeaderBytes2 = 64;
constexpr uint32_t kGroupEntries = 64;
// Three 32-bit values: the group's first code, where its entries begin in the directory, and where
// its first list begins in the postings.
constexpr int64_t kGroupBytes = 12;
// A trigram that more documents than this, and more than one in kDenseShare of the
// segment's (kDenseShareWide for one with a code 0x80 or above), gave keeps an empty list.
constexpr uint32_t kDenseFloor = 16;
// With 1,200 documents in the segment, a code without high bytes loses its list from 101 documents
// on (101 x 12 > 1,200), a wide one from 19 on (19 x 64 = 1,216). In small segments kDenseFloor
// decides: 16 documents or fewer keep the list.
constexpr uint32_t kDenseShare = 12;
constexpr uint32_t kDenseShareWide = 64;
constexpr int64_t kEntryBytes = 8;
constexpr uint32_t kChunksPerBlock = 32768;
// Suffix of the file a full run writes to; Commit renames it to the real name once it is complete
// and synced.
constexpr const char* kAside = ".new";
constexpr uint64_t kFnvBasis = 14695981039346656037ull;

// FNV-1a over n bytes, continuing from h. Because the state is passed in, a body hashed in pieces
// gives the same sum whatever the piece sizes, which lets the writer's flushes and BodyChecksum
// cut it differently.
uint64_t Fnv(uint64_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Least significant byte first, by shifts, so the file and the checksums do not depend on the byte
// order of the machine.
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

// Repeats short reads until n bytes are there. Reaching the end of the file early counts as
// failure, and n = 0 succeeds without a read, which empty tables and lists rely on.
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
    int64_t at = s.m_nOffset + s.HeaderBytes();
    int64_t left = s.Length() - s.HeaderBytes();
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

// Decodes one varint of at most 32 bits at p[i], moving i past it. False when the bytes
// end first or the value does not fit.
bool ReadVarint(const uint8_t* p, size_t n, size_t& i, uint32_t& value) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        // A fifth byte, at shift 28, is the last one accepted. It can still carry bits above 32,
        // hence the 64-bit accumulator and the range test after the loop. Example: AC 02 gives 44
        // + (2 << 7) = 300.
        if (i == n || shift > 28) return false;
        const uint8_t b = p[i++];
        v |= uint64_t{b & 0x7Fu} << shift;
        if (!(b & 0x80)) break;
    }
    if (v > UINT32_MAX) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Seven bits a byte, lowest first, with the high bit set while more follow. The loop runs at least
// once, so 0 takes one byte; a list with a document in it therefore has a length above zero.
void PutVarint(std::vector<uint8_t>& out, uint32_t v) {
    do {
        uint8_t b = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
        if (v) b |= 0x80;
        out.push_back(b);
    } while (v);
}

// Reads a segment header at offset; false when it is not one of a known mark whose
// checksum holds.
bool ReadHeader(const CFile& file, int64_t offset, int64_t size, CPostingsSegment& s) {
    uint8_t h[kHeaderBytes2];
    // The shorter header is read first because it is enough to tell the mark; the other 16 bytes
    // are fetched just for version 2. No field is stored in s before the header checksum has held.
    if (size - offset < kHeaderBytes1 || !ReadAll(file, offset, h, kHeaderBytes1)) return false;
    if (std::memcmp(h, kMark1, sizeof kMark1) == 0) {
        if (Get64(h + 40) != Fnv(kFnvBasis, h, 40)) return false;
        s.m_nVersion = 1;
    } else if (std::memcmp(h, kMark2, sizeof kMark2) == 0) {
        if (size - offset < kHeaderBytes2 ||
            !ReadAll(file, offset + kHeaderBytes1, h + kHeaderBytes1, kHeaderBytes2 - kHeaderBytes1) ||
            Get64(h + 56) != Fnv(kFnvBasis, h, 56) || Get32(h + 52) != 0)
            return false;
        s.m_nVersion = 2;
        s.m_nDocuments = Get32(h + 40);
        s.m_nDocListBytes = Get32(h + 44);
        s.m_nDirectoryBytes = Get32(h + 48);
    } else {
        return false;
    }
    s.m_nOffset = offset;
    s.m_nFirstRecord = static_cast<int32_t>(Get32(h + 8));
    s.m_nEndRecord = static_cast<int32_t>(Get32(h + 12));
    s.m_nTrigrams = Get32(h + 16);
    s.m_nPostingsBytes = Get32(h + 20);
    s.m_nItemsStamp = Get64(h + 24);
    s.m_nBodyChecksum = Get64(h + 32);
    // In version 2 the document list is the front part of the postings bytes, so it cannot be
    // longer than they are. SegmentGroups and SegmentDocuments build on this.
    return s.m_nVersion == 1 || s.m_nDocListBytes <= s.m_nPostingsBytes;
}

// The segments from the start of the file that read as drawn, each beginning where the
// one before ended; bodies are checked when asked. Returns the bytes they cover.
int64_t ReadSegments(const CFile& file, bool checkBodies, std::vector<CPostingsSegment>& out) {
    out.clear();
    const int64_t size = file.Size();
    int64_t offset = 0;
    int64_t expect = 0;
    for (;;) {
        CPostingsSegment s;
        if (!ReadHeader(file, offset, size, s)) break;
        // Segments must join without gap or overlap, starting at record 0. One with equal first
        // and end records is allowed, since Commit writes such a segment when no record was added
        // after the last one.
        if (s.m_nFirstRecord != expect || s.m_nEndRecord < s.m_nFirstRecord) break;
        // There are 2^24 codes of three bytes, so a larger count is wrong. The length test keeps
        // later reads of the directory and postings inside the file.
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

// Hashes record range, size and modification time of the items in their order, so a changed,
// added, removed or reordered item gives a different stamp, barring a collision. Fields are laid
// out byte by byte first, which keeps structure padding out of the sum.
uint64_t TrigramItemsStamp(const CFileItems& items) {
    uint64_t h = kFnvBasis;
    for (const CFileItem& item : items) {
        uint8_t b[24];
        Put32(b, static_cast<uint32_t>(item.m_nFirstRecord));
        Put32(b + 4, static_cast<uint32_t>(item.m_nLastRecord));
        Put64(b + 8, item.m_nSize);
        Put64(b + 16, item.m_ftModified);
        h = Fnv(h, b, sizeof b);
    }
    return h;
}

int64_t CPostingsSegment::HeaderBytes() const { return m_nVersion == 1 ? kHeaderBytes1 : kHeaderBytes2; }

// The whole segment, header included, and thus the distance to the next one. The version 2
// document list adds no term of its own because m_nPostingsBytes already counts it.
int64_t CPostingsSegment::Length() const {
    if (m_nVersion == 1) return kHeaderBytes1 + int64_t{m_nTrigrams} * kEntryBytes + int64_t{m_nPostingsBytes};
    return kHeaderBytes2 + int64_t{Groups()} * kGroupBytes + int64_t{m_nDirectoryBytes} + int64_t{m_nPostingsBytes};
}

// Counted back from the segment's end, which suits both layouts. In version 2 this is where the
// document list starts; list positions in the group table are relative to the same point, so they
// begin at m_nDocListBytes.
int64_t CPostingsSegment::PostingsOffset() const { return m_nOffset + Length() - int64_t{m_nPostingsBytes}; }

// ---- reading --------------------------------------------------------------------------

void CTrigramPostings::Close() {
    m_File.Close();
    m_Segments.clear();
    m_Documents.clear();
    m_DocumentsRead.clear();
    m_Groups.clear();
    m_GroupsRead.clear();
    m_nDiskBytes = 0;
}

bool CTrigramPostings::Open(const std::string& indexFolder, int64_t endRecord, uint64_t itemsStamp) {
    Close();
    if (!m_File.Open(TrigramPostingsPath(indexFolder), OpenMode::Read, Share::Shared)) return false;
    const int64_t covered = ReadSegments(m_File, false, m_Segments);
    // The file is used only when its segments fill it to the last byte and the last one ends at
    // the caller's record with the caller's stamp. Segments written in mid-run carry stamp 0, so a
    // run that stopped before Commit does not pass for a finished one. Bodies are left to
    // VerifyBodies.
    if (m_Segments.empty() || covered != m_File.Size() || m_Segments.back().m_nEndRecord != endRecord ||
        m_Segments.back().m_nItemsStamp != itemsStamp) {
        Close();
        return false;
    }
    m_Documents.resize(m_Segments.size());
    m_DocumentsRead.assign(m_Segments.size(), 0);
    m_Groups.resize(m_Segments.size());
    m_GroupsRead.assign(m_Segments.size(), 0);
    m_nDiskBytes = covered;
    return true;
}

const std::vector<int32_t>* CTrigramPostings::SegmentDocuments(size_t segment) const {
    // Read on first use and kept: 0 is not yet read, 1 good, 2 broken. A broken list is not read
    // again. The returned pointer holds until Close or the next Open, as m_Documents is sized once
    // in Open.
    if (m_DocumentsRead[segment] == 0) {
        const CPostingsSegment& s = m_Segments[segment];
        std::vector<uint8_t> list(s.m_nDocListBytes);
        std::vector<int32_t>& docs = m_Documents[segment];
        bool ok = ReadAll(m_File, s.PostingsOffset(), list.data(), list.size());
        int64_t record = s.m_nFirstRecord;
        for (size_t i = 0; ok && i < list.size();) {
            uint32_t v = 0;
            // The first difference counts from the segment's first record and may be 0; later ones
            // may not, since records ascend strictly. With first record 100, the bytes 0, 3, 5
            // give records 100, 103, 108.
            ok = ReadVarint(list.data(), list.size(), i, v) && (docs.empty() || v > 0);
            record += v;
            ok = ok && record < s.m_nEndRecord;
            if (ok) docs.push_back(static_cast<int32_t>(record));
        }
        ok = ok && docs.size() == s.m_nDocuments;
        if (!ok) docs.clear();
        m_DocumentsRead[segment] = ok ? 1 : 2;
    }
    return m_DocumentsRead[segment] == 1 ? &m_Documents[segment] : nullptr;
}

const std::vector<uint32_t>* CTrigramPostings::SegmentGroups(size_t segment) const {
    // Same three states as in SegmentDocuments. The table is kept flat, three values to a group:
    // code, directory position, postings position.
    if (m_GroupsRead[segment] == 0) {
        const CPostingsSegment& s = m_Segments[segment];
        std::vector<uint8_t> table(size_t{s.Groups()} * kGroupBytes);
        std::vector<uint32_t>& groups = m_Groups[segment];
        bool ok = ReadAll(m_File, s.m_nOffset + kHeaderBytes2, table.data(), table.size());
        for (size_t g = 0; ok && g < s.Groups(); ++g) {
            const uint32_t code = Get32(&table[g * kGroupBytes]);
            const uint32_t entry = Get32(&table[g * kGroupBytes + 4]);
            const uint32_t list = Get32(&table[g * kGroupBytes + 8]);
            // Codes and directory positions must rise strictly, because a group has at least one
            // entry. Postings positions may repeat, as a group whose lists were all left out adds
            // no bytes. FindEntry subtracts neighbouring positions unchecked and depends on this
            // test.
            ok = code < (1u << 24) && entry < s.m_nDirectoryBytes && list >= s.m_nDocListBytes &&
                 list <= s.m_nPostingsBytes &&
                 (g == 0 ? entry == 0 && list == s.m_nDocListBytes
                         : code > groups[groups.size() - 3] && entry > groups[groups.size() - 2] &&
                               list >= groups[groups.size() - 1]);
            groups.insert(groups.end(), {code, entry, list});
        }
        if (!ok) groups.clear();
        m_GroupsRead[segment] = ok ? 1 : 2;
    }
    return m_GroupsRead[segment] == 1 ? &m_Groups[segment] : nullptr;
}

// The return value tells whether the segment could be read, and found whether it has the code. An
// absent code is thus true with found false. In version 2, found with from == to means the code
// was too frequent to keep a list.
bool CTrigramPostings::FindEntry(size_t segment, uint32_t code, bool& found, uint32_t& from, uint32_t& to) const {
    const CPostingsSegment& s = m_Segments[segment];
    found = false;
    if (s.m_nTrigrams == 0) return true;
    if (s.m_nVersion == 1) {
        const int64_t directory = s.m_nOffset + kHeaderBytes1;
        uint8_t e[2 * kEntryBytes];
        // The first entry whose code is not below the one wanted.
        uint32_t lo = 0, hi = s.m_nTrigrams;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (!ReadAll(m_File, directory + int64_t{mid} * kEntryBytes, e, 4)) return false;
            if (Get32(e) < code) lo = mid + 1;
            else hi = mid;
        }
        if (lo == s.m_nTrigrams) return true;
        const bool last = lo + 1 == s.m_nTrigrams;
        // A version 1 entry holds the code and the start of its list; the list ends where the next
        // entry's begins, so two entries are read. The last one has no follower and ends with the
        // postings.
        if (!ReadAll(m_File, directory + int64_t{lo} * kEntryBytes, e, last ? kEntryBytes : 2 * kEntryBytes))
            return false;
        if (Get32(e) != code) return true;
        from = Get32(e + 4);
        to = last ? s.m_nPostingsBytes : Get32(e + kEntryBytes + 4);
        found = true;
        // Version 1 has no empty lists, so from == to is treated as damage here, unlike in version
        // 2.
        return from < to && to <= s.m_nPostingsBytes;
    }
    const std::vector<uint32_t>* groups = SegmentGroups(segment);
    if (!groups) return false;
    // The last group whose first code is not above the one wanted.
    const uint32_t n = s.Groups();
    // With first codes 10, 50, 90 and code 60 wanted, the search ends at lo = 2 and group 1 is
    // read. At lo = 0 the code lies below the first group and is absent.
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if ((*groups)[size_t{mid} * 3] <= code) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return true;
    const uint32_t g = lo - 1;
    const uint32_t begin = (*groups)[size_t{g} * 3 + 1];
    const uint32_t end = g + 1 < n ? (*groups)[size_t{g + 1} * 3 + 1] : s.m_nDirectoryBytes;
    // The last group holds what remains: of 130 trigrams, groups 0 and 1 have 64 each and group 2
    // has 130 - 128 = 2.
    const uint32_t entries = g + 1 < n ? kGroupEntries : s.m_nTrigrams - g * kGroupEntries;
    std::vector<uint8_t> bytes(end - begin);
    if (!ReadAll(m_File, s.m_nOffset + kHeaderBytes2 + int64_t{n} * kGroupBytes + begin, bytes.data(), bytes.size()))
        return false;
    uint32_t at = 0;
    uint32_t list = (*groups)[size_t{g} * 3 + 2];
    size_t i = 0;
    for (uint32_t k = 0; k < entries; ++k) {
        uint32_t delta = 0, length = 0;
        if (!ReadVarint(bytes.data(), bytes.size(), i, delta) || !ReadVarint(bytes.data(), bytes.size(), i, length))
            return false;
        // Codes ascend strictly within a group and stay below 2^24. The first difference is the
        // full code, since the writer starts anew at 0 for a group, and it must agree with the
        // group table.
        if ((k > 0 && delta == 0) || delta >= (1u << 24) - at) return false;
        at += delta;
        if (k == 0 && at != (*groups)[size_t{g} * 3]) return false;
        // list stays at or below m_nPostingsBytes, by SegmentGroups at the start and by this test
        // afterwards, so the subtraction cannot wrap.
        if (length > s.m_nPostingsBytes - list) return false;
        if (at == code) {
            found = true;
            from = list;
            to = list + length;
            return true;
        }
        if (at > code) return true;
        list += length;
    }
    // The code lies beyond the group's last entry and before the next group, so it is absent;
    // bytes left over after the last entry mean damage.
    return i == bytes.size();
}

// Appends record numbers in ascending order after what out already holds. Every means no segment
// could narrow the search, and out is as before. After Broken, out may hold part of an answer and
// must not be used.
PostingsAnswer CTrigramPostings::Documents(uint32_t code, std::vector<int32_t>& out) const {
    if (!m_File.IsOpen()) return PostingsAnswer::Broken;
    const bool listedKind = ListedTrigramCode(static_cast<uint8_t>(code >> 16)) &&
                            ListedTrigramCode(static_cast<uint8_t>(code >> 8)) &&
                            ListedTrigramCode(static_cast<uint8_t>(code));
    std::vector<uint8_t> list;
    // Segments that keep no list of the code: their documents count only when another
    // segment lists it.
    std::vector<size_t> every;
    bool listed = false;
    const size_t mark = out.size();
    for (size_t segment = 0; segment < m_Segments.size(); ++segment) {
        const CPostingsSegment& s = m_Segments[segment];
        // Version 2 segments say nothing of codes with a byte outside the listed kind, so such a
        // code must not be taken for absent there.
        if (s.m_nVersion == 2 && !listedKind) {
            every.push_back(segment);
            continue;
        }
        bool found = false;
        uint32_t from = 0, to = 0;
        if (!FindEntry(segment, code, found, from, to)) return PostingsAnswer::Broken;
        if (found && from == to) {
            every.push_back(segment);
            continue;
        }
        // Set before the test of found: a segment that surely lacks the code narrows the search
        // too, by contributing no documents.
        listed = true;
        if (!found) continue;
        list.resize(to - from);
        if (!ReadAll(m_File, s.PostingsOffset() + from, list.data(), list.size())) return PostingsAnswer::Broken;
        const std::vector<int32_t>* docs = nullptr;
        if (s.m_nVersion == 2 && !(docs = SegmentDocuments(segment))) return PostingsAnswer::Broken;
        // Version 1 lists hold records, counted from the segment's first. Version 2 lists hold
        // document numbers within the segment, looked up in its document list: with documents at
        // 100, 103, 108, the list bytes 0, 2 give records 100 and 108.
        int64_t at = s.m_nVersion == 1 ? s.m_nFirstRecord : 0;
        const int64_t end = s.m_nVersion == 1 ? s.m_nEndRecord : static_cast<int64_t>(docs->size());
        for (size_t i = 0; i < list.size();) {
            const bool first = i == 0;
            uint32_t v = 0;
            if (!ReadVarint(list.data(), list.size(), i, v)) return PostingsAnswer::Broken;
            if (!first && v == 0) return PostingsAnswer::Broken;
            at += v;
            if (at >= end) return PostingsAnswer::Broken;
            out.push_back(docs ? (*docs)[static_cast<size_t>(at)] : static_cast<int32_t>(at));
        }
    }
    if (!listed) {
        out.resize(mark);
        return PostingsAnswer::Every;
    }
    // The segments tile the records in order, so the lists join in order.
    for (size_t segment : every) {
        // Just version 2 segments get here, because FindEntry reports an empty version 1 list as
        // broken; version 1 has no document list to read.
        const std::vector<int32_t>* docs = SegmentDocuments(segment);
        if (!docs) return PostingsAnswer::Broken;
        const auto at = std::lower_bound(out.begin() + static_cast<std::ptrdiff_t>(mark), out.end(),
                                         m_Segments[segment].m_nFirstRecord);
        out.insert(at, docs->begin(), docs->end());
    }
    return PostingsAnswer::Listed;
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

CTrigramPostingsWriter::~CTrigramPostingsWriter() { Abandon(); }

bool CTrigramPostingsWriter::Begin(const std::string& indexFolder, bool bFull, int64_t startRecord,
                                   uint64_t itemsStamp) {
    // Comes before the members are set, since ending an earlier run needs that run's folder and
    // mode.
    Abandon();
    m_strFolder = indexFolder;
    m_bFull = bFull;
    ClearLists();
    // One bit for each 24-bit code, 262,144 words in all. Set bits belong to the codes in
    // m_Touched, so a document's bits are cleared through that list without sweeping the table.
    m_CodeSeen.assign((size_t{1} << 24) / 64, 0);
    m_Touched.clear();
    const std::string path = TrigramPostingsPath(indexFolder);
    if (bFull) {
        // The old file goes at once, so a full run that stops early leaves no postings under the
        // real name.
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
    if (startRecord > 0 && startRecord <= kMaxLastRec + 1 && m_File.Open(path, OpenMode::ReadWrite, Share::Exclusive))
        covered = ReadSegments(m_File, true, segments);
    // The order of the tests matters: the file is cut only after its last whole segment has proved
    // to end at startRecord with the right stamp. With 5,000 bytes covered of 5,300, the last 300
    // are cut off. On failure the run stays inactive.
    if (segments.empty() || segments.back().m_nEndRecord != startRecord ||
        segments.back().m_nItemsStamp != itemsStamp || (covered != m_File.Size() && !m_File.Truncate(covered))) {
        m_File.Close();
        DeleteTrigramPostings(indexFolder);
        return false;
    }
    m_nOriginalLength = m_nLength = covered;
    m_nSegmentFirst = static_cast<int32_t>(startRecord);
    m_bActive = true;
    return true;
}

void CTrigramPostingsWriter::ClearLists() {
    m_SegmentDocuments.clear();
    // The slot count must be a power of two, as probing masks the hash with size - 1.
    m_Slots.assign(size_t{1} << 12, CSlot{});
    m_nUsedSlots = 0;
    m_Blocks.clear();
    // Chunk 0 is left unused so that 0 can stand for no chunk in heads, tails and links.
    m_nChunks = 1;
}

// The mask changes with the size, so used slots are placed again; codes are distinct and need no
// comparing. Chunks stay where they are, since slots refer to them by number. References to slots
// do not survive this call.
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

// Adds a document number to a code's list as a difference from the one before, or whole for the
// first. Numbers for a code must ascend strictly, which holds because EndDocument passes a growing
// number and each touched code once.
void CTrigramPostingsWriter::Append(uint32_t code, uint32_t document) {
    // Growing above seven tenths full keeps a free slot for the probe to stop at, and must precede
    // taking the slot reference. A table of 4,096 doubles once 2,867 slots are used.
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
        s.m_nCount = 0;
        ++m_nUsedSlots;
        delta = document;
    } else {
        delta = document - static_cast<uint32_t>(s.m_nLast);
    }
    s.m_nLast = static_cast<int32_t>(document);
    ++s.m_nCount;
    do {
        uint8_t b = static_cast<uint8_t>(delta & 0x7F);
        delta >>= 7;
        if (delta) b |= 0x80;
        // A full buffer moves out only when another byte arrives, so chunks are completely filled
        // and need no length. Their first four bytes link to the next chunk, 0 at the end.
        if (s.m_nFill == kChunkData) {
            // The slot's bytes move to a new chunk at the end of the arena.
            if (m_nChunks / kChunksPerBlock >= m_Blocks.size())
                m_Blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(size_t{kChunksPerBlock} * (4 + kChunkData)));
            const uint32_t c = m_nChunks++;
            uint8_t* chunk = Chunk(c);
            Put32(chunk, 0);
            std::memcpy(chunk + 4, s.m_Buf, kChunkData);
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
    // The touched codes are dropped even without a run, or they would be credited to the next
    // document.
    if (!m_bActive) {
        DropDocument();
        return false;
    }
    // Records only grow within a run; anything else would make the lists lie.
    if (firstRecord < m_nSegmentFirst || firstRecord > kMaxLastRec ||
        (!m_SegmentDocuments.empty() && firstRecord <= m_SegmentDocuments.back())) {
        Fail();
        return false;
    }
    const auto record = static_cast<int32_t>(firstRecord);
    const auto document = static_cast<uint32_t>(m_SegmentDocuments.size());
    m_SegmentDocuments.push_back(record);
    // The slots lie far apart: each is asked for a few codes ahead of its use.
    constexpr size_t kAhead = 8;
    const size_t n = m_Touched.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + kAhead < n)
            __builtin_prefetch(&m_Slots[SlotHash(m_Touched[k + kAhead] + 1) & (m_Slots.size() - 1)], 1);
        const uint32_t code = m_Touched[k];
        m_CodeSeen[code >> 6] &= ~(uint64_t{1} << (code & 63));
        Append(code, document);
    }
    m_Touched.clear();
    const size_t held = m_Blocks.size() * kChunksPerBlock * (4 + kChunkData) + m_Slots.size() * sizeof(CSlot) +
                        m_SegmentDocuments.capacity() * sizeof(int32_t);
    // Over the budget, the lists so far become a segment ending just after this record, and the
    // next begins there. Stamp 0 marks it as not the last; Commit writes the one that counts.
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

bool CTrigramPostingsWriter::WriteSegment(int32_t endRecord, uint64_t stamp) {
    // The slots lie in hash order, while the directory needs ascending codes. The same order is
    // used for the lists below, because the reader finds a list by adding up the lengths before
    // it.
    std::vector<uint32_t> order;
    order.reserve(m_nUsedSlots);
    for (uint32_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i].m_nCodePlus1) order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return m_Slots[a].m_nCodePlus1 < m_Slots[b].m_nCodePlus1; });
    const auto documents = static_cast<uint32_t>(m_SegmentDocuments.size());
    auto dense = [&](const CSlot& s) {
        const uint32_t code = s.m_nCodePlus1 - 1;
        const bool wide = (code & 0x808080u) != 0;
        return s.m_nCount > kDenseFloor && uint64_t{s.m_nCount} * (wide ? kDenseShareWide : kDenseShare) > documents;
    };
    std::vector<uint8_t> docList;
    int32_t previous = m_nSegmentFirst;
    for (int32_t record : m_SegmentDocuments) {
        PutVarint(docList, static_cast<uint32_t>(record - previous));
        previous = record;
    }
    // The group table and the directory, then the document list.
    std::vector<uint8_t> directory;
    // Room for the group table, filled in as the directory grows: 130 codes make 3 groups, 36
    // bytes.
    std::vector<uint8_t> out(size_t{(order.size() + kGroupEntries - 1) / kGroupEntries} * kGroupBytes);
    uint64_t postings = docList.size();
    uint32_t previousCode = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const CSlot& s = m_Slots[order[k]];
        const uint32_t code = s.m_nCodePlus1 - 1;
        if (k % kGroupEntries == 0) {
            uint8_t* g = &out[k / kGroupEntries * kGroupBytes];
            Put32(g, code);
            Put32(g + 4, static_cast<uint32_t>(directory.size()));
            // Capped so that the cast cannot wrap; a total that large makes the function fail
            // after the loop, before anything is written.
            Put32(g + 8, static_cast<uint32_t>(std::min<uint64_t>(postings, UINT32_MAX)));
            previousCode = 0;
        }
        // Length 0 tells the reader that the list was left out, which Documents answers with all
        // the segment's documents.
        const uint32_t bytes = dense(s) ? 0 : s.m_nBytes;
        PutVarint(directory, code - previousCode);
        PutVarint(directory, bytes);
        previousCode = code;
        postings += bytes;
    }
    if (postings > UINT32_MAX || directory.size() > UINT32_MAX) return false;
    out.insert(out.end(), directory.begin(), directory.end());
    out.insert(out.end(), docList.begin(), docList.end());
    // The body first, in pieces, then the header that vouches for it.
    int64_t at = m_nLength + kHeaderBytes2;
    uint64_t sum = kFnvBasis;
    auto flush = [&]() {
        sum = Fnv(sum, out.data(), out.size());
        const bool ok = m_File.WriteAt(at, out.data(), out.size());
        at += static_cast<int64_t>(out.size());
        out.clear();
        return ok;
    };
    for (uint32_t i : order) {
        const CSlot& s = m_Slots[i];
        if (dense(s)) continue;
        // Full chunks in link order, then the rest from the slot's buffer: together the m_nBytes
        // entered in the directory.
        for (uint32_t c = s.m_nHead; c; c = Get32(Chunk(c))) out.insert(out.end(), Chunk(c) + 4, Chunk(c) + 4 + kChunkData);
        out.insert(out.end(), s.m_Buf, s.m_Buf + s.m_nFill);
        if (out.size() >= (size_t{1} << 20) && !flush()) return false;
    }
    if (!flush()) return false;
    uint8_t h[kHeaderBytes2];
    std::memcpy(h, kMark2, sizeof kMark2);
    Put32(h + 8, static_cast<uint32_t>(m_nSegmentFirst));
    Put32(h + 12, static_cast<uint32_t>(endRecord));
    Put32(h + 16, static_cast<uint32_t>(order.size()));
    Put32(h + 20, static_cast<uint32_t>(postings));
    Put64(h + 24, stamp);
    Put64(h + 32, sum);
    Put32(h + 40, documents);
    Put32(h + 44, static_cast<uint32_t>(docList.size()));
    Put32(h + 48, static_cast<uint32_t>(directory.size()));
    Put32(h + 52, 0);
    Put64(h + 56, Fnv(kFnvBasis, h, 56));
    // Until this write the offset has no valid header, so ReadSegments stops at the segment before
    // and Begin can cut the unfinished body off.
    if (!m_File.WriteAt(m_nLength, h, sizeof h)) return false;
    m_nLength = at;
    m_nSegmentFirst = endRecord;
    ClearLists();
    return true;
}

bool CTrigramPostingsWriter::Commit(int64_t endRecord, uint64_t itemsStamp) {
    if (!m_bActive) return false;
    DropDocument();
    // The last segment carries the stamp, so it is written also when it covers no record.
    bool ok = endRecord >= m_nSegmentFirst && endRecord <= kMaxLastRec + 1 &&
              WriteSegment(static_cast<int32_t>(endRecord), itemsStamp);
    // The data is synced before the rename and the folder after it, so the real name does not come
    // to stand for a file whose contents are not yet on disk.
    ok = ok && m_File.Sync();
    m_File.Close();
    const std::string path = TrigramPostingsPath(m_strFolder);
    if (ok && m_bFull) ok = RenamePath(path + kAside, path);
    if (ok) ok = SyncDirectory(m_strFolder);
    m_bActive = false;
    // After any failure neither name is left, and a later Open returns false.
    if (!ok) DeleteTrigramPostings(m_strFolder);
    ClearLists();
    return ok;
}

// Gives up the run and deletes the postings altogether, also when appending, whereas Abandon tries
// to keep the earlier file.
void CTrigramPostingsWriter::Fail() {
    m_File.Close();
    DeleteTrigramPostings(m_strFolder);
    m_bActive = false;
    ClearLists();
}

void CTrigramPostingsWriter::Abandon() {
    // After Commit or Fail the run is inactive, so the destructor leaves the finished file alone.
    if (!m_bActive) return;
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
