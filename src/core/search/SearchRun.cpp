// Running a search over the index: the candidate vectors of every term from the bit
// rows of each block (TermToVector), the file-by-file judgement (SearchByFiles), the
// vector file that keeps the blocks not in memory, and the counts.
//
// The two stages stay apart: PrefilterFile decides from the vectors alone (all that
// count mode does); only verify mode reads documents, and only at candidate records.
#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>

#include "core/app/TallowfinApp.h"
#include "core/index/BlockFile.h"
#include "core/index/CaseFold.h"
#include "core/index/IndexFolder.h"
#include "core/index/Tokeniser.h"
#include "core/index/VectorFile.h"
#include "core/platform/CharClass.h"
#include "core/platform/Format.h"
#include "core/search/DocumentText.h"
#include "core/search/SearchEngine.h"
#include "core/search/TermTrigrams.h"
#include "core/search/VerifyPool.h"

namespace tallowfin {

namespace {

int BlockOf(int record) { return record / kRecordsPerBlock; }
int BitOf(int record) { return record % kRecordsPerBlock; }

// Set bits of n whole bytes, eight at a time (the build may not target a processor
// with a population-count instruction, and the library call per byte is slow).
int CountByteBits(const uint8_t* p, int n) {
    int count = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t x;
        std::memcpy(&x, p, sizeof x);
        x = x - ((x >> 1) & 0x5555555555555555ULL);
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        count += static_cast<int>((x * 0x0101010101010101ULL) >> 56);
    }
    for (; n > 0; ++p, --n) {
        unsigned b = *p;
        b = b - ((b >> 1) & 0x55u);
        b = (b & 0x33u) + ((b >> 2) & 0x33u);
        count += static_cast<int>((b + (b >> 4)) & 0x0Fu);
    }
    return count;
}

// The bits a..b of one byte, bit 0 being the high bit.
uint8_t ByteMask(int a, int b) { return static_cast<uint8_t>((0xFFu >> a) & (0xFFu << (7 - b))); }

int BitsIn(uint8_t byte) { return std::popcount(static_cast<unsigned>(byte)); }

int CountBits(const uint8_t* v, int from, int to) {  // bits from..to inclusive
    if (from > to) return 0;
    const int first = from >> 3, last = to >> 3;
    if (first == last) return BitsIn(v[first] & ByteMask(from & 7, to & 7));
    return BitsIn(v[first] & ByteMask(from & 7, 7)) + CountByteBits(v + first + 1, last - first - 1) +
           BitsIn(v[last] & ByteMask(0, to & 7));
}

// Bits from..to set in any of the vectors.
int CountBitsOfAny(const std::vector<CSearchTerm>& terms, int from, int to) {
    if (terms.size() == 1) return CountBits(terms[0].Vector(), from, to);
    int count = 0;
    for (int byte = from >> 3; byte <= to >> 3; ++byte) {
        uint8_t any = 0;
        for (const CSearchTerm& t : terms) any |= t.Vector()[byte];
        count += BitsIn(any & ByteMask(byte == from >> 3 ? from & 7 : 0, byte == to >> 3 ? to & 7 : 7));
    }
    return count;
}

// Calls fn(k) for every bit k from..to set in v, in order, a whole byte at a time where
// it is clear. fn may clear bit k.
template <typename Fn> void ForEachSetBit(const uint8_t* v, int from, int to, Fn fn) {
    for (int k = from; k <= to;) {
        const uint8_t byte = static_cast<uint8_t>(v[k >> 3] & ByteMask(k & 7, (k | 7) <= to ? 7 : to & 7));
        for (uint8_t rest = byte; rest != 0;) {
            const int high = std::countl_zero(rest);  // bit 0 is the high bit
            rest = static_cast<uint8_t>(rest & ~(0x80u >> high));
            fn((k & ~7) + high);
        }
        k = (k | 7) + 1;
    }
}

void ClearBits(uint8_t* v, int from, int to) {
    if (from > to) return;
    const int first = from >> 3, last = to >> 3;
    if (first == last) {
        v[first] &= static_cast<uint8_t>(~ByteMask(from & 7, to & 7));
        return;
    }
    v[first] &= static_cast<uint8_t>(~ByteMask(from & 7, 7));
    std::memset(v + first + 1, 0, static_cast<size_t>(last - first - 1));
    v[last] &= static_cast<uint8_t>(~ByteMask(0, to & 7));
}

}  // namespace

uint8_t* CSearchEngine::ItemVector(int item) {
    return item < 0 ? m_ResultVector.data() : m_Terms[static_cast<size_t>(item)].Vector();
}

