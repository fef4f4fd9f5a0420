// The folding table (generated into CaseFoldTable.inc) and its lookups: a direct table
// for the two-byte letters (Latin, Greek, Cyrillic and their neighbours), a binary
// search for the rest.
#include "core/index/CaseFold.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tallowfin {

namespace {

struct CFoldRow {
    char32_t m_From;
    char32_t m_To;
    bool m_bUpper;
};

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
                m_Two[r.m_From] = static_cast<uint16_t>(r.m_To | (r.m_bUpper ? 0x8000 : 0));
            } else {
                m_Long.push_back(r);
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

}  // namespace

int FoldSequence(const unsigned char* t, size_t n, unsigned char out[4], bool* upper) {
    const unsigned char b = t[0];
    if (b < 0xC2 || b > 0xF4) return 0;
    const CFoldTables& tables = Tables();
    if (b < 0xE0) {
        if (n < 2 || !Continuation(t[1])) return 0;
        const unsigned cp = ((b & 0x1Fu) << 6) | (t[1] & 0x3Fu);
        const uint16_t e = tables.m_Two[cp];
        if (!e) return 0;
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
        bool upper = false;
        if (t[i] >= 0xC2 && FoldSequence(t + i, text.size() - i, folded, &upper) && upper) return true;
    }
    return false;
}

unsigned char FoldedByteAt(const unsigned char* text, int64_t pos, int64_t n) {
    const unsigned char b = text[pos];
    if (b < 0x80) return b;
    int64_t lead = pos;
    while (lead > 0 && lead > pos - 3 && Continuation(text[lead])) --lead;
    unsigned char folded[4];
    const int len = FoldSequence(text + lead, static_cast<size_t>(n - lead), folded);
    return len > pos - lead ? folded[pos - lead] : b;
}

}  // namespace tallowfin
