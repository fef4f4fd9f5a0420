// The trigram postings of a Library's index folder: for every trigram, the documents
// whose indexed text produced it, keyed by each document's first record. The bit rows of
// the block files share a row among many trigrams, so a short word's rows pass most
// records; its exact postings tell the search which documents can hold it at all. The
// file is an addition: an index folder without it (an older index) is searched by the
// rows alone, as before.
//
// File "tfindex.tgp": segments one after another, each covering the documents whose
// first record lies in [first record, end record). Full runs write it aside and rename
// it into place; incremental runs append one segment per run (more when a run's lists
// pass the memory budget) covering the records after the last segment. Little-endian,
// like every file of the set. Each segment begins with its mark, which says how its
// lists are coded: runs write "TFTGP02\0" segments; a reader also takes "TFTGP01\0"
// segments (written by earlier versions, also in front of later segments that an
// incremental run appended) and reads a file holding any other mark as absent.
//
// A "TFTGP02\0" segment:
//
//   offset  size    meaning
//   0       8       mark "TFTGP02\0"
//   8       4       int32   first record
//   12      4       int32   end record (past the last), not below the first record
//   16      4       uint32  n, the number of trigrams in the directory
//   20      4       uint32  P, bytes of the postings
//   24      8       uint64  items stamp (TrigramItemsStamp) of the control file the run
//                           wrote; 0 in a segment a run wrote before its last
//   32      8       uint64  FNV-1a 64 of the group table, the directory and the postings
//   40      4       uint32  D, the number of the segment's documents
//   44      4       uint32  L, bytes of the document list (the start of the postings)
//   48      4       uint32  Y, bytes of the directory
//   52      4       uint32  0
//   56      8       uint64  FNV-1a 64 of bytes 0-55
//   64      G x 12  group table, G = (n + 63) / 64: the directory's entries in groups of
//                   64 (the last may hold fewer), per group:
//                   +0 uint32 code of its first entry
//                   +4 uint32 offset of its first entry in the directory
//                   +8 uint32 offset of its first entry's list in the postings, at least L
//   64 + 12G  Y     directory: per trigram, strictly ascending by code, two varints
//                   (seven bits a byte, low group first, 0x80 = more): its code minus
//                   the code before it (the first of a group: the code itself), then the
//                   bytes of its list. Codes are c1 << 16 | c2 << 8 | c3 of the folded
//                   codes the indexer cuts trigrams from (TextScanner.h); the lists lie
//                   one after another in the order of the directory.
//   64 + 12G + Y  P postings: first the document list, the ascending first records of
//                   the segment's D documents as varints: the first minus the segment's
//                   first record, each later one minus the one before it (at least 1).
//                   Then per trigram the ascending numbers of its documents (their
//                   places in the document list, from 0) as varints: the first as it is,
//                   each later one minus the one before it (at least 1).
//
// Only the trigrams that can narrow a search are listed, by two rules:
//   - a trigram is listed only when each of its three codes is a digit "0"-"9", a letter
//     "A"-"Z", one of "'", "+", "-", or 0x80 and above (the codes a search term's
//     trigrams are made of); no other trigram has an entry;
//   - a trigram that more than 16 documents of the segment gave, and more than one in
//     12 of them (count x 12 > D; one in 64, count x 64 > D, for a trigram with a code
//     0x80 or above), has an empty list (0 bytes): every document of the segment may
//     hold it. Such lists would take most of the file; the rows of a word made only of
//     such trigrams pass most documents anyway, and a longer word has rarer trigrams.
// So a code with an empty list, and one that the first rule leaves out, reads as given
// by every document of the segment; a code of the listed kind without an entry as given
// by none.
//
// A "TFTGP01\0" segment has a header of 48 bytes: offsets 0-39 as above (with its own
// mark), then the FNV-1a 64 of bytes 0-39 at 40, the body checksum covering its
// directory and postings. Its directory follows at 48: n entries of 8 bytes, strictly
// ascending by code, +0 uint32 code, +4 uint32 offset of its list in the postings (a
// list ends where the next begins, the last at P; none is empty). Its postings list per
// trigram the ascending first records of its documents, coded as the document list
// above. It lists every trigram the run saw.
//
// The postings are used only when the segments tile the records from 0 up to the
// control file's last record + 1 exactly (no gap, no overlap, every header checksum
// fine, the file ending with the last segment) and the last segment's items stamp is
// the control file's; anything else reads as absent. The stamp covers what a run of a
// program that knows nothing of this file changes while the records may stay the same:
// a full index by such a program over edited documents leaves a file that tiles the
// new records but lists the old texts. Every
// list is checked as it is decoded; the body checksums are checked by the writer of an
// incremental run and by the index check.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/index/ControlFile.h"
#include "core/platform/File.h"