// ---- vector file slots ------------------------------------------------------------

bool CSearchEngine::WriteSlot(int block, int item, const uint8_t* vector) {
    int size = BlockRowBytes(m_nLastRec, block);
    bool ok = m_pVectorFile && m_pVectorFile->WriteVectorFile(TermCount(), item, block, vector, size) == size;
    if (Logging()) {
        int64_t offset = CVectorFile::SlotOffset(TermCount(), item, block);
        Log(Format("\nSearchByFiles WriteVectorFile block=%d offset=%lld(%lld) cont=%d", block,
                   static_cast<long long>(offset), static_cast<long long>(size ? offset / size : 0),
                   CountBits(vector, 0, size * 8 - 1)));
    }
    return ok || SlotFailed();
}

bool CSearchEngine::SlotFailed() {
    // A vector that did not reach its slot, or did not come back, would change the
    // result without a word: the run ends, as for a block it cannot read.
    if (!m_bBlockFailed)
        m_App.Prompt().Show(std::string("A Tallowfin work file could not be written or read.\n") +
                            "Correct the problem and try again.");
    m_bBlockFailed = true;
    return false;
}

bool CSearchEngine::ReadSlot(int block, int item, uint8_t* vector) {
    int size = BlockRowBytes(m_nLastRec, block);
    bool ok = m_pVectorFile && m_pVectorFile->ReadVectorFile(TermCount(), item, block, vector, size) >= 0;
    if (Logging())
        Log(Format("\nReadVectorFile items=%d item=%d block=%d pVect=%#08X vectsize=%d cont=%d offset=%lld",
                   TermCount(), item, block, static_cast<unsigned>(reinterpret_cast<uintptr_t>(vector)), size,
                   CountBits(vector, 0, size * 8 - 1),
                   static_cast<long long>(CVectorFile::SlotOffset(TermCount(), item, block))));
    return ok || SlotFailed();
}

// ---- blocks ---------------------------------------------------------------------------

int CSearchEngine::OpenBlockFile(int block) {
    if (m_nBlockFileNumber == block && m_BlockFile.IsOpen()) return 0;
    m_BlockFile.Close();
    m_nBlockFileNumber = -1;
    std::string path = BlockFilePath(m_strIndexFolder, block);
    Log(Format("\n\nCheckBlock OpenIndexFile %s", path.c_str()));
    OpenCause cause = OpenCause::None;
    if (path.empty() || !m_BlockFile.Open(path, OpenMode::Read, Share::Shared, &cause)) {
        // A block the run cannot read: the run ends; no partial result stands as complete.
        if (cause == OpenCause::None) cause = OpenCause::NotFound;
        m_App.Prompt().Ask(IndexMessageText(OpenFailureMessage(IndexFile::Block0, cause)), Buttons::OkCancel);
        m_bBlockFailed = true;
        return -1;
    }
    // Rows of any other length than the block's vectors would be read as wrong rows.
    if (m_BlockFile.Size() != int64_t{kBlockRows} * BlockRowBytes(m_nLastRec, block)) {
        m_BlockFile.Close();
        m_App.Prompt().Ask(IndexMessageText(609), Buttons::OkCancel);
        m_bBlockFailed = true;
        return -1;
    }
    // Opened after a run replaced the control file: the block may be the new index's.
    if (ControlReplaced()) {
        m_BlockFile.Close();
        m_App.Prompt().Ask(IndexMessageText(608), Buttons::OkCancel);
        m_bBlockFailed = true;
        return -1;
    }
    m_nBlockFileNumber = block;
    return 0;
}

