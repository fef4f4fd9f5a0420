// One term of a parsed search: its text as written, the leading short words that
// the index filter skips, the operator letter before it, and its candidate vector.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace tallowfin {

class CSearchTerm {
public:
    static constexpr int kVectorBytes = 8192;
    static constexpr int kNoViewPosition = INT32_MAX;

    CSearchTerm() = default;
    CSearchTerm(std::string text, int skipOffset, char op)
        : m_strText(std::move(text)), m_nSkipOffset(skipOffset), m_cOperator(op) {}

    const std::string& Text() const { return m_strText; }
    int SkipOffset() const { return m_nSkipOffset; }
    char Operator() const { return m_cOperator; }

    // The candidate vector, allocated zero-filled at the first run.
    bool HasVector() const { return !m_Vector.empty(); }
    void AllocateVector() {
        if (m_Vector.empty()) m_Vector.assign(kVectorBytes, 0);
    }
    uint8_t* Vector() { return m_Vector.data(); }
    const uint8_t* Vector() const { return m_Vector.data(); }

    // Bit k of the vector (most significant bit first); k below 8 x 8,192.
    bool TestBit(int k) const { return (m_Vector[static_cast<size_t>(k) >> 3] & (0x80 >> (k & 7))) != 0; }
    void ClearBit(int k) { m_Vector[static_cast<size_t>(k) >> 3] &= static_cast<uint8_t>(~(0x80 >> (k & 7))); }
    void SetBit(int k) { m_Vector[static_cast<size_t>(k) >> 3] |= static_cast<uint8_t>(0x80 >> (k & 7)); }

    std::string m_strText;
    int m_nSkipOffset = 0;
    char m_cOperator = 'A';
    std::vector<uint8_t> m_Vector;
    int m_nViewPosition = kNoViewPosition;
    // False on an index that folds no accents (an earlier version's): the term then
    // matches with accents exact (TermMatcher.h).
    bool m_bIndexFoldsAccents = true;
};

// Reorders the first count terms ascending by view position, with the exchange
// sort the document view relies on (equal positions keep no particular order).
void SortTermsByViewPosition(std::vector<CSearchTerm>& terms, int count);

}  // namespace tallowfin