namespace tallowfin {

std::string TrigramPostingsPath(const std::string& indexFolder);
// Removes the file and any file left aside by a run that stopped.
void DeleteTrigramPostings(const std::string& indexFolder);

// FNV-1a 64 over every file item's first and last record, size and time, in order (not
// its status: voiding an item changes no document's postings).
uint64_t TrigramItemsStamp(const CFileItems& items);

inline constexpr uint32_t TrigramCode(uint8_t c1, uint8_t c2, uint8_t c3) {
    return uint32_t{c1} << 16 | uint32_t{c2} << 8 | c3;
}

// Whether a code may be one of a listed trigram's three (the first rule above).
inline constexpr bool ListedTrigramCode(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '\'' || c == '+' || c == '-' || c >= 0x80;
}

// A segment as its header describes it.
struct CPostingsSegment {
    int64_t m_nOffset = 0;  // of its header in the file
    int m_nVersion = 2;     // 1 for a "TFTGP01" segment
    int32_t m_nFirstRecord = 0;
    int32_t m_nEndRecord = 0;
    uint32_t m_nTrigrams = 0;
    uint32_t m_nPostingsBytes = 0;
    uint64_t m_nItemsStamp = 0;
    uint64_t m_nBodyChecksum = 0;
    uint32_t m_nDocuments = 0;        // version 2
    uint32_t m_nDocListBytes = 0;     // version 2
    uint32_t m_nDirectoryBytes = 0;   // version 2
    uint32_t Groups() const { return (m_nTrigrams + 63) / 64; }
    int64_t HeaderBytes() const;
    int64_t Length() const;
    int64_t PostingsOffset() const;  // in the file
};

// What the postings say of a trigram.
enum class PostingsAnswer {
    Listed,  // the documents that may hold it are the ones given
    Every,   // every document may hold it: it narrows nothing
    Broken,  // a list does not read back as drawn: the postings must be ignored
};

// Reads the postings of an index folder (from one thread at a time: what it has read
// of a segment is kept for the next question).
class CTrigramPostings {
public:
    // False (and nothing is used) when the file is absent, its segments do not tile the
    // records [0, endRecord) exactly, or the last one's stamp is not itemsStamp.
    bool Open(const std::string& indexFolder, int64_t endRecord, uint64_t itemsStamp);
    bool IsOpen() const { return m_File.IsOpen(); }
    void Close();
    int64_t DiskBytes() const { return m_nDiskBytes; }
    const std::vector<CPostingsSegment>& Segments() const { return m_Segments; }

    // Listed: appends the ascending first records of the documents whose text may have
    // given the code (every document of a segment that keeps no list of it; none when
    // no segment holds it). Every: no segment lists it, nothing is appended.
    PostingsAnswer Documents(uint32_t code, std::vector<int32_t>& out) const;
    // Checks every segment's body against its checksum.
    bool VerifyBodies() const;

private:
    // What a segment says of a code: false when broken; otherwise listed (when the
    // segment has an entry) with the bytes of its list [from, to) in the postings.
    bool FindEntry(size_t segment, uint32_t code, bool& found, uint32_t& from, uint32_t& to) const;
    // The first records of a version 2 segment's documents and its group table, read
    // once when first asked; null when they do not read back.
    const std::vector<int32_t>* SegmentDocuments(size_t segment) const;
    const std::vector<uint32_t>* SegmentGroups(size_t segment) const;

    CFile m_File;
    std::vector<CPostingsSegment> m_Segments;
    mutable std::vector<std::vector<int32_t>> m_Documents;
    mutable std::vector<uint8_t> m_DocumentsRead;  // per segment: 0 not yet, 1 read, 2 broken
    mutable std::vector<std::vector<uint32_t>> m_Groups;  // three values a group
    mutable std::vector<uint8_t> m_GroupsRead;
    int64_t m_nDiskBytes = 0;
};

// Collects the postings during an index run: the sink reports each trigram of the
// current document, EndDocument files the document under its distinct trigrams, and
// Commit puts the file in place once the control file is written. A writer destroyed
// without Commit leaves the file as it was before the run.
class CTrigramPostingsWriter {
public:
    static constexpr size_t kDefaultBudget = size_t{32} << 20;

