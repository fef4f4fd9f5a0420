// The term matcher: one candidate after another, each walked through the term's
// words with the star flags of its current word.
#include "core/search/TermMatcher.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/index/CaseFold.h"
#include "core/platform/CharClass.h"

namespace tallowfin {

namespace {

bool IsBlankLike(unsigned char c) { return c == ' ' || c == '\n' || c == '\t'; }

// The length of the multi-byte white-space character at text[q] (available bytes), or 0.
int WideSpaceAt(const unsigned char* text, int64_t q, int64_t available) {
    if (text[q] < 0xC2) return 0;
    int length = 0;
    const uint8_t cls = charclass::ClassAt(text + q, static_cast<size_t>(available - q), length);
    return (cls & charclass::kSpace) ? length : 0;
}

// The length of the valid multi-byte character that begins at text[q], or 1.
int64_t CharLengthAt(const unsigned char* text, int64_t q, int64_t available) {
    if (text[q] < 0xC2) return 1;
    char32_t cp = 0;
    const int length = charclass::DecodeUtf8(text + q, static_cast<size_t>(available - q), cp);
    return length ? length : 1;
}

// True when byte q is one a fold frees (CaseFold.h): the rest of a letter folded
// shorter, or a combining mark.
bool FoldedAway(const unsigned char* text, int64_t q, int64_t available) {
    return text[q] >= 0x80 && FoldedByteAt(text, q, available, false) == kFoldedAway;
}

// True when the character holding byte q is alphanumeric and no word of its own:
// the test of the whole-word rule.
bool IsWordCharIn(const unsigned char* text, int64_t q, int64_t available) {
    if (q < 0 || q >= available) return false;
    if (text[q] < 0x80) return charclass::IsAlnum(text[q]);
    const uint8_t cls = charclass::ClassOfByteAt(text, static_cast<size_t>(available), static_cast<size_t>(q));
    return (cls & charclass::kAlpha) && !(cls & charclass::kCjk);
}

class CCandidateMatch {
public:
    // marks: with accents exact, the marks of the term's characters (CFoldedTerm; empty
    // when the term has none), else null.
    CCandidateMatch(std::string_view term, const std::vector<std::u32string>* marks, const unsigned char* text,
                    int64_t available, int64_t limit, char caseRule)
        : m_strTerm(term), m_pMarks(marks), m_pText(text), m_nAvailable(available), m_nLimit(limit),
          m_cCaseRule(caseRule) {}

    // True when the whole term matches with its first text character at s.
    bool At(int64_t s) {
        m_nStart = s;
        if (!m_Failed.empty()) m_Failed.clear();
        return From(0, s, false);
    }

private:
    // Matches the term from its character i on at text position q; bStarted tells that a
    // leading star lifted the start boundary of the current word.
    bool From(size_t i, int64_t q, bool bStarted) {
        const size_t n = m_strTerm.size();
        for (;;) {
            if (i == n || m_strTerm[i] == ' ') {
                // The word is complete: it must stand alone unless a star lifts a side.
                if (!bStarted && IsWordCharAt(m_nStart - 1)) return false;
                if (IsWordCharAt(q)) return false;
                if (i == n) {
                    m_nEnd = q;
                    return true;
                }
                bStarted = false;
                if (!CompareNext(i, q)) return false;
                ++i;
                continue;
            }
            const char c = m_strTerm[i];
            if (c == '*') {
                if (i + 1 == n) {
                    if (!bStarted && IsWordCharAt(m_nStart - 1)) return false;
                    // The match takes the rest of the text word.
                    for (;;) {
                        while (q < m_nLimit && m_pText[q] == kInvisibleChar) ++q;
                        if (q >= m_nLimit || !IsWordCharAt(q)) break;
                        q += CharLengthAt(m_pText, q, m_nAvailable);
                    }
                    m_nEnd = std::min(q, m_nLimit);
                    return true;
                }
                if (m_strTerm[i + 1] == ' ') {
                    // The rest of the text word belongs to the star.
                    int ch;
                    for (;;) {
                        Skip(q);
                        const bool word = IsWordCharAt(q);
                        ch = NextTextChar(m_pText, q, m_nLimit, m_nAvailable, m_cCaseRule);
                        if (ch <= 0 || !word) break;
                    }
                    if (ch <= 0) return false;
                    if (!bStarted && IsWordCharAt(m_nStart - 1)) return false;
                    bStarted = false;
                    if (ch != ' ') return false;
                    i += 2;
                    continue;
                }
                if (i == 0 || m_strTerm[i - 1] == ' ') {
                    bStarted = true;
                    ++i;
                    continue;
                }
                return InnerStar(i + 1, q, bStarted);
            }
            if (!CompareNext(i, q)) return false;
            ++i;
        }
    }

