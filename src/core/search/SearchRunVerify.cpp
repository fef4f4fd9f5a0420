// Verify-mode pieces of the engine: the text of a file item, VerifyTermInFile,
// CheckProximity, and the members of the result views that forward to hit location.
#include <algorithm>
#include <utility>

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFormat.h"
#include "core/platform/Format.h"
#include "core/search/HitLocator.h"
#include "core/search/SearchEngine.h"
#include "core/search/TermMatcher.h"

namespace tallowfin {

namespace {

// The engine as hit stepping sees it.
class CEngineHitSource : public IHitSource {
public:
    explicit CEngineHitSource(CSearchEngine& engine) : m_Engine(engine) {}
    bool TermBit(int term, int record) override { return m_Engine.TermBit(term, record); }
    void ClearTermBit(int term, int record) override { m_Engine.ClearTermBit(term, record); }
    int CheckProximity(int startRecord) override { return m_Engine.CheckProximity(startRecord); }
    const CProximityPair& ProximityPair() const override { return m_Engine.ProximityPair(); }

private:
    CSearchEngine& m_Engine;
};

}  // namespace

CDocumentRef CSearchEngine::DocumentRefOf(const CFileItem& item) const {
    CDocumentRef doc;
    doc.m_strPath = DocumentPath(m_Folders[static_cast<size_t>(item.m_nFolder)].m_strPath, item.m_strName);
    doc.m_nType = item.m_cType;
    doc.m_nFirstRecord = item.m_nFirstRecord;
    doc.m_nLastRecord = item.m_nLastRecord;
    doc.m_nFileNumber = m_nCurFile;  // item is always the current file item
    doc.m_nSize = item.m_nSize;
    doc.m_ftModified = item.m_ftModified;
    return doc;
}

int CSearchEngine::VerifyTermInFile(int term, int firstRecord, int lastRecord, int& record, int64_t& matchPos) {
    const CSearchTerm& t = m_Terms[static_cast<size_t>(term)];
    return m_pDocument->VerifyTermInFile(t.Text(), t.SkipOffset(), term, *this, DocumentRefOf(CurrentFileItem()),
                                         firstRecord, lastRecord, record, matchPos);
}

// Counts the words from document offset from to offset to: every white-space run is
// one. 1 when the count passes n or the text runs out first, else 0. The window must
// be loaded and hold both offsets.
int CSearchEngine::WordsExceed(int64_t from, int64_t to, int n) {
    const int64_t base = m_pDocument->WindowOffset();
    const int64_t available = m_pDocument->Available();
    int64_t p = from - base;
    const int64_t end = to - base;
    if (p < 0 || end > available) return 1;
    int words = 0;
    while (p < end) {
        int c = NextTextChar(m_pDocument->Text(), p, available, available, 'N');
        if (c == kTextEnd) return 1;
        if (c == ' ' && ++words > n) return 1;
    }
    return 0;
}

int CSearchEngine::CheckProximity(int startRecord) {
    const int last = CurrentFileItem().m_nLastRecord;
    const int firstOfFile = CurrentFileItem().m_nFirstRecord;
    const bool wasOpen = m_pDocument->StreamOpen();
    auto finish = [&](int result) {
        // Leave a streamed document as it was found (hit stepping keeps it open).
        if (CurrentFileItem().m_cType == kTypeText) {
            if (wasOpen && !m_pDocument->StreamOpen()) m_pDocument->OpenStreamed(false);
            if (!wasOpen && m_pDocument->StreamOpen()) m_pDocument->CloseStreamed();
        }
        return result;
    };
    int start = startRecord;
    while (start <= last) {
        int ra = 0, rb = 0;
        int64_t pa = 0, pb = 0;
        int a = VerifyTermInFile(0, start, last, ra, pa);
        if (a <= 0) return finish(a);
        int b = VerifyTermInFile(1, start, last, rb, pb);
        if (b <= 0) return finish(b);
        int first = 0, second = 1;
        if (rb < ra || (rb == ra && pb < pa)) {
            std::swap(ra, rb);
            std::swap(pa, pb);
            std::swap(first, second);
        }
        bool tooFar = rb - ra >= 2;
        if (!tooFar) {
            int opened = m_pDocument->Open(true);
            if (opened < 0) return finish(opened == -2 ? -2 : -1);
            for (;;) {
                if (!m_pDocument->LoadRecordWindow(ra - firstOfFile, std::max(pa, pb) + 1)) return finish(-1);
                if (!WordsExceed(std::min(pa, pb), std::max(pa, pb), m_nProximity)) {
                    m_Pair = CProximityPair{ra, first, second, pa, pb};
                    return finish(1);
                }
                // The next occurrence of the first term in its record, after pa. The
                // roles may have been exchanged since the pair was found: look the
                // term up again.
                const CSearchTerm& firstTerm = m_Terms[static_cast<size_t>(first)];
                const int64_t base = m_pDocument->WindowOffset();
                int64_t next = 0;
                int found = MatchTermAt(firstTerm.Text(), firstTerm.SkipOffset(), m_pDocument->Text(),
                                        m_pDocument->Available(), pa - base + 1 + firstTerm.SkipOffset(),
                                        m_pDocument->RecordEnd(), next);
                int64_t nextOffset = next + base;
                if (!found || nextOffset <= pa) {
                    tooFar = true;
                    break;
                }
                if (nextOffset > pb) {
                    std::swap(first, second);
                    pa = pb;
                    pb = nextOffset;
                } else {
                    pa = nextOffset;
                }
            }
        }
        // Too far apart: this occurrence of the first term cannot pair; go on after it.
        ClearTermBit(first, ra);
        start = ra + 1;
    }
    return finish(0);
}

int CSearchEngine::CountFileHits(const std::string& path) {
    // The current block's vectors stay in memory: they are the newest copy of its
    // slots, so nothing is reloaded between result files.
    if (FindFileItemOfPath(path) < 0) return 0;
    if (m_Terms.empty()) return 1;
    const CFileItem& item = CurrentFileItem();
    return CHitLocator::CountHitRecords(*this, TermCount(), item.m_nFirstRecord, item.m_nLastRecord);
}

std::string CSearchEngine::PdfTitle(const std::string& path) {
    if (FindFileItemOfPath(path) < 0) return "";
    return CHitLocator::PdfTitle(path);
}

int CSearchEngine::PrepareHits(const std::string& path) {
    if (FindFileItemOfPath(path) < 0) return -1;
    return m_pHits->PrepareHits(DocumentRefOf(CurrentFileItem()));
}

int CSearchEngine::GetNextHitInFile(int& term, std::string& hitString, int64_t& hitPosition) {
    if (Logging()) Log(Format("\n\n\nGetNextHitInFile item=%d hitstring=%s", term, hitString.c_str()));
    CEngineHitSource source(*this);
    return m_pHits->GetNextHitInFile(source, m_Terms, IsProximitySearch(), term, hitString, hitPosition);
}

void CSearchEngine::ReleaseDocument() { m_pHits->ReleaseDocument(); }

}  // namespace tallowfin