    CTrigramPostingsWriter();
    ~CTrigramPostingsWriter();
    CTrigramPostingsWriter(const CTrigramPostingsWriter&) = delete;
    CTrigramPostingsWriter& operator=(const CTrigramPostingsWriter&) = delete;

    // bFull: a new file replaces the old one (which goes at once). Otherwise the run
    // appends to the present file, and only when its segments tile [0, startRecord),
    // check out and end with the stamp of the control file the run starts from; a file
    // that does not is removed and the run writes none. False when nothing is written
    // in this run.
    bool Begin(const std::string& indexFolder, bool bFull, int64_t startRecord, uint64_t itemsStamp = 0);
    bool Active() const { return m_bActive; }
    // Bytes of lists held before a segment is written (tests make it small).
    void SetBudget(size_t bytes) { m_nBudget = bytes; }

    // A trigram of the current document; one of a kind that is never listed is passed
    // over. One bitmap over all codes keeps the test of the rest free of branches on the
    // kind of trigram; the letter trigrams share a few kilobytes of it.
    void Add(uint8_t c1, uint8_t c2, uint8_t c3) {
        if (!(ListedTrigramCode(c1) && ListedTrigramCode(c2) && ListedTrigramCode(c3))) return;
        const uint32_t code = TrigramCode(c1, c2, c3);
        uint64_t& w = m_CodeSeen[code >> 6];
        const uint64_t bit = uint64_t{1} << (code & 63);
        if (!(w & bit)) {
            w |= bit;
            m_Touched.push_back(code);
        }
    }
    // The current document was indexed with this first record: it joins the list of
    // every trigram it gave. False after a write failure (the file is then dropped).
    bool EndDocument(int64_t firstRecord);
    // The current document was not indexed: its trigrams are forgotten.
    void DropDocument();
    // Writes the last segment up to endRecord with the stamp of the control file just
    // written and puts the file in place. False on failure (no file is then left behind).
    bool Commit(int64_t endRecord, uint64_t itemsStamp);
    // Undoes what the run wrote.
    void Abandon();

private:
    // A list: its first bytes in chunks of an arena, its last ones in the slot itself, so
    // that adding a document to it touches the slot alone.
    static constexpr uint32_t kChunkData = 28;
    struct CSlot {
        uint32_t m_nCodePlus1 = 0;  // 0: empty
        int32_t m_nLast = 0;        // the last document number of the list
        uint32_t m_nCount = 0;      // documents in the list
        uint32_t m_nHead = 0;       // first chunk (0: none)
        uint32_t m_nTail = 0;       // last chunk
        uint32_t m_nBytes = 0;      // bytes of the list
        uint32_t m_nFill = 0;       // bytes in m_Buf
        uint8_t m_Buf[kChunkData];
    };
    uint8_t* Chunk(uint32_t n) { return m_Blocks[n >> 15].get() + (n & 32767u) * (4 + kChunkData); }
    void Append(uint32_t code, uint32_t document);
    void Grow();
    bool WriteSegment(int32_t endRecord, uint64_t stamp);
    void ClearLists();
    void Fail();

    std::string m_strFolder;
    bool m_bActive = false;
    bool m_bFull = false;
    size_t m_nBudget = kDefaultBudget;
    CFile m_File;
    int64_t m_nOriginalLength = 0;  // incremental: the file before the run
    int64_t m_nLength = 0;          // bytes written so far
    int32_t m_nSegmentFirst = 0;    // first record of the segment being collected
    std::vector<int32_t> m_SegmentDocuments;  // first records of its documents so far

    std::vector<uint64_t> m_CodeSeen;  // one bit per code: in the current document
    std::vector<uint32_t> m_Touched;   // the codes of the current document, in order

    std::vector<CSlot> m_Slots;  // open addressing by code
    size_t m_nUsedSlots = 0;
    // Chunks of 32 bytes, 32,768 to a block: the next chunk (uint32), then 28 bytes of a list.
    std::vector<std::unique_ptr<uint8_t[]>> m_Blocks;
    uint32_t m_nChunks = 1;  // chunk 0 stands for none
};

}  // namespace tallowfin
