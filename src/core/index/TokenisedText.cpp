/*
 * Turns a plain text file into one packed byte string and reads that string back. TokeniseTextFile
 * tests the file's head, then streams the file through the scanner into a sink, which gathers a
 * bitmap of pattern rows per record and the document's distinct listed trigrams. The buffers and
 * the seen-bitmap belong to the thread and outlive a call, so a scan has to close with Finish or
 * Forget, which clear the bits it set. CTokenisedText is a view that computes an offset into the
 * string at each access.
 */
#include "core/index/TokenisedText.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/index/RefusedDocuments.h"
#include "core/index/TextEncoding.h"
#include "core/index/TextScanner.h"
#include "core/index/Trigram.h"
#include "core/index/TrigramPostings.h"
#include "core/platform/File.h"

namespace tallowfin {
namespace {

// Copies through memcpy because a string_view promises no alignment. Nothing is checked here: at +
// 4 must lie within s.
uint32_t ReadU32(std::string_view s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, sizeof v);
    return v;
}

// What the indexer's sink keeps of the scanner's events, packed as the header draws it.
class CRowsSink {
public:
    static constexpr bool kWantsTrigrams = true;

    CRowsSink(const int16_t* letterRows, std::string& out, std::vector<uint64_t>& seen)
        : m_pLetterRows(letterRows), m_Out(out), m_Seen(seen) {
        // The counts are known only at the end, so the header's room is taken now and Finish
        // writes over it.
        m_Out.assign(CTokenisedText::kHeaderBytes, '\0');
    }

    void Trigram(uint8_t c1, uint8_t c2, uint8_t c3, int letters) {
        // A row number splits into word and bit: row 70 is bit 6 of word 1.
        const int row = letters >= 0 ? m_pLetterRows[letters] : HashRow(c1, c2, c3);
        m_Record[static_cast<size_t>(row) >> 6] |= uint64_t{1} << (row & 63);
        // The row bit above is set for every trigram and starts afresh with each record; the list
        // below covers the whole document and takes only trigrams of three listed codes.
        if (!(ListedTrigramCode(c1) && ListedTrigramCode(c2) && ListedTrigramCode(c3))) return;
        const uint32_t code = TrigramCode(c1, c2, c3);
        uint64_t& w = m_Seen[code >> 6];
        const uint64_t bit = uint64_t{1} << (code & 63);
        if (!(w & bit)) {
            w |= bit;
            m_Listed.push_back(code);
        }
    }
    int NewRecord() {
        Flush();
        return 0;
    }
    void RecordStarted(int64_t, int64_t, int64_t) { m_Record[CTokenisedText::kRowWords] |= 1; }
    void ChunkRead(int64_t) {}
    void StretchEntered(int64_t) {}
    bool CutOff() const { return false; }
    // The record still being gathered is written here, which is why there is one record more than
    // NewRecord calls.
    int End(int64_t, int64_t) {
        Flush();
        return 0;
    }

    // Ends the string: the trigrams after the records, the header in front; the
    // seen-bitmap is left clear for the next document.
    void Finish(bool invalidUtf8) {
        // Clearing only the listed codes costs as much as the document has trigrams, not a sweep
        // of the 2 MiB bitmap.
        for (uint32_t code : m_Listed) {
            m_Seen[code >> 6] &= ~(uint64_t{1} << (code & 63));
            m_Out.append(reinterpret_cast<const char*>(&code), sizeof code);
        }
        const auto records = static_cast<uint32_t>(m_nRecords);
        const auto trigrams = static_cast<uint32_t>(m_Listed.size());
        std::memcpy(m_Out.data(), &records, 4);
        std::memcpy(m_Out.data() + 4, &trigrams, 4);
        m_Out[8] = invalidUtf8 ? '\1' : '\0';
    }
    // Clears the seen-bitmap after a scan that did not end.
    void Forget() {
        for (uint32_t code : m_Listed) m_Seen[code >> 6] &= ~(uint64_t{1} << (code & 63));
        m_Listed.clear();
    }

private:
    void Flush() {
        m_Out.append(reinterpret_cast<const char*>(m_Record), sizeof m_Record);
        std::memset(m_Record, 0, sizeof m_Record);
        ++m_nRecords;
    }

    const int16_t* m_pLetterRows;
    std::string& m_Out;
    std::vector<uint64_t>& m_Seen;
    std::vector<uint32_t> m_Listed;
    uint64_t m_Record[CTokenisedText::kRowWords + 1] = {};
    size_t m_nRecords = 0;
};

}  // namespace

CTokenisedText::CTokenisedText(std::string_view packed) : m_Packed(packed) {
    if (packed.size() < kHeaderBytes) return;
    m_nRecords = ReadU32(packed, 0);
    m_nTrigrams = ReadU32(packed, 4);
    m_bInvalidUtf8 = packed[8] != 0;
    // Two records and three trigrams need 16 + 208 + 12 = 236 bytes. With any other length both
    // counts become 0, so loops bounded by them read nothing.
    if (packed.size() != kHeaderBytes + m_nRecords * kRecordBytes + m_nTrigrams * 4) m_nRecords = m_nTrigrams = 0;
}

// w may also be kRowWords, the word Started reads. The caller keeps record below Records().
uint64_t CTokenisedText::RowWord(size_t record, size_t w) const {
    uint64_t v = 0;
    std::memcpy(&v, m_Packed.data() + kHeaderBytes + record * kRecordBytes + w * 8, sizeof v);
    return v;
}

bool CTokenisedText::Started(size_t record) const { return (RowWord(record, kRowWords) & 1) != 0; }

uint32_t CTokenisedText::Trigram(size_t k) const {
    return ReadU32(m_Packed, kHeaderBytes + m_nRecords * kRecordBytes + k * 4);
}

bool TokeniseTextFile(const std::string& path, const int16_t* letterRows, std::string& out) {
    out.clear();
    CFile file;
    if (!file.Open(path, OpenMode::Read, Share::Shared)) return false;
    // The indexer's own tests of a file of no known format: these go its other ways.
    char head[kBinaryProbeBytes];
    const int64_t n = file.ReadAt(0, head, sizeof head);
    if (n <= 0) return false;
    const std::string_view headText(head, static_cast<size_t>(n));
    if (EncodingOfHead(headText) != TextEncoding::Utf8 || LooksBinary(headText)) return false;

    // Each worker thread keeps its buffers for all the documents it takes.
    thread_local std::unique_ptr<uint8_t[]> window(new uint8_t[CTextScanner<CRowsSink>::kWindowBytes]);
    thread_local std::unique_ptr<uint8_t[]> raw(new uint8_t[CFileStreamCodes::kBufferBytes]);
    thread_local std::vector<uint64_t> seen(size_t{1} << 18);  // one bit per trigram code

    CFileStreamCodes codes(file.Fd(), raw.get());
    // Fills the raw buffer before the scan; a failed read gives -1 and an empty file 0.
    if (codes.Prime() <= 0) return false;
    CRowsSink sink(letterRows, out, seen);
    CTextScanner<CRowsSink> scanner(codes, TextRule::Stream, -1, window.get());
    if (scanner.Run(sink) != kScanDone) {
        // The bitmap serves this thread's next document, where a bit left set would keep that
        // trigram off its list.
        sink.Forget();
        out.clear();
        return false;
    }
    sink.Finish(codes.SawInvalidUtf8());
    return true;
}

}  // namespace tallowfin
