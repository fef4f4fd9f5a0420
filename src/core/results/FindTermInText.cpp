// The display-side term matcher: one attempt at each text position, which walks the
// term once, and again after each run a star inside a word may take.
#include "core/results/FindTermInText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/index/CaseFold.h"
#include "core/platform/CharClass.h"

namespace tallowfin {
namespace {

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The whole-word test: the character holding byte i is alphanumeric and no word of its
// own (a Han, Hiragana or Katakana character is).
bool IsWordCharAt(std::string_view text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return charclass::IsAlnum(b);
    const uint8_t cls = charclass::ClassOfByteAt(Bytes(text), text.size(), i);
    return (cls & charclass::kAlpha) && !(cls & charclass::kCjk);
}

// The length of the character that begins at byte i: a valid multi-byte sequence, or 1.
size_t CharLength(std::string_view text, size_t i) {
    char32_t cp = 0;
    const int length = charclass::DecodeUtf8(Bytes(text) + i, text.size() - i, cp);
    return length ? static_cast<size_t>(length) : 1;
}

// The length of the multi-byte white-space character at byte i, or 0.
size_t WideSpace(std::string_view text, size_t i) {
    if (static_cast<unsigned char>(text[i]) < 0xC2) return 0;
    int length = 0;
    const uint8_t cls = charclass::ClassAt(Bytes(text) + i, text.size() - i, length);
    return (cls & charclass::kSpace) ? static_cast<size_t>(length) : 0;
}

char Fold(char c) {
    if (c == '\r') return ' ';
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when byte i is one a fold frees (CaseFold.h): the rest of a letter folded
// shorter, or a combining mark.
bool FoldedAway(std::string_view text, size_t i) {
    return static_cast<unsigned char>(text[i]) >= 0x80 &&
           FoldedByteAt(Bytes(text), static_cast<int64_t>(i), static_cast<int64_t>(text.size()), true) == kFoldedAway;
}

// Byte i as it compares: folded by accents and case.
char FoldedAt(std::string_view text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return Fold(text[i]);
    return static_cast<char>(FoldedByteAt(Bytes(text), static_cast<int64_t>(i), static_cast<int64_t>(text.size()), true));
}

enum class Attempt { Found, Failed, EndOfText };

// One attempt at text position s. A term word carries two marks, leading star and
// trailing star, cleared at each blank.
class CAttempt {
public:
    // marks: with accents exact, the marks of the term's characters (CFoldedTerm), else null.
    CAttempt(std::string_view text, std::string_view term, const std::vector<std::u32string>* marks, size_t s)
        : m_Text(text), m_Term(term), m_pMarks(marks), m_nStart(s) {}

    // Compares from term position p and text position t; t ends one past the last
    // character compared.
    Attempt From(size_t p, size_t& t, bool leading, bool trailing) {
        const std::string_view text = m_Text, term = m_Term;
        const auto wordBefore = [&] { return m_nStart > 0 && IsWordCharAt(text, m_nStart - 1); };
        const auto wordAt = [&] { return t < text.size() && IsWordCharAt(text, t); };
        for (;; ++p) {
            if (p == term.size() || term[p] == ' ') {
                if (!leading && wordBefore()) return Attempt::Failed;
                if (!trailing && wordAt()) return Attempt::Failed;
                if (p == term.size()) return Attempt::Found;
                leading = trailing = false;
                // the blank itself is compared below like any other character
            } else if (term[p] == '*') {
                if (p + 1 == term.size()) return (leading || !wordBefore()) ? Attempt::Found : Attempt::Failed;
                if (term[p + 1] == ' ') {
                    // A trailing star: the rest of the text word belongs to the match. It
                    // never compares as an ordinary character, so a word with a star at
                    // both ends ("*plan* house") still matches.
                    trailing = true;
                    while (wordAt()) t += CharLength(text, t);
                    if (p == 0) leading = true;
                    continue;
                }
                if (p == 0 || term[p - 1] == ' ') {
                    leading = true;
                    continue;  // a leading star consumes no text
                }
                return InnerStar(p + 1, t, leading);
            }
            if (t >= text.size()) return Attempt::EndOfText;
            if (term[p] == '?') {
                t += CharLength(text, t);  // one whole character with its marks
                SkipAway(t);
                continue;
            }
            if (term[p] == ' ') {
                if (const size_t wide = WideSpace(text, t)) {
                    t += wide;  // a multi-byte white-space character is a blank
                    continue;
                }
            }
            if (Fold(term[p]) != FoldedAt(text, t)) {
                ++t;
                return Attempt::Failed;
            }
            if (m_pMarks && term[p] != ' ' &&
                (p + 1 == term.size() || !charclass::IsContinuation(static_cast<unsigned char>(term[p + 1])))) {
                // Accents exact: the character's marks are the term character's.
                ClusterMarks(Bytes(text), text.size(), charclass::CharStart(Bytes(text), text.size(), t), m_TextMarks);
                const bool none = m_pMarks->empty() || (*m_pMarks)[p].empty();
                if (none ? !m_TextMarks.empty() : m_TextMarks != (*m_pMarks)[p]) {
                    ++t;
                    return Attempt::Failed;
                }
            }
            ++t;
            SkipAway(t);
        }
    }

private:
    // A star inside a word stands for any run of word characters, none included, as in
    // the searcher: the rest of the term is tried after each length of run, the shortest
    // first. A (term, text) position that failed once fails again, which keeps several
    // stars from trying every split.
    Attempt InnerStar(size_t p, size_t& t, bool leading) {
        for (;;) {
            if (!m_Failed.insert((static_cast<uint64_t>(p) << 32) | (t - m_nStart)).second) return Attempt::Failed;
            size_t u = t;
            if (From(p, u, leading, false) == Attempt::Found) {
                t = u;
                return Attempt::Found;
            }
            if (t >= m_Text.size() || !IsWordCharAt(m_Text, t)) return Attempt::Failed;
            t += CharLength(m_Text, t);
            SkipAway(t);
        }
    }

    void SkipAway(size_t& t) const {
        while (t < m_Text.size() && FoldedAway(m_Text, t)) ++t;
    }

    std::string_view m_Text, m_Term;
    const std::vector<std::u32string>* m_pMarks;
    std::u32string m_TextMarks;
    size_t m_nStart;
    std::unordered_set<uint64_t> m_Failed;
};

}  // namespace

bool FindTermInText(std::string_view text, std::string_view term, size_t& start, size_t& end) {
    // UTF-8 letters compare by their fold (accents and case), which keeps every
    // position of the text; the term is folded the same way.
    const bool exact = HasDiacritic(term);
    CFoldedTerm folded;
    if (std::any_of(term.begin(), term.end(), [](char c) { return (c & 0x80) != 0; })) {
        folded = FoldTerm(term, true, exact);
        term = folded.m_strText;
    }
    // Each failed attempt is followed by one at the next position, so an occurrence
    // that begins inside the characters a failed attempt compared is still found
    // ("*ning" in "planning").
    for (size_t s = 0; s < text.size() || (s == 0 && text.empty()); ++s) {
        // An attempt begins at the first byte of a character.
        if (!text.empty() && charclass::CharStart(Bytes(text), text.size(), s) != s) continue;
        // Nor at a combining mark, which belongs to the character before it.
        if (!text.empty() && FoldedAway(text, s)) continue;
        size_t t = s;
        switch (CAttempt(text, term, exact ? &folded.m_Marks : nullptr, s).From(0, t, false, false)) {
            case Attempt::Found:
                start = s;
                end = t;
                return true;
            case Attempt::EndOfText:
                return false;
            case Attempt::Failed:
                break;
        }
    }
    return false;
}

}  // namespace tallowfin