int CSearchEngine::TermToVector(const CSearchTerm& term, uint8_t* vector) {
    const int size = m_nVectorSize;
    std::vector<uint8_t> row(static_cast<size_t>(size)), cur(static_cast<size_t>(size));
    bool firstWord = true;
    for (const std::vector<uint32_t>& trigrams : TermWordTrigrams(term.Text(), m_nFolding)) {
        std::bitset<kPatternRows> rows;
        for (uint32_t code : trigrams)
            rows.set(static_cast<size_t>(PatternRow(m_Trigrams, static_cast<unsigned char>(code >> 16),
                                                    static_cast<unsigned char>(code >> 8),
                                                    static_cast<unsigned char>(code))));
        if (firstWord) {
            for (int r = 0; r < kPatternRows; ++r) {
                if (!rows.test(static_cast<size_t>(r))) continue;
                if (!ReadBlockRow(m_BlockFile, size, r, row.data())) return -1;
                for (int b = 0; b < size; ++b) vector[b] &= row[static_cast<size_t>(b)];
            }
            firstWord = false;
        } else if (rows.any()) {
            // A later word of a phrase starts from its own rows and may lie in the same
            // record as the words before it or in the next one.
            std::fill(cur.begin(), cur.end(), 0xFF);
            for (int r = 0; r < kPatternRows; ++r) {
                if (!rows.test(static_cast<size_t>(r))) continue;
                if (!ReadBlockRow(m_BlockFile, size, r, row.data())) return -1;
                for (int b = 0; b < size; ++b) cur[static_cast<size_t>(b)] &= row[static_cast<size_t>(b)];
            }
            for (int b = 0; b < size; ++b) {
                uint8_t next = b + 1 < size ? static_cast<uint8_t>(cur[static_cast<size_t>(b) + 1] >> 7) : 1;
                uint8_t shifted = static_cast<uint8_t>((cur[static_cast<size_t>(b)] << 1) | next);
                vector[b] &= static_cast<uint8_t>(cur[static_cast<size_t>(b)] | shifted);
            }
        }
    }
    return 0;
}

// ---- narrowing by the trigram postings ------------------------------------------------
//
// A term confirmed in a document has every trigram of its words in the document's
// indexed text, so the document's first record is in the postings of each: outside the
// intersection of its lists a term's candidate bits are all bits that verification
// would clear (a trigram the postings give to every document narrows nothing and is
// passed over; a term with no other narrows nothing). They are cleared at once, but only where the run would clear them
// anyway, so that the vectors after the run, and with them the results, hit counts and
// hits, are the same as without the postings:
//   - only in the records of live items (records of no item, or of voided and dropped
//     items, keep their bits, which the run leaves alone or clears by itself);
//   - a term keeps its bits in the documents of every earlier term of an OR: a document
//     registered at such a term is never verified for the later terms, which then keep
//     the bits the rows gave them. A document outside all those lists reaches this term
//     in verification (or is excluded, which clears every bit), and there the term's
//     candidates in it are all checked and cleared.
// The prefilter then drops a document whose AND term lost every bit, which verification
// would have excluded after reading it.

void CSearchEngine::ChooseTermDocuments() {
    m_TermDocuments.assign(m_Terms.size(), std::nullopt);
    if (!m_Postings.IsOpen()) return;
    const int count = TermCount();
    std::vector<std::optional<std::vector<int32_t>>> own(m_Terms.size());
    std::vector<int32_t> list, both;
    for (int t = 0; t < count; ++t) {
        // The same trigrams as the term's rows (TermTrigrams.h), which every document gives.
        std::vector<uint32_t> codes;
        for (const std::vector<uint32_t>& word : TermWordTrigrams(m_Terms[static_cast<size_t>(t)].Text(), m_nFolding))
            codes.insert(codes.end(), word.begin(), word.end());
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        if (codes.empty()) continue;  // no trigram: every document may hold it
        std::optional<std::vector<int32_t>> docs;  // none while no trigram narrowed
        for (size_t k = 0; k < codes.size(); ++k) {
            list.clear();
            const PostingsAnswer answer = m_Postings.Documents(codes[k], list);
            if (answer == PostingsAnswer::Broken) {
                // A list that does not read back: the postings are not used at all.
                m_Postings.Close();
                m_TermDocuments.assign(m_Terms.size(), std::nullopt);
                return;
            }
            if (answer == PostingsAnswer::Every) continue;
            if (!docs) {
                docs = std::move(list);
                list = {};
            } else {
                both.clear();
                std::set_intersection(docs->begin(), docs->end(), list.begin(), list.end(), std::back_inserter(both));
                docs->swap(both);
            }
            if (docs->empty()) break;
        }
        own[static_cast<size_t>(t)] = std::move(docs);
    }
    std::optional<std::vector<int32_t>> earlierOr = std::vector<int32_t>{};  // documents of the OR terms so far
    for (int t = 0; t < count; ++t) {
        const std::optional<std::vector<int32_t>>& mine = own[static_cast<size_t>(t)];
        if (mine && earlierOr) {
            std::vector<int32_t> keep;
            std::set_union(mine->begin(), mine->end(), earlierOr->begin(), earlierOr->end(), std::back_inserter(keep));
            m_TermDocuments[static_cast<size_t>(t)] = std::move(keep);
        }
        if (GoverningOperator(m_Terms, t) == 'O') {
            if (!mine) earlierOr.reset();
            else if (earlierOr) {
                std::vector<int32_t> merged;
                std::set_union(mine->begin(), mine->end(), earlierOr->begin(), earlierOr->end(),
                               std::back_inserter(merged));
                earlierOr = std::move(merged);
            }
        }
    }
}

