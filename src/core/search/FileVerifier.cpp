// One file judged in verify mode: its terms by their operators, and the proximity pair.
#include "core/search/FileVerifier.h"

#include <algorithm>
#include <utility>

#include "core/index/IndexFormat.h"
#include "core/search/TermMatcher.h"

namespace tallowfin {

bool IsOrExpression(const std::vector<CSearchTerm>& terms) { return terms.size() >= 2 && terms[1].Operator() == 'O'; }

bool IsProximityExpression(const std::vector<CSearchTerm>& terms) {
    return terms.size() >= 2 && terms[1].Operator() == 'P';
}

char GoverningOperator(const std::vector<CSearchTerm>& terms, int t) {
    return t == 0 && IsOrExpression(terms) ? 'O' : terms[static_cast<size_t>(t)].Operator();
}

int FirstCandidateRecord(ICandidateBits& bits, int terms, int firstRecord, int lastRecord) {
    for (int t = 0; t < terms; ++t)
        for (int r = firstRecord; r <= lastRecord; ++r)
            if (bits.TermBit(t, r)) return r;
    return -1;
}

CFileJudgement CFileVerifier::Judge() {
    CFileJudgement out;
    // A document that cannot be read: excluded after the user's OK, or, asked nothing,
    // judged again by a verifier that asks.
    auto unreadable = [&](int rc) {
        out.m_Verdict = rc == -2 ? FileVerdict::Abort : m_bQuiet ? FileVerdict::Retry : FileVerdict::Exclude;
        return out;
    };
    auto verdict = [&](FileVerdict v) {
        out.m_Verdict = v;
        return out;
    };
    m_Text.SetDocument(m_Doc);
    const bool streamed = m_Doc.m_nType == kTypeText;
    if (!streamed) {
        const int loaded = m_Text.LoadText();
        if (loaded < 0) return unreadable(loaded);
    }
    out.m_bDocumentRead = true;
    // A streamed document stays open while all its terms are confirmed: it is opened
    // once and its first piece read once. Without terms no document is opened, and one
    // whose first piece was given is opened only if read further.
    struct CloseAtEnd {
        CDocumentText& doc;
        ~CloseAtEnd() { doc.CloseStreamed(); }
    } closeAtEnd{m_Text};
    const int count = static_cast<int>(m_Terms.size());
    if (streamed && count > 0 && !m_Text.HasPiece()) {
        const int opened = m_Text.OpenStreamed(!m_bQuiet);
        if (opened < 0) return unreadable(opened);
    }
    bool anyFound = false;
    for (int t = 0; t < count; ++t) {
        int record = 0;
        int64_t pos = 0;
        const int found = VerifyTermInFile(t, m_Doc.m_nFirstRecord, m_Doc.m_nLastRecord, record, pos);
        if (m_Bits.Failed()) return verdict(FileVerdict::Abort);
        if (found < 0) return unreadable(found);
        const char g = GoverningOperator(m_Terms, t);
        if (found == 1) {
            anyFound = true;
            if (g == 'O') return verdict(FileVerdict::Register);
            if (g == 'N') return verdict(FileVerdict::Exclude);
        } else if (g == 'A' || g == 'P') {
            return verdict(FileVerdict::Exclude);
        }
    }
    if (IsOrExpression(m_Terms) && !anyFound) return verdict(FileVerdict::Exclude);
    if (IsProximityExpression(m_Terms)) {
        const int prox = CheckProximity(m_Doc.m_nFirstRecord, out.m_Pair);
        if (m_Bits.Failed() || prox == -2) return verdict(FileVerdict::Abort);
        // Asked nothing, a pair check that could not read the text is repeated asking.
        if (prox == -1 && m_bQuiet) return verdict(FileVerdict::Retry);
        out.m_bPairFound = prox == 1;
        if (prox != 1) return verdict(FileVerdict::Exclude);
    }
    return verdict(FileVerdict::Register);
}

int CFileVerifier::VerifyTermInFile(int term, int firstRecord, int lastRecord, int& record, int64_t& matchPos) {
    const CSearchTerm& t = m_Terms[static_cast<size_t>(term)];
    return m_Text.VerifyTermInFile(t.Text(), t.SkipOffset(), t.m_bIndexFoldsAccents, term, m_Bits, m_Doc, firstRecord,
                                   lastRecord, record, matchPos);
}

// Counts the words from document offset from to offset to: every white-space run is
// one. 1 when the count passes n or the text runs out first, else 0. The window must
// be loaded and hold both offsets.
int CFileVerifier::WordsExceed(int64_t from, int64_t to, int n) {
    const int64_t base = m_Text.WindowOffset();
    const int64_t available = m_Text.Available();
    int64_t p = from - base;
    const int64_t end = to - base;
    if (p < 0 || end > available) return 1;
    int words = 0;
    while (p < end) {
        int c = NextTextChar(m_Text.Text(), p, available, available, 'N');
        if (c == kTextEnd) return 1;
        if (c == ' ' && ++words > n) return 1;
    }
    return 0;
}

int CFileVerifier::CheckProximity(int startRecord, CProximityPair& pair) {
    const int last = m_Doc.m_nLastRecord;
    const int firstOfFile = m_Doc.m_nFirstRecord;
    const bool wasOpen = m_Text.StreamOpen();
    auto finish = [&](int result) {
        // Leave a streamed document as it was found (hit stepping keeps it open).
        if (m_Doc.m_nType == kTypeText) {
            if (wasOpen && !m_Text.StreamOpen()) m_Text.OpenStreamed(false);
            if (!wasOpen && m_Text.StreamOpen()) m_Text.CloseStreamed();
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
            int opened = m_Text.Open(!m_bQuiet);
            if (opened < 0) return finish(opened == -2 ? -2 : -1);
            for (;;) {
                if (!m_Text.LoadRecordWindow(ra - firstOfFile, std::max(pa, pb) + 1)) return finish(-1);
                if (!WordsExceed(std::min(pa, pb), std::max(pa, pb), m_nProximity)) {
                    pair = CProximityPair{ra, first, second, pa, pb};
                    return finish(1);
                }
                // The next occurrence of the first term in its record, after pa. The
                // roles may have been exchanged since the pair was found: look the
                // term up again.
                const CSearchTerm& firstTerm = m_Terms[static_cast<size_t>(first)];
                const int64_t base = m_Text.WindowOffset();
                int64_t next = 0;
                int found = MatchTermAt(firstTerm.Text(), firstTerm.SkipOffset(), m_Text.Text(), m_Text.Available(),
                                        pa - base + 1 + firstTerm.SkipOffset(), m_Text.RecordEnd(), next, nullptr,
                                        firstTerm.m_bIndexFoldsAccents);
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
        m_Bits.ClearTermBit(first, ra);
        start = ra + 1;
    }
    return finish(0);
}

}  // namespace tallowfin
