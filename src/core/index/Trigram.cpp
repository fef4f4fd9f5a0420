// The frequent trigram table, NameRow and the name rows.
#include "core/index/Trigram.h"

#include <cstring>

#include "core/index/Tokeniser.h"

namespace tallowfin {

// Turns text into row numbers and bit rows: letter trigrams get their position in a sorted table,
// and file names hash into 64 rows with one bit per file item. Every lookup answers -1 until
// Assign has accepted a list. Add and Candidates send a name through the same SplitFileName and
// NameRow, so an added item has its bit in each row that a search for its name reads. Reset or
// Load fixes the item count, and with it the row length both rely on.
void CFrequentTrigrams::Clear() {
    m_Entries.clear();
    m_Lookup.fill(-1);
}

bool CFrequentTrigrams::Assign(const std::vector<Entry>& entries) {
    Clear();
    if (entries.size() > static_cast<size_t>(kFrequentTrigrams)) return false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (!IsLetter(static_cast<unsigned char>(e[0])) || !IsLetter(static_cast<unsigned char>(e[1])) ||
            !IsLetter(static_cast<unsigned char>(e[2])) || e[3] != '\0')
            return false;
        // Strictly ascending, so that the lookup answers as a binary search would.
        if (i > 0 && std::memcmp(entries[i - 1].data(), e.data(), 3) >= 0) return false;
    }
    m_Entries = entries;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const Entry& e = m_Entries[i];
        m_Lookup[static_cast<size_t>(LetterTrigramIndex(static_cast<unsigned char>(e[0]),
                                                        static_cast<unsigned char>(e[1]),
                                                        static_cast<unsigned char>(e[2])))] =
            static_cast<int16_t>(i);
    }
    return true;
}

std::vector<int> NameRow(std::string_view text) {
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    std::vector<int> rows;
    // The folded byte is sign-extended, so codes from 0x80 up count as negative; the mask still
    // gives 0 to 63, as -1 & 63 is 63.
    auto code = [&](size_t i) { return static_cast<int>(static_cast<int8_t>(FoldChar(static_cast<unsigned char>(text[i])))); };
    if (text.size() == 1) {
        rows.push_back(code(0) & (kNameRows - 1));
    } else if (text.size() == 2) {
        // Codes 65 and 66 give 66 + 650 = 716, and 716 & 63 is row 12.
        rows.push_back((code(1) + 10 * code(0)) & (kNameRows - 1));
    } else {
        // Four characters give two windows, ending at i = 2 and i = 3. An empty text also comes
        // here, and the loop does not run.
        for (size_t i = 2; i < text.size(); ++i)
            rows.push_back((code(i) + 10 * code(i - 1) + 100 * code(i - 2)) & (kNameRows - 1));
    }
    return rows;
}

void SplitFileName(std::string_view name, std::string_view& base, std::string_view& extension) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        base = name;
        extension = std::string_view();
    } else {
        // A name such as ".profile" gives an empty base, and "a.tar.gz" splits into "a.tar" and
        // ".gz".
        base = name.substr(0, dot);
        extension = name.substr(dot);
    }
}

void CNameRows::Reset(int count) {
    m_nCount = count < 0 ? 0 : count;
    m_Bytes.assign(static_cast<size_t>(kNameRows) * static_cast<size_t>(RowLength()), 0);
}

void CNameRows::Add(int item, std::string_view fileName) {
    if (item < 0 || item >= m_nCount) return;
    std::string_view base, extension;
    SplitFileName(fileName, base, extension);
    const size_t length = static_cast<size_t>(RowLength());
    for (std::string_view part : {base, extension})
        for (int row : NameRow(part)) SetRowBit(m_Bytes.data() + static_cast<size_t>(row) * length, item);
}

std::vector<uint8_t> CNameRows::Candidates(std::string_view fileName) const {
    const size_t length = static_cast<size_t>(RowLength());
    // A name that gives no row leaves these ones as they are, padding bits past the last item
    // included, so a reader of the result must stop at Count().
    std::vector<uint8_t> acc(length, 0xFF);
    std::string_view base, extension;
    SplitFileName(fileName, base, extension);
    for (std::string_view part : {base, extension})
        for (int row : NameRow(part)) {
            const uint8_t* r = m_Bytes.data() + static_cast<size_t>(row) * length;
            for (size_t b = 0; b < length; ++b) acc[b] &= r[b];
        }
    return acc;
}

bool CNameRows::Load(int count, std::vector<uint8_t> bytes) {
    // A wrong length leaves the present rows and count untouched.
    if (count < 0 || bytes.size() != static_cast<size_t>(kNameRows) * static_cast<size_t>(RowBytesFor(count)))
        return false;
    m_nCount = count;
    m_Bytes = std::move(bytes);
    return true;
}

}  // namespace tallowfin