void CSearchEngine::NarrowToPostings(int term, int block) {
    const std::optional<std::vector<int32_t>>& keep = m_TermDocuments[static_cast<size_t>(term)];
    if (!keep) return;
    const int32_t from = block * kRecordsPerBlock;
    const int32_t to = std::min(from + kRecordsPerBlock - 1, m_nLastRec);
    uint8_t* vector = m_Terms[static_cast<size_t>(term)].Vector();
    // The spans do not overlap, so their last records ascend with their first.
    auto span = std::lower_bound(m_LiveSpans.begin(), m_LiveSpans.end(), from,
                                 [](const std::pair<int32_t, int32_t>& s, int32_t r) { return s.second < r; });
    for (; span != m_LiveSpans.end() && span->first <= to; ++span) {
        if (std::binary_search(keep->begin(), keep->end(), span->first)) continue;
        ClearBits(vector, BitOf(std::max(span->first, from)), BitOf(std::min(span->second, to)));
    }
}

int CSearchEngine::PrepareBlock(int block) {
    m_nCurBlock = block;
    m_nVectorSize = BlockRowBytes(m_nLastRec, block);
    std::fill(m_ResultVector.begin(), m_ResultVector.end(), 0);
    std::fill(m_ResultVector.begin(), m_ResultVector.begin() + m_nVectorSize, 0xFF);
    if (OpenBlockFile(block) != 0) return -1;
    for (int t = 0; t < TermCount(); ++t) {
        CSearchTerm& term = m_Terms[static_cast<size_t>(t)];
        std::memcpy(term.Vector(), m_ResultVector.data(), CSearchTerm::kVectorBytes);
        if (TermToVector(term, term.Vector()) != 0) {
            m_App.Prompt().Ask(IndexMessageText(609), Buttons::OkCancel);
            m_bBlockFailed = true;
            return -1;
        }
        NarrowToPostings(t, block);
        if (Logging())
            Log(Format("\nCheckBlock str=%s currblk=%d vect=%#08X vectsize=%d cont=%d", term.Text().c_str(), block,
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(term.Vector())), m_nVectorSize,
                       CountBits(term.Vector(), 0, m_nVectorSize * 8 - 1)));
    }
    m_BlockPrepared[static_cast<size_t>(block)] = 1;
    return 0;
}

int CSearchEngine::SwitchBlock(int block) {
    if (block == m_nCurBlock) return 0;
    if (block < 0 || block >= static_cast<int>(m_BlockPrepared.size())) return -1;
    if (m_nCurBlock >= 0) {
        if (Logging())
            Log(Format("\nSaveBlock WriteVectorFile item=-1 currblk=%d vect=%#08X vectsize=%d", m_nCurBlock,
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_ResultVector.data())), m_nVectorSize));
        if (!WriteSlot(m_nCurBlock, -1, m_ResultVector.data())) return -1;
        for (int t = 0; t < TermCount(); ++t) {
            uint8_t* v = m_Terms[static_cast<size_t>(t)].Vector();
            if (Logging())
                Log(Format("\nSaveBlock WriteVectorFile cont=%d item=%d currblk=%d vect=%#08X vectsize=%d",
                           CountBits(v, 0, m_nVectorSize * 8 - 1), t, m_nCurBlock,
                           static_cast<unsigned>(reinterpret_cast<uintptr_t>(v)), m_nVectorSize));
            if (!WriteSlot(m_nCurBlock, t, v)) return -1;
        }
    }
    if (!m_BlockPrepared[static_cast<size_t>(block)]) return PrepareBlock(block);
    m_nCurBlock = block;
    m_nVectorSize = BlockRowBytes(m_nLastRec, block);
    if (!ReadSlot(block, -1, m_ResultVector.data())) return -1;
    for (int t = 0; t < TermCount(); ++t) {
        uint8_t* v = m_Terms[static_cast<size_t>(t)].Vector();
        if (!ReadSlot(block, t, v)) return -1;
        if (Logging())
            Log(Format("\nCheckIndexBlock ReadVectorFile items=%d item=%d block=%d pVect=%#08X vectsize=%d cont=%d",
                       TermCount(), t, block, static_cast<unsigned>(reinterpret_cast<uintptr_t>(v)), m_nVectorSize,
                       CountBits(v, 0, m_nVectorSize * 8 - 1)));
    }
    return 0;
}

int CSearchEngine::CheckBlock(int item) {
    int block = BlockOf(m_Files[static_cast<size_t>(item)].m_nFirstRecord);
    if (block == m_nCurBlock) return 0;
    return SwitchBlock(block);
}

