// The folding tables (generated into CaseFoldTable.inc and AccentFoldTable.inc) and
// their lookups: a direct table for the two-byte letters (Latin, Greek, Cyrillic and
// their neighbours), a binary search for the rest.
#include "core/index/CaseFold.h"

#include "core/platform/CharClass.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tallowfin {

namespace {

// One code point that folds, with its target. Both must take the same number of UTF-8 bytes,
// because FoldSequence writes the target with the length it read.
struct CFoldRow {
    char32_t m_From;
    char32_t m_To;
    bool m_bUpper;
};

// The rows must ascend by m_From: the constructor below appends the long ones in this order, and
// FoldSequence finds them there by binary search.
constexpr CFoldRow kFoldRows[] = {
#include "core/index/CaseFoldTable.inc"
};

struct CFoldTables {
    // Two-byte letters U+0080..U+07FF: the fold (0 when none), bit 15 set for upper case.
    std::array<uint16_t, 0x800> m_Two{};
    std::vector<CFoldRow> m_Long;  // three- and four-byte letters, by code point
    // Three-byte code points by 256: whether the block holds a letter that folds (most
    // three-byte text, CJK above all, has none to look up).
    std::array<bool, 256> m_LongBlocks{};
    CFoldTables() {
        for (const CFoldRow& r : kFoldRows) {
            if (r.m_From < 0x800) {
                // Fold and flag share one entry, since a two-byte code point needs only 11 bits: a
                // row from U+00C9 to U+00E9 marked upper is stored as 0x80E9.
                m_Two[r.m_From] = static_cast<uint16_t>(r.m_To | (r.m_bUpper ? 0x8000 : 0));
            } else {
                m_Long.push_back(r);
                // Rows from U+10000 up set no flag, as their index would pass the 256 entries;
                // FoldSequence asks for it only when the letter has three bytes.
                if (r.m_From < 0x10000) m_LongBlocks[r.m_From >> 8] = true;
            }
        }
    }
};

const CFoldTables& Tables() {
    static const CFoldTables tables;
    return tables;
}

bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The rows ascend by m_From for the binary search in AccentRow; unused places in m_Marks hold 0,
// which ClusterMarks skips.
struct CAccentRow {
    char32_t m_From;
    char32_t m_Base;
    char32_t m_Marks[4];
};

constexpr CAccentRow kAccentRows[] = {
#include "core/index/AccentFoldTable.inc"
};

// A cheap range test ahead of the class lookup. A block added here above U+07FF also needs its
// page flagged in CAccentTables, or AccentBase returns its marks unchanged.
constexpr bool InCombiningBlocks(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

constexpr uint16_t kMarkEntry = 0xFFFF;

struct CAccentTables {
    // Two-byte code points: the base of a letter, kMarkEntry for a combining mark, 0.
    std::array<uint16_t, 0x800> m_Two{};
    // Three- and four-byte code points by 256: whether the block holds a letter with an
    // accent fold or a combining mark.
    std::array<bool, 0x1100> m_LongBlocks{};
    std::array<bool, 0x800> m_TwoBases{};  // two-byte and ASCII code points that are a base
    CAccentTables() {
        for (const CAccentRow& r : kAccentRows) {
            if (r.m_From < 0x800) m_Two[r.m_From] = static_cast<uint16_t>(r.m_Base);
            else m_LongBlocks[r.m_From >> 8] = true;
            // The base is marked whatever the length of the accented letter, so a three-byte
            // letter with an ASCII base also makes HasAccentedForms find that base.
            if (r.m_Base < 0x800) m_TwoBases[r.m_Base] = true;
        }
        // Runs after the rows, so a mark ends up as kMarkEntry whatever a row stored for it.
        // IsCombiningMark does not use these tables, so calling it during their construction does
        // not re-enter AccentTables.
        for (char32_t cp = 0x300; cp <= 0x36F; ++cp)
            if (IsCombiningMark(cp)) m_Two[cp] = kMarkEntry;
        // The pages that contain the ranges of InCombiningBlocks beyond U+07FF; U+1AB0, for
        // example, lies in page 0x1A. Without the flags AccentBase would return such marks before
        // testing them.
        for (char32_t block : {0x1A00u, 0x1D00u, 0x2000u, 0xFE00u}) m_LongBlocks[block >> 8] = true;
    }
};

const CAccentTables& AccentTables() {
    static const CAccentTables tables;
    return tables;
}

const CAccentRow* AccentRow(char32_t cp) {
    const auto* end = std::end(kAccentRows);
    const auto* it = std::lower_bound(std::begin(kAccentRows), end, cp, [](const CAccentRow& r, char32_t c) { return r.m_From < c; });
    return it != end && it->m_From == cp ? it : nullptr;
}

// The base of cp (cp itself when it has none), or 0 for a combining mark.
char32_t AccentBase(char32_t cp) {
    const CAccentTables& tables = AccentTables();
    if (cp < 0x800) {
        const uint16_t e = tables.m_Two[cp];
        return e == kMarkEntry ? 0 : e ? e : cp;
    }
    if (!tables.m_LongBlocks[cp >> 8]) return cp;
    if (InCombiningBlocks(cp) && IsCombiningMark(cp)) return 0;
    const CAccentRow* row = AccentRow(cp);
    return row ? row->m_Base : cp;
}

int Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

}  // namespace

bool IsCombiningMark(char32_t cp) {
    return InCombiningBlocks(cp) && (charclass::CodePointClass(cp) & charclass::kAlpha);
}

namespace {

// FoldCharacter for a valid sequence of length bytes holding cp.
int FoldDecoded(const unsigned char* t, int length, char32_t cp, bool caseFold, unsigned char out[4], int& folded) {
    const char32_t base = AccentBase(cp);
    if (base == 0) {
        folded = 0;
        return length;
    }
    if (base < 0x80) {
        // FoldSequence accepts no lead byte below 0xC2, so an ASCII base is folded here, and to
        // upper case: a letter with base e gives E when caseFold is set.
        out[0] = static_cast<unsigned char>(caseFold ? charclass::ToUpper(static_cast<unsigned char>(base)) : base);
        folded = 1;
        return length;
    }
    unsigned char bytes[4];
    const unsigned char* from = t;
    folded = Utf8Length(base);
    if (base != cp) {
        from = bytes;
        if (folded == 2) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (base >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (base & 0x3F));
        } else if (folded == 3) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (base >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((base >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (base & 0x3F));
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (base >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((base >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((base >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (base & 0x3F));
        }
    }
    // FoldSequence fills out only when it finds a fold, and that fold has the length of its input,
    // so folded holds in both cases.
    if (!caseFold || !FoldSequence(from, static_cast<size_t>(folded), out)) std::copy(from, from + folded, out);
    return length;
}

// The folds of the two-byte code points, by accents only and by accents and case: the
// folded code point (ASCII or two bytes), kMarkEntry for a combining mark. Most letters
// a text holds are of two bytes; they fold by one lookup.
struct CTwoByteFolds {
    std::array<uint16_t, 0x800> m_Fold[2]{};
    CTwoByteFolds() {
        for (char32_t cp = 0x80; cp < 0x800; ++cp) {
            const unsigned char t[2] = {static_cast<unsigned char>(0xC0 | (cp >> 6)), static_cast<unsigned char>(0x80 | (cp & 0x3F))};
            for (int c = 0; c < 2; ++c) {
                unsigned char out[4];
                int folded = 0;
                FoldDecoded(t, 2, cp, c == 1, out, folded);
                // Turns the bytes in out back into a code point: CE B1 gives (0x0E << 6) | 0x31 =
                // 0x3B1. Only one or two bytes fit this packing, so the base of a two-byte letter
                // must not need three.
                m_Fold[c][cp] = folded == 0 ? kMarkEntry
                                : folded == 1 ? out[0]
                                              : static_cast<uint16_t>(((out[0] & 0x1Fu) << 6) | (out[1] & 0x3Fu));
            }
        }
    }
};

}  // namespace

// Returns how many source bytes the character takes, or 0 when it does not decode, in which case
// folded and out are left alone. A combining mark returns its length with folded 0. At least one
// byte must be readable.
int FoldCharacter(const unsigned char* t, size_t n, bool caseFold, unsigned char out[4], int& folded) {
    // Lead bytes C2 to DF with one continuation byte cover just U+0080 to U+07FF; C0 and C1 could
    // only start overlong forms. Anything else goes through the general decoder below.
    if (t[0] >= 0xC2 && t[0] < 0xE0 && n >= 2 && Continuation(t[1])) {
        static const CTwoByteFolds folds;
        const uint16_t e = folds.m_Fold[caseFold ? 1 : 0][((t[0] & 0x1Fu) << 6) | (t[1] & 0x3Fu)];
        if (e == kMarkEntry) {
            folded = 0;
        } else if (e < 0x80) {
            out[0] = static_cast<unsigned char>(e);
            folded = 1;
        } else {
            out[0] = static_cast<unsigned char>(0xC0 | (e >> 6));
            out[1] = static_cast<unsigned char>(0x80 | (e & 0x3F));
            folded = 2;
        }
        return 2;
    }
    char32_t cp = 0;
    const int length = charclass::DecodeUtf8(t, n, cp);
    if (!length) return 0;
    return FoldDecoded(t, length, cp, caseFold, out, folded);
}

int FoldedByteAt(const unsigned char* text, int64_t pos, int64_t n, bool caseFold) {
    const unsigned char b = text[pos];
    // ASCII comes back unchanged even with caseFold, so a caller that ignores case has to fold
    // those bytes itself.
    if (b < 0x80) return b;
    const size_t lead = charclass::CharStart(text, static_cast<size_t>(n), static_cast<size_t>(pos));
    unsigned char out[4];
    int folded = 0;
    const int length = FoldCharacter(text + lead, static_cast<size_t>(n) - lead, caseFold, out, folded);
    if (!length) return b;
    const int64_t k = pos - static_cast<int64_t>(lead);
    // Bytes beyond the folded form report kFoldedAway: for a three-byte letter with an ASCII base,
    // offset 0 yields the base and offsets 1 and 2 yield kFoldedAway.
    return k < folded ? out[k] : kFoldedAway;
}

bool HasDiacritic(std::string_view text) {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = 0;
        // Continuation bytes lie below 0xC2, so stepping by single bytes still tests each
        // character once. A combining mark counts too, because its base is 0 and differs from cp.
        if (t[i] >= 0xC2 && charclass::DecodeUtf8(t + i, text.size() - i, cp) && AccentBase(cp) != cp) return true;
    }
    return false;
}

bool HasAccentedForms(std::string_view text) {
    const CAccentTables& tables = AccentTables();
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = t[i];
        if (cp >= 0x80 && !charclass::DecodeUtf8(t + i, text.size() - i, cp)) continue;
        if (cp < 0x80) cp = charclass::ToUpper(static_cast<unsigned char>(cp));
        // An ASCII letter is looked up in both cases, so e counts when either e or E is a base.
        // Code points from U+0800 up have no flag and are passed over.
        if (cp < 0x800 && (tables.m_TwoBases[cp] || (cp < 0x80 && tables.m_TwoBases[charclass::ToLower(static_cast<unsigned char>(cp))])))
            return true;
    }
    return false;
}

// Collects the marks of the character at start: first those its accent row spells out, then the
// combining marks that directly follow. The letter e followed by U+0301 gives just U+0301.
// Clearing first lets the caller reuse one buffer; start must be below n.
void ClusterMarks(const unsigned char* text, size_t n, size_t start, std::u32string& marks) {
    marks.clear();
    char32_t cp = text[start];
    int length = 1;
    if (cp >= 0x80) {
        length = charclass::DecodeUtf8(text + start, n - start, cp);
        if (!length) return;
        if (const CAccentRow* row = AccentBase(cp) != cp ? AccentRow(cp) : nullptr)
            for (char32_t m : row->m_Marks)
                if (m) marks += m;
    }
    for (size_t i = start + static_cast<size_t>(length); i < n && text[i] >= 0xC2;) {
        const int next = charclass::DecodeUtf8(text + i, n - i, cp);
        if (!next || !IsCombiningMark(cp)) break;
        marks += cp;
        i += static_cast<size_t>(next);
    }
}

// Builds the folded term and, with keepMarks, a list parallel to its bytes: the marks of a
// character sit at its last folded byte and its other bytes have empty entries. A two-byte fold at
// the start puts them at index 1.
CFoldedTerm FoldTerm(std::string_view term, bool caseFold, bool keepMarks) {
    CFoldedTerm result;
    std::string& out = result.m_strText;
    const auto* t = reinterpret_cast<const unsigned char*>(term.data());
    std::u32string marks;
    for (size_t i = 0; i < term.size();) {
        unsigned char folded[4];
        int foldedLength = 0;
        const int length = t[i] >= 0xC2 ? FoldCharacter(t + i, term.size() - i, caseFold, folded, foldedLength) : 0;
        if (length == 0) {
            // ASCII and bytes that do not decode are copied as they are; ASCII keeps its case here
            // whatever caseFold says.
            out += term[i];
            if (keepMarks) {
                ClusterMarks(t, term.size(), i, marks);
                result.m_Marks.resize(out.size());
                result.m_Marks.back() = marks;
            }
            ++i;
            continue;
        }
        // A combining mark adds no text; if a character precedes it, ClusterMarks has already
        // recorded the mark there.
        if (foldedLength > 0) {
            out.append(reinterpret_cast<const char*>(folded), static_cast<size_t>(foldedLength));
            if (keepMarks) {
                ClusterMarks(t, term.size(), i, marks);
                result.m_Marks.resize(out.size());
                result.m_Marks.back() = marks;
            }
        }
        i += static_cast<size_t>(length);
    }
    if (keepMarks) result.m_Marks.resize(out.size());
    return result;
}


int FoldSequence(const unsigned char* t, size_t n, unsigned char out[4], bool* upper) {
    const unsigned char b = t[0];
    if (b < 0xC2 || b > 0xF4) return 0;
    const CFoldTables& tables = Tables();
    if (b < 0xE0) {
        if (n < 2 || !Continuation(t[1])) return 0;
        const unsigned cp = ((b & 0x1Fu) << 6) | (t[1] & 0x3Fu);
        const uint16_t e = tables.m_Two[cp];
        if (!e) return 0;
        // Drops the upper-case bit: 0x80E9 gives 0xE9, written as C3 A9.
        const unsigned to = e & 0x7FFu;
        out[0] = static_cast<unsigned char>(0xC0 | (to >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (to & 0x3F));
        if (upper) *upper = (e & 0x8000) != 0;
        return 2;
    }
    const int len = b < 0xF0 ? 3 : 4;
    if (n < static_cast<size_t>(len)) return 0;
    char32_t cp = b & (len == 3 ? 0x0Fu : 0x07u);
    for (int k = 1; k < len; ++k) {
        if (!Continuation(t[k])) return 0;
        cp = (cp << 6) | (t[k] & 0x3Fu);
    }
    // Overlong forms and surrogates are no letters.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    if (len == 3 && !tables.m_LongBlocks[cp >> 8]) return 0;
    const std::vector<CFoldRow>& rows = tables.m_Long;
    auto it = std::lower_bound(rows.begin(), rows.end(), cp, [](const CFoldRow& r, char32_t c) { return r.m_From < c; });
    if (it == rows.end() || it->m_From != cp) return 0;
    const char32_t to = it->m_To;
    if (len == 3) {
        out[0] = static_cast<unsigned char>(0xE0 | (to >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((to >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (to & 0x3F));
    } else {
        out[0] = static_cast<unsigned char>(0xF0 | (to >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((to >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((to >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (to & 0x3F));
    }
    if (upper) *upper = it->m_bUpper;
    return len;
}

// Overwriting in place works because a fold has the length of its source, so n and the later
// offsets stay valid. ASCII letters are not changed, as FoldSequence handles none.
void FoldUtf8(std::string& text) {
    auto* t = reinterpret_cast<unsigned char*>(text.data());
    const size_t n = text.size();
    unsigned char folded[4];
    for (size_t i = 0; i < n;) {
        const int len = t[i] >= 0xC2 ? FoldSequence(t + i, n - i, folded) : 0;
        if (len) {
            std::copy(folded, folded + len, t + i);
            i += static_cast<size_t>(len);
        } else {
            ++i;
        }
    }
}

bool HasUpperUtf8(std::string_view text) {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    unsigned char folded[4];
    for (size_t i = 0; i < text.size(); ++i) {
        // Reset for each byte, since FoldSequence leaves it untouched when nothing folds.
        bool upper = false;
        if (t[i] >= 0xC2 && FoldSequence(t + i, text.size() - i, folded, &upper) && upper) return true;
    }
    return false;
}

}  // namespace tallowfin
