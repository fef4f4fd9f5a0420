// Hit counts from the candidate bits, hit stepping through a file's records, and the
// hit strings around the hits.
#include "core/search/HitLocator.h"

#include <algorithm>

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFormat.h"
#include "core/index/PdfFilter.h"
#include "core/platform/CharClass.h"
#include "core/search/TermMatcher.h"

namespace tallowfin {

namespace {

// How far back a blank still ends the walk to the start of a hit string.
constexpr int64_t kBlankReach = 64;
// Past the reference position, a hit string this long ends at punctuation...
constexpr size_t kPunctuationLength = 80;
// ...and this long at white space.
constexpr size_t kBlankLength = 130;
// A leading tab past this limit becomes one blank, like a tab inside the string: 12 leading tabs
// give 10 * 5 + 2 = 52 blanks.
constexpr int kMaxLeadingTabs = 10;

// Tells whether the walk back from the hit at p stops at i. The caller starts the string at i + 1,
// so the character that stops the walk is left out of it.
bool EndsWalkBack(const unsigned char* text, int64_t available, int64_t i, int64_t p) {
    const unsigned char c = text[i];
    if (charclass::IsCntrl(c) || c == '>' || c == '?' || c == '!') return true;
    // "end. Next" breaks at its full stop; "3.14" and the last stop of "U.S. law" do not. A stop
    // that fails the test is walked over.
    if (c == '.') {
        // A full stop ends a sentence after a lower-case letter and before white space.
        return i + 1 < available && charclass::IsSpace(text[i + 1]) && i > 0 && charclass::IsLower(text[i - 1]);
    }
    // With p = 200 the blanks from 136 to 199 are walked over, and the first one at 135 or below
    // ends the walk, so the string gets at least 64 characters of lead-in unless a sentence break
    // comes sooner.
    return charclass::IsSpace(c) && p - i > kBlankReach;
}

std::string ExpandTabs(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    for (; i < s.size() && s[i] == '\t' && i < kMaxLeadingTabs; ++i) out += "     ";
    for (; i < s.size(); ++i) out += s[i] == '\t' ? ' ' : s[i];
    return out;
}

}  // namespace

// Works in two passes: back from p to find the start, then forward from the start to collect
// characters. All positions are indexes into text, not document offsets. If nothing ends the walk
// back, the string starts at 0.
CHitSentence ExtractHitSentence(const unsigned char* text, int64_t available, int64_t skipLimit, int64_t p,
                                bool bContinue, int64_t second) {
    CHitSentence out;
    int64_t start = 0;
    if (bContinue) {
        start = p;
    } else {
        for (int64_t i = std::min(p, available) - 1; i >= 0; --i) {
            if (EndsWalkBack(text, available, i, p)) {
                start = i + 1;
                break;
            }
        }
    }
    // The skip stops at the smaller of the two limits, so text[start] is not read past the
    // available bytes.
    const int64_t skipTo = std::min(skipLimit, available);
    while (start < skipTo && charclass::IsSpace(text[start])) ++start;

    // For a pair, the two length limits apply only past the second occurrence, so that one string
    // can hold both. A line end, a non-text character or a question mark can still end it earlier.
    const int64_t reference = second >= 0 ? second : p;
    std::string s;
    int64_t i = start;
    int64_t stop = -1;
    out.m_nStart = start;
    for (; i < available; ++i) {
        const unsigned char c = text[i];
        // The character that breaks here is not taken: i stays on it, and both the end and the
        // next search position point at it.
        if (!IsTextChar(c) || c == '\r' || c == '\n') break;
        s += static_cast<char>(c);
        if (c == '.' || c == '?' || c == ',' || c == ';' || c == '!') {
            // The mark is already in s, so the earliest cut is at the 81st character. It stays in
            // the string, and the end moves past it.
            if (s.size() > kPunctuationLength && i > reference) {
                ++i;
                break;
            }
            // In a string still too short for the cut above, a question mark ends it at once and
            // is dropped from the text. With the mark at 40, m_nEnd is 41 but m_nNext is 39.
            if (c == '?') {
                s.pop_back();
                stop = i + 1;
                out.m_nNext = i - 1;
                break;
            }
        } else if (s.size() > kBlankLength && i > reference && charclass::IsSpace(c)) {
            ++i;
            break;
        }
    }
    if (stop < 0) {
        stop = i;
        out.m_nNext = i;
    }
    out.m_nEnd = stop;
    // The comparison is strict: a string that stops exactly on the second position, say at a line
    // feed, has not taken it.
    out.m_bPairInside = second >= 0 && stop > second;
    // Tabs are expanded last, so the length limits count characters of the document and the
    // positions are unaffected.
    out.m_strText = ExpandTabs(s);
    return out;
}

std::string CHitLocator::PdfTitle(const std::string& path) {
    std::string title;
    if (!ReadPdfTitle(path, title)) return {};
    return title;
}

// Resets the whole stepping state even when opening fails; m_bReadable then makes GetNextHitInFile
// return -1.
int CHitLocator::PrepareHits(const CDocumentRef& doc) {
    m_Text.Release();
    m_Text.SetDocument(doc);
    m_Doc = doc;
    // The run already reported a streamed document it could not open.
    const int rc = m_Text.Open(false);
    m_bReadable = rc >= 0;
    m_nHitRecord = doc.m_nFirstRecord;
    m_bNewRecord = true;
    m_nHitTerm = 0;
    m_nNextSearch = m_nHitEnd = 0;
    m_nMatchPos = -1;
    m_nSecond = -1;
    m_nSecondTerm = 1;
    m_bSentenceDone = m_bPairInside = false;
    return rc < 0 ? rc : 0;
}

void CHitLocator::ReleaseDocument() {
    m_Text.Release();
    m_bReadable = false;
}

int64_t CHitLocator::SkipLimit() const {
    return m_Doc.m_nType == kTypeText ? m_Text.Available() : m_Text.RecordEnd();
}

// Only hitPosition is turned into a document offset. m_nNextSearch and m_nHitEnd stay relative to
// the loaded window and hold only as long as that window does.
void CHitLocator::Produce(int64_t p, bool bContinue, int64_t second, std::string& hitString, int64_t& hitPosition) {
    const CHitSentence s = ExtractHitSentence(m_Text.Text(), m_Text.Available(), SkipLimit(), p, bContinue, second);
    hitString = s.m_strText;
    hitPosition = m_Text.DocumentOffset(s.m_nStart);
    m_nNextSearch = s.m_nNext;
    m_nHitEnd = s.m_nEnd;
    m_bSentenceDone = true;
    m_bPairInside = s.m_bPairInside;
}

int CHitLocator::GetNextHitInFile(IHitSource& source, const std::vector<CSearchTerm>& terms, bool bProximity,
                                  int& term, std::string& hitString, int64_t& hitPosition) {
    if (!m_bReadable || terms.empty()) return -1;
    // A pair needs two terms, so a proximity search with fewer is stepped as an ordinary one.
    if (bProximity && terms.size() >= 2) return NextProximityHit(source, term, hitString, hitPosition);
    return NextOrdinaryHit(source, terms, term, hitString, hitPosition);
}

// Each record lists the hits of one term only: the first in list order that is confirmed there.
// When its hits run out, stepping goes on with the next record.
int CHitLocator::NextOrdinaryHit(IHitSource& source, const std::vector<CSearchTerm>& terms, int& term,
                                 std::string& hitString, int64_t& hitPosition) {
    const int count = static_cast<int>(terms.size());
    for (;;) {
        if (!m_bNewRecord) {
            // Further hits of the same term in the same record, after the last one.
            const CSearchTerm& t = terms[static_cast<size_t>(m_nHitTerm)];
            // Starting at m_nNextSearch gives one hit for several occurrences inside the same
            // string: with a match at 100 and a string ending at 180, one at 150 is passed over.
            // The other bound keeps the search moving past the last match when the string ended
            // early.
            const int64_t from = std::max(m_nNextSearch, m_nMatchPos + 1 + t.SkipOffset());
            int64_t pos = 0;
            if (MatchTermAt(t.Text(), t.SkipOffset(), m_Text.Text(), m_Text.Available(), from, m_Text.RecordEnd(),
                            pos, nullptr, t.m_bIndexFoldsAccents) == 1) {
                m_nMatchPos = pos;
                Produce(pos, false, -1, hitString, hitPosition);
                term = m_nHitTerm;
                return 0;
            }
            m_bNewRecord = true;
            ++m_nHitRecord;
        }
        if (m_nHitRecord > m_Doc.m_nLastRecord) return -1;
        // The window is loaded once per record, and only when some term has its bit set there.
        bool windowLoaded = false;
        for (int t = 0; t < count; ++t) {
            if (!source.TermBit(t, m_nHitRecord)) continue;
            if (!windowLoaded) {
                if (!m_Text.LoadRecordWindow(m_nHitRecord - m_Doc.m_nFirstRecord)) return -1;
                windowLoaded = true;
            }
            const CSearchTerm& st = terms[static_cast<size_t>(t)];
            int64_t pos = 0;
            if (MatchTermAt(st.Text(), st.SkipOffset(), m_Text.Text(), m_Text.Available(), m_Text.RecordStart(),
                            m_Text.RecordEnd(), pos, nullptr, st.m_bIndexFoldsAccents) == 1) {
                m_nHitTerm = t;
                m_nMatchPos = pos;
                m_bNewRecord = false;
                Produce(pos, false, -1, hitString, hitPosition);
                term = t;
                return 0;
            }
            // Not really there: the bit goes, and the next term of the record is tried.
            source.ClearTermBit(t, m_nHitRecord);
        }
        ++m_nHitRecord;
    }
}

// A pair gives one hit when its first string takes in the second occurrence, otherwise two, the
// second on the following call. That call must still find the window loaded for the first, because
// m_nHitEnd and m_nSecond are positions in it.
int CHitLocator::NextProximityHit(IHitSource& source, int& term, std::string& hitString, int64_t& hitPosition) {
    if (m_bSentenceDone && !m_bPairInside) {
        // The pair's second occurrence lies after the last hit string: the text that
        // follows it is the next hit string.
        Produce(m_nHitEnd, true, m_nSecond, hitString, hitPosition);
        term = m_nSecondTerm;
        ++m_nHitRecord;
        // Produce has just set these again. Clearing them limits a pair to two hits, even if this
        // string did not reach the second occurrence either.
        m_bSentenceDone = m_bPairInside = false;
        return 0;
    }
    if (m_nHitRecord > m_Doc.m_nLastRecord) return -1;
    if (source.CheckProximity(m_nHitRecord) != 1) return -1;
    const CProximityPair& pair = source.ProximityPair();
    // A pair before the record reached so far would repeat hits without end.
    if (pair.m_nRecord < m_nHitRecord || pair.m_nRecord > m_Doc.m_nLastRecord) return -1;
    // The second occurrence may lie in the record after the first one's, so its position is passed
    // along. The offsets below are taken after the load, against the window it leaves.
    if (!m_Text.LoadRecordWindow(pair.m_nRecord - m_Doc.m_nFirstRecord, pair.m_nSecondPos)) return -1;
    const int64_t first = pair.m_nFirstPos - m_Text.WindowOffset();
    const int64_t second = pair.m_nSecondPos - m_Text.WindowOffset();
    if (first < 0 || first >= m_Text.Available() || second < first) return -1;
    m_nHitRecord = pair.m_nRecord;
    m_nSecond = second;
    m_nSecondTerm = pair.m_nSecondTerm;
    m_bSentenceDone = m_bPairInside = false;
    Produce(first, false, second, hitString, hitPosition);
    term = pair.m_nFirstTerm;
    // With both occurrences shown, the pair is finished. Otherwise the record advances only after
    // the continuation string.
    if (m_bPairInside) ++m_nHitRecord;
    return 0;
}

}  // namespace tallowfin