int CSearchEngine::CheckIndexBlock(int record) {
    int block = BlockOf(record);
    if (block == m_nCurBlock) return 0;
    return SwitchBlock(block);
}

bool CSearchEngine::TermBit(int term, int record) {
    if (CheckIndexBlock(record) != 0) return false;
    return m_Terms[static_cast<size_t>(term)].TestBit(BitOf(record));
}

void CSearchEngine::ClearTermBit(int term, int record) {
    if (CheckIndexBlock(record) != 0) return;
    m_Terms[static_cast<size_t>(term)].ClearBit(BitOf(record));
}

// ---- judging files ----------------------------------------------------------------------

int CSearchEngine::CountCurrentFileHits() {
    // Records with a bit of any term, block by block; a block that cannot be read holds
    // none.
    if (m_Terms.empty()) return 1;
    const CFileItem& item = CurrentFileItem();
    int count = 0;
    for (int r = item.m_nFirstRecord; r <= item.m_nLastRecord;) {
        const int to = std::min(item.m_nLastRecord, (BlockOf(r) + 1) * kRecordsPerBlock - 1);
        if (CheckIndexBlock(r) == 0) count += CountBitsOfAny(m_Terms, BitOf(r), BitOf(to));
        r = to + 1;
    }
    return count;
}

void CSearchEngine::DeleteFileBitsInVector(int first, int last) {
    if (last < first) return;
    int home = m_nCurBlock;
    for (int r = first; r <= last;) {
        int block = BlockOf(r);
        int to = std::min(last, (block + 1) * kRecordsPerBlock - 1);
        if (SwitchBlock(block) != 0) return;
        ClearBits(m_ResultVector.data(), BitOf(r), BitOf(to));
        for (CSearchTerm& t : m_Terms) ClearBits(t.Vector(), BitOf(r), BitOf(to));
        r = to + 1;
    }
    if (home >= 0 && home != m_nCurBlock) SwitchBlock(home);
}

void CSearchEngine::ExcludeFile(int file) {
    // An item whose records were never written owns no records: nothing to clear.
    const CFileItem& item = m_Files[static_cast<size_t>(file)];
    if (m_OwnsRecords[static_cast<size_t>(file)]) DeleteFileBitsInVector(item.m_nFirstRecord, item.m_nLastRecord);
    ++m_nExcludedCount;
}

void CSearchEngine::RegisterFile(int item) {
    m_Results.push_back(item);
    ++m_nMatchedCount;
    if (Logging()) Log(Format("\nRegister %s\n", m_Files[static_cast<size_t>(item)].m_strName.c_str()));
}

int CSearchEngine::PrefilterFile(const CFileItem& item) {
    if (m_Terms.empty()) return 1;
    int home = m_nCurBlock;
    std::vector<int>& counts = m_PrefilterCounts;
    counts.assign(m_Terms.size(), 0);
    for (int r = item.m_nFirstRecord; r <= item.m_nLastRecord;) {
        int block = BlockOf(r);
        int to = std::min(item.m_nLastRecord, (block + 1) * kRecordsPerBlock - 1);
        if (SwitchBlock(block) != 0) return -1;
        for (size_t t = 0; t < m_Terms.size(); ++t) counts[t] += CountBits(m_Terms[t].Vector(), BitOf(r), BitOf(to));
        r = to + 1;
    }
    if (home >= 0 && home != m_nCurBlock && SwitchBlock(home) != 0) return -1;
    bool anyCounted = false;
    for (int t = 0; t < TermCount(); ++t) {
        char g = GoverningOperator(m_Terms, t);
        if (counts[static_cast<size_t>(t)] > 0) anyCounted = true;
        if (counts[static_cast<size_t>(t)] == 0 && (g == 'A' || g == 'P')) return 0;
    }
    if (IsOrSearch() && !anyCounted) return 0;
    return 1;
}

CFileVerifier CSearchEngine::Verifier() {
    return CFileVerifier(m_Terms, m_nProximity, *m_pDocument, *this, DocumentRefOf(CurrentFileItem()), false);
}

int CSearchEngine::ApplyJudgement(int file, const CFileJudgement& judgement) {
    if (judgement.m_bDocumentRead) ++m_nDocumentsRead;
    if (judgement.m_bPairFound) m_Pair = judgement.m_Pair;
    switch (judgement.m_Verdict) {
    case FileVerdict::Register: RegisterFile(file); return 0;
    case FileVerdict::Exclude: ExcludeFile(file); return 0;
    case FileVerdict::Abort:
    case FileVerdict::Retry: break;
    }
    return -1;
}