    // A star inside a word stands for any run of word characters, none included: the
    // rest of the term is tried after each length of run, the shortest first. A position
    // that failed once fails again, which keeps several stars from trying every split.
    bool InnerStar(size_t i, int64_t q, bool bStarted) {
        for (;;) {
            const uint64_t key = (static_cast<uint64_t>(i) << 32) | static_cast<uint64_t>(q - m_nStart);
            if (!m_Failed.insert(key).second) return false;
            if (From(i, q, bStarted)) return true;
            Skip(q);
            if (q >= m_nLimit || !IsWordCharAt(q)) return false;
            q += CharLengthAt(m_pText, q, m_nAvailable);
            SkipAway(q);
        }
    }

    bool IsWordCharAt(int64_t q) const { return IsWordCharIn(m_pText, q, m_nAvailable); }

    // Passes over the characters 16 and the bytes folded away.
    void Skip(int64_t& q) const {
        while (q < m_nLimit && (m_pText[q] == kInvisibleChar || FoldedAway(m_pText, q, m_nAvailable))) ++q;
    }
    // Passes over the bytes folded away after a character: the rest of its cluster.
    void SkipAway(int64_t& q) const {
        while (q < m_nLimit && FoldedAway(m_pText, q, m_nAvailable)) ++q;
    }

    // Compares term byte i with the text at q and moves q past what it took.
    bool CompareNext(size_t i, int64_t& q) {
        const char termChar = m_strTerm[i];
        Skip(q);
        const int64_t at = q;
        const int ch = NextTextChar(m_pText, q, m_nLimit, m_nAvailable, m_cCaseRule);
        if (ch <= 0) return false;
        if (termChar == '?') {
            // One whole character with its marks.
            if (q == at + 1) q = at + CharLengthAt(m_pText, at, m_nAvailable);
            SkipAway(q);
            return true;
        }
        unsigned char want = static_cast<unsigned char>(termChar);
        if (m_cCaseRule == 'N') want = charclass::ToUpper(want);
        if (want != ch) return false;
        if (m_pMarks && termChar != ' ' &&
            (i + 1 == m_strTerm.size() || !charclass::IsContinuation(static_cast<unsigned char>(m_strTerm[i + 1])))) {
            // Accents exact: the character's marks are the term character's.
            const size_t start = charclass::CharStart(m_pText, static_cast<size_t>(m_nAvailable), static_cast<size_t>(at));
            ClusterMarks(m_pText, static_cast<size_t>(m_nAvailable), start, m_TextMarks);
            const bool none = m_pMarks->empty() || (*m_pMarks)[i].empty();
            if (none ? !m_TextMarks.empty() : m_TextMarks != (*m_pMarks)[i]) return false;
        }
        SkipAway(q);
        return true;
    }

    std::string_view m_strTerm;
    const std::vector<std::u32string>* m_pMarks;
    std::u32string m_TextMarks;
    const unsigned char* m_pText;
    int64_t m_nAvailable;
    int64_t m_nLimit;
    char m_cCaseRule;
public:
    int64_t m_nEnd = 0;  // past the text of the last match

private:
    int64_t m_nStart = 0;
    std::unordered_set<uint64_t> m_Failed;  // (term character, text position) pairs after an inner star
};

// The bytes a candidate can begin with: every text character, or, when the term
// begins with an ordinary character, only the ASCII characters that read as it and
// every byte 0x80-0xFF (a letter that folds may begin with another byte than its fold;
// the first comparison of any other candidate fails). A search asks for the same few
// terms' tables record after record: the last ones are kept.
const std::array<bool, 256>& OpeningBytes(std::string_view term, char caseRule) {
    const unsigned char first = term.empty() ? 0 : static_cast<unsigned char>(term.front());
    const bool plainFirst = !term.empty() && first != '*' && first != '?' && !IsBlankLike(first) && first != '\r';
    const unsigned char want = caseRule == 'N' ? charclass::ToUpper(first) : first;
    const int key = (plainFirst ? want : 256) * 2 + (caseRule == 'N' ? 1 : 0);
    struct Entry {
        int key = -1;
        std::array<bool, 256> opens{};
    };
    thread_local std::array<Entry, 4> cache;
    thread_local size_t next = 0;
    for (const Entry& e : cache)
        if (e.key == key) return e.opens;
    Entry& e = cache[next];
    next = (next + 1) % cache.size();
    e.key = key;
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        e.opens[c] = IsTextChar(c) && (!plainFirst || c >= 0x80 ||
                                       (!IsBlankLike(c) && c != '\r' && (caseRule == 'N' ? charclass::ToUpper(c) : c) == want));
    }
    return e.opens;
}

}  // namespace

