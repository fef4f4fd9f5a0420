/*
 * Orders Libraries by the value behind a column: sizes as numbers worked out of their text, the
 * other columns as the text shown.
 */
#include "gui/library/LibraryList.h"

#include <algorithm>
#include <cctype>

namespace tallowfin::gui {

std::string LibraryColumnText(const CLibrary& lib, LibraryColumn column) {
    switch (column) {
        case LibraryColumn::Name: return lib.m_strName;
        case LibraryColumn::Owner: return lib.m_strOwner;
        case LibraryColumn::Scope: return ScopeText(lib.m_strScope);
        case LibraryColumn::DateCreated: return lib.m_strDateCreated;
        case LibraryColumn::Size: return lib.m_strLibrarySize;
    }
    return {};
}

// "1.5 Mbytes" gives 1 from the first loop, 1.5 after the decimal digit and 1500000 as the result.
// Parsing starts at the first character, so a text that opens with anything but a digit or a point
// has the value 0.
int64_t LibrarySizeValue(const std::string& sizeText) {
    std::string lower = sizeText;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    double unit = 0;
    if (lower.find("kbytes") != std::string::npos) unit = 1000;
    else if (lower.find("mbytes") != std::string::npos) unit = 1000000;
    if (unit == 0) return 0;

    double value = 0;
    size_t i = 0;
    while (i < sizeText.size() && std::isdigit(static_cast<unsigned char>(sizeText[i])))
        value = value * 10 + (sizeText[i++] - '0');
    if (i < sizeText.size() && sizeText[i] == '.') {
        double place = 0.1;
        for (++i; i < sizeText.size() && std::isdigit(static_cast<unsigned char>(sizeText[i])); ++i, place /= 10)
            value += (sizeText[i] - '0') * place;
    }
    // The small addend keeps a product that came out just under a whole number in binary, say
    // 1100, from being cut to 1099.
    return static_cast<int64_t>(value * unit + 1e-6);
}

void SortLibraries(std::vector<std::unique_ptr<CLibrary>>& libs, LibraryColumn column, bool descending) {
    auto greater = [column](const CLibrary& a, const CLibrary& b) {
        if (column == LibraryColumn::Size) return LibrarySizeValue(a.m_strLibrarySize) > LibrarySizeValue(b.m_strLibrarySize);
        return LibraryColumnText(a, column) > LibraryColumnText(b, column);
    };
    // Only the owning pointers are swapped, so the Library objects stay in place and plain
    // pointers to them stay valid.
    for (size_t i = 0; i < libs.size(); ++i)
        for (size_t j = i + 1; j < libs.size(); ++j)
            if (descending ? greater(*libs[j], *libs[i]) : greater(*libs[i], *libs[j])) std::swap(libs[i], libs[j]);
}

}  // namespace tallowfin::gui