int CSearchEngine::VerifyFile(int file) { return ApplyJudgement(file, Verifier().Judge()); }

int CSearchEngine::ScreenFile(int i) {
    const CFileItem& item = m_Files[static_cast<size_t>(i)];
    if (Logging())
        Log(Format("\nSearchByFiles dosname=%s filename=%s desc.bgnptr=%d desc.endptr=%d",
                   m_Folders[static_cast<size_t>(item.m_nFolder)].m_strPath.c_str(), item.m_strName.c_str(),
                   item.m_nFirstRecord, item.m_nLastRecord));
    if (CheckBlock(i) != 0) return -1;
    if (item.m_cStatus == kStatusVoided || item.m_cType == kTypeDropped) return 0;
    if (!m_Filter.Passes(item.m_strName, static_cast<int64_t>(item.m_nSize), item.m_ftModified)) return 0;
    const int pass = PrefilterFile(item);
    if (pass < 0 || m_bBlockFailed) return -1;
    return pass;
}

int CSearchEngine::VerifyByFiles(CVerifyPool& pool, int workers) {
    // Files are given out in order, at most a window of them at once, and taken back in
    // the same order. A file to be excluded waits in the window too, so that every
    // verdict is applied in file order. Jobs are taken back before the run leaves their
    // block, and a file whose records run into another block is judged here.
    // A judged file's text is dropped at once, so at most workers + 1 texts are held
    // whatever the window; the window only bounds the verdicts (and their bits) waiting
    // for their turn. A wide one keeps the workers from waiting on each hand-over when
    // most files are judged in a few microseconds.
    const size_t window = std::max<size_t>(64, 2 * static_cast<size_t>(workers));
    // Jobs are handed over a few at a time: a worker woken for each would take them one
    // by one.
    constexpr size_t kHandOver = 16;
    struct CPending {
        int m_nFile;
        std::shared_ptr<CVerifyJob> m_pJob;  // none: the file is excluded
    };
    std::deque<CPending> pending;
    CVerifyPool::CGroup unsent;
    bool started = false;
    int judgedHere = 0;  // plain-text jobs before the workers start
    auto send = [&] {
        pool.Submit(unsent);
        unsent.clear();
    };
    auto settle = [&]() -> int {
        if (!unsent.empty()) send();
        const CPending p = std::move(pending.front());
        pending.pop_front();
        if (!p.m_pJob) {
            ExcludeFile(p.m_nFile);
            return 0;
        }
        pool.Finish(p.m_pJob);
        CVerifyJob& job = *p.m_pJob;
        m_pDocument->AddTextCounts(job.m_nCachedTexts, job.m_nFilteredTexts);
        SetCurrentFile(p.m_nFile);
        if (job.m_Judgement.m_Verdict == FileVerdict::Retry) {
            // Judged again here, where a document that cannot be read is asked about.
            const int rc = VerifyFile(p.m_nFile);
            m_pDocument->Release();
            return rc < 0 || m_bBlockFailed ? -1 : 0;
        }
        // Verification only clears bits: those it cleared are cleared here too.
        const CFileItem& item = m_Files[static_cast<size_t>(p.m_nFile)];
        const int base = item.m_nFirstRecord - BitOf(item.m_nFirstRecord);
        for (int t = 0; t < TermCount(); ++t) {
            CSearchTerm& term = m_Terms[static_cast<size_t>(t)];
            ForEachSetBit(term.Vector(), BitOf(item.m_nFirstRecord), BitOf(item.m_nLastRecord), [&](int bit) {
                if (!job.m_Bits.TermBit(t, base + bit)) term.ClearBit(bit);
            });
        }
        return ApplyJudgement(p.m_nFile, job.m_Judgement);
    };
    auto drain = [&]() -> int {
        while (!pending.empty())
            if (settle() < 0) return -1;
        return 0;
    };
    for (int i = 0; i < m_nCtlCount; ++i) {
        const CFileItem& item = m_Files[static_cast<size_t>(i)];
        const int block = BlockOf(item.m_nFirstRecord);
        const bool oneBlock = item.m_nLastRecord < item.m_nFirstRecord || BlockOf(item.m_nLastRecord) == block;
        if (!pending.empty() && (block != m_nCurBlock || !oneBlock) && drain() < 0) return -1;
        SetCurrentFile(i);
        const int screened = ScreenFile(i);
        if (screened < 0) return -1;
        if (screened == 0) {
            if (pending.empty()) ExcludeFile(i);
            else pending.push_back({i, nullptr});
            continue;
        }
        if (!oneBlock) {
            const int rc = VerifyFile(i);
            m_pDocument->Release();
            if (rc < 0 || m_bBlockFailed) return -1;
            continue;
        }
        // A filtered document's text costs far more than a plain file's few reads: the
        // workers start for it, if not before.
        if (!started && (item.m_cType != kTypeText || judgedHere++ == m_nVerifiedHere)) {
            pool.StartWorkers(workers);
            started = true;
        }
        auto job = std::make_shared<CVerifyJob>();
        job->m_nFile = i;
        job->m_Doc = DocumentRefOf(item);
        job->m_Bits = CFileBits(TermCount(), item.m_nFirstRecord, item.m_nLastRecord);
        const int base = item.m_nFirstRecord - BitOf(item.m_nFirstRecord);
        for (int t = 0; t < TermCount(); ++t)
            ForEachSetBit(m_Terms[static_cast<size_t>(t)].Vector(), BitOf(item.m_nFirstRecord),
                          BitOf(item.m_nLastRecord), [&](int bit) { job->m_Bits.SetTermBit(t, base + bit); });
        // A plain text's first piece is read by the pool, with those of others; not for a
        // proximity check, which reads on past the first hit and opens the file anyway.
        const int firstRead =
            item.m_cType == kTypeText && !IsProximitySearch()
                ? FirstCandidateRecord(job->m_Bits, TermCount(), item.m_nFirstRecord, item.m_nLastRecord)
                : -1;
        if (firstRead >= 0) {
            job->m_Piece.m_pszPath = job->m_Doc.m_strPath.c_str();
            job->m_Piece.m_nOffset = CDocumentText::RecordWindowStart(firstRead - item.m_nFirstRecord);
            job->m_Piece.m_nLength = CDocumentText::FirstPieceLength();
        }
        unsent.push_back(job);
        pending.push_back({i, std::move(job)});
        if (unsent.size() >= kHandOver) send();
        while (pending.size() > window)
            if (settle() < 0) return -1;
    }
    if (drain() < 0) return -1;
    if (m_nCtlCount > 0) SetCurrentFile(m_nCtlCount - 1);  // the last item, as after a run without workers
    return 0;
}