char CaseRuleFor(std::string_view term) {
    for (char c : term)
        if (charclass::IsUpper(static_cast<unsigned char>(c))) return 'Y';
    return HasUpperUtf8(term) ? 'Y' : 'N';
}

bool IsTextChar(unsigned char c) {
    return charclass::IsAlnum(c) || charclass::IsPunct(c) || charclass::IsSpace(c);
}

int NextTextChar(const unsigned char* text, int64_t& p, int64_t limit, int64_t available, char caseRule) {
    for (;;) {
        while (p < limit && text[p] == kInvisibleChar) ++p;
        if (p >= limit) return kTextEnd;
        if (!FoldedAway(text, p, available)) break;
        ++p;
    }
    const int wide = WideSpaceAt(text, p, available);
    unsigned char c = text[p++];
    if (c >= 0x80) c = static_cast<unsigned char>(FoldedByteAt(text, p - 1, available, caseRule == 'N'));
    else if (caseRule == 'N') c = charclass::ToUpper(c);
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || wide) {
        if (wide) p += wide - 1;
        for (;;) {
            int64_t q = p;
            while (q < available && text[q] == kInvisibleChar) ++q;
            if (q >= available) break;
            if (IsBlankLike(text[q])) {
                p = q + 1;
            } else if (const int w = WideSpaceAt(text, q, available)) {
                p = q + w;
            } else {
                break;
            }
        }
        return ' ';
    }
    return IsTextChar(c) ? c : 0;
}

int64_t MatchLimit(int64_t end, int64_t available) {
    if (available < kSearchWindowBytes) return available;
    return std::min(end + kMatchOverrun, available);
}

char AccentRuleFor(std::string_view term, bool indexFoldsAccents) {
    return !indexFoldsAccents || HasDiacritic(term) ? 'Y' : 'N';
}

int MatchTermAt(std::string_view term, int skipOffset, const unsigned char* text, int64_t available,
                int64_t start, int64_t end, int64_t& matchPos, int64_t* matchEnd, bool indexFoldsAccents) {
    const int64_t limit = MatchLimit(end, available);
    const int64_t last = std::min(end - skipOffset, limit);
    const char caseRule = CaseRuleFor(term);
    const bool exact = AccentRuleFor(term, indexFoldsAccents) == 'Y';
    CFoldedTerm folded;
    if (std::any_of(term.begin(), term.end(), [](char c) { return (c & 0x80) != 0; })) {
        folded = FoldTerm(term, caseRule == 'N', exact);
        term = folded.m_strText;
    }
    CCandidateMatch match(term, exact ? &folded.m_Marks : nullptr, text, available, limit, caseRule);
    const std::array<bool, 256>& opens = OpeningBytes(term, caseRule);
    for (int64_t s = std::max<int64_t>(start - skipOffset, 0); s < last; ++s) {
        // A candidate begins at a character that can be matched.
        while (s < last && !opens[text[s]]) ++s;
        if (s >= last) break;
        // A candidate begins at the first byte of a character.
        if (charclass::IsContinuation(text[s]) &&
            charclass::CharStart(text, static_cast<size_t>(available), static_cast<size_t>(s)) != static_cast<size_t>(s))
            continue;
        // Nor at a combining mark, which belongs to the character before it.
        if (FoldedAway(text, s, available)) continue;
        if (match.At(s)) {
            matchPos = s;
            if (matchEnd) *matchEnd = match.m_nEnd;
            return 1;
        }
    }
    return 0;
}

}  // namespace tallowfin
