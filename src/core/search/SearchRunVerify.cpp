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
    return Verifier().VerifyTermInFile(term, firstRecord, lastRecord, record, matchPos);
}

int CSearchEngine::CheckProximity(int startRecord) {
    CProximityPair pair;
    const int rc = Verifier().CheckProximity(startRecord, pair);
    if (rc == 1) m_Pair = pair;
    return rc;
}

int CSearchEngine::CountFileHits(const std::string& path) {
    // The current block's vectors stay in memory: they are the newest copy of its
    // slots, so nothing is reloaded between result files.
    if (FindFileItemOfPath(path) < 0) return 0;
    return CountCurrentFileHits();
}

int CSearchEngine::ResultHitCount(int i) {
    SetCurrentFile(ResultFile(i));
    return CountCurrentFileHits();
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