int CSearchEngine::SearchFilesHere(SearchMode mode) {
    for (int i = 0; i < m_nCtlCount; ++i) {
        SetCurrentFile(i);
        const int screened = ScreenFile(i);
        if (screened < 0) return -1;
        if (screened == 0) {
            ExcludeFile(i);
            continue;
        }
        if (mode == SearchMode::Count) {
            RegisterFile(i);
            continue;
        }
        const int verdict = VerifyFile(i);
        m_pDocument->Release();
        if (verdict < 0 || m_bBlockFailed) return -1;
    }
    return 0;
}

int CSearchEngine::SearchByFiles(SearchMode mode) {
    Log(Format("\n\nSearchByFiles %s", mode == SearchMode::Verify ? "SEARCHVERIFY" : "SEARCHCOUNT"));
    const int workers = mode != SearchMode::Verify || Logging() ? 0
                        : m_nVerifyWorkers < 0                ? CVerifyPool::DefaultWorkers()
                                                              : m_nVerifyWorkers;
    if (workers > 0) {
        CVerifyPool pool(m_App, m_strIndexFolder, m_Terms, m_nProximity);
        if (VerifyByFiles(pool, workers) < 0) return -1;
    } else if (SearchFilesHere(mode) < 0) {
        return -1;
    }

    if (m_nCurBlock >= 0) {
        if (Logging())
            Log(Format("\nSearchByFiles WriteVectorFile items=%d item=-1 block=%d pVect=%#08X vectsize=%d", TermCount(),
                       m_nCurBlock, static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_ResultVector.data())),
                       m_nVectorSize));
        if (!WriteSlot(m_nCurBlock, -1, m_ResultVector.data())) return -1;
        for (int t = 0; t < TermCount(); ++t) {
            uint8_t* v = m_Terms[static_cast<size_t>(t)].Vector();
            if (Logging())
                Log(Format("\nSearchByFiles WriteVectorFile items=%d item=%d block=%d pVect=%#08X vectsize=%d cont=%d",
                           TermCount(), t, m_nCurBlock, static_cast<unsigned>(reinterpret_cast<uintptr_t>(v)),
                           m_nVectorSize, CountBits(v, 0, m_nVectorSize * 8 - 1)));
            if (!WriteSlot(m_nCurBlock, t, v)) return -1;
        }
    }
    m_nRawHitCount = GetRawHitCountForSearch(m_Terms.empty() ? -1 : 0);
    if (m_bBlockFailed) return -1;
    if (Logging()) {
        if (m_Terms.empty())
            Log(Format("\nGetRawHitCountForSearch with no items hits=%d", m_nRawHitCount));
        else
            Log(Format("\nGetRawHitCountForSearch with items hits=%d cont=%d pVect=%#08X", m_nRawHitCount,
                       m_nRawHitCount, static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_Terms[0].Vector()))));
    }
    m_BlockFile.Close();
    m_nBlockFileNumber = -1;
    return 1;
}

int CSearchEngine::GetRawHitCountForSearch(int item) {
    // Counted from the slots, which hold every prepared block after the run.
    if (m_nLastRec < 0 || m_nCtlCount == 0) return 0;
    std::vector<uint8_t> v(CSearchTerm::kVectorBytes);
    int hits = 0;
    for (int block = 0; block <= BlockOf(m_nLastRec); ++block) {
        if (!m_BlockPrepared[static_cast<size_t>(block)]) continue;
        std::fill(v.begin(), v.end(), 0);
        if (!ReadSlot(block, item, v.data())) return 0;
        int last = std::min(m_nLastRec - block * kRecordsPerBlock, kRecordsPerBlock - 1);
        hits += CountBits(v.data(), 0, last);
    }
    return hits;
}

void CSearchEngine::ShowFoldingNotice() {
    if (m_nFolding == kFoldingCurrent || m_bFoldingNoticeShown) return;
    const CLibrary* library = m_App.m_pCurLibrary;
    const std::string head = Format("The Library\n      \"%s\"\n", library ? library->m_strName.c_str() : "") +
                             "was indexed by an earlier version of Tallowfin.\n";
    for (const CSearchTerm& t : m_Terms) {
        const std::string& text = t.Text();
        if (m_nFolding == kFoldingUnicode) {
            // Its words are found with their accents as typed only.
            if (HasDiacritic(text) || !HasAccentedForms(text)) continue;
            m_bFoldingNoticeShown = true;
            m_App.Prompt().Show(head + "Words are found only with the accents they are typed with.\n" +
                                "Re-index this Library to find them with or without accents.");
            return;
        }
        if (std::none_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) continue;
        m_bFoldingNoticeShown = true;
        m_App.Prompt().Show(head + "Words with letters outside A to Z are found in any case,\n" +
                            "but slowly, by reading the documents.\n" +
                            "Re-index this Library to make these searches fast.");
        return;
    }
}

void CSearchEngine::ResetRunState() {
    m_Results.clear();
    m_nMatchedCount = m_nExcludedCount = m_nRawHitCount = 0;
    m_nDocumentsRead = 0;
    m_nCurBlock = -1;
    m_bBlockFailed = false;
    std::fill(m_BlockPrepared.begin(), m_BlockPrepared.end(), 0);
    m_Pair = CProximityPair{};
}

int CSearchEngine::Run(SearchMode mode) {
    if (!m_bCreated) return -1;
    m_nVectorSize = BlockRowBytes(m_nLastRec, 0);
    if (!m_pVectorFile) m_pVectorFile = std::make_unique<CVectorFile>();
    if (m_strVectorFolder.empty()) m_strVectorFolder = CVectorFile::DefaultFolder();
    // The first run creates the engine's own file, which it keeps until it is deleted; a
    // later run keeps the handle (every slot a run reads, it has written first).
    if (!m_pVectorFile->IsOpen() && !m_pVectorFile->Create(m_strVectorFolder)) {
        m_App.Prompt().Show(std::string("Could not open a Tallowfin work file!\n") +
                            "Perhaps Tallowfin is already being used.\n" + "Correct the problem and try again.");
        m_pVectorFile->Delete();
        m_pVectorFile.reset();
        return -1;
    }
    std::fill(m_ResultVector.begin(), m_ResultVector.end(), 0);
    std::fill(m_ResultVector.begin(), m_ResultVector.begin() + m_nVectorSize, 0xFF);
    for (CSearchTerm& t : m_Terms) {
        t.AllocateVector();
        std::memset(t.Vector(), 0, CSearchTerm::kVectorBytes);
        std::memset(t.Vector(), 0xFF, static_cast<size_t>(m_nVectorSize));
    }
    ResetRunState();
    ShowFoldingNotice();
    ChooseTermDocuments();
    m_pDocument->HoldFolders(true);
    int result = SearchByFiles(mode);
    m_pDocument->HoldFolders(false);
    CloseFiles();
    return result;
}

}  // namespace tallowfin
