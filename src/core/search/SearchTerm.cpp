// Ordering of the terms by their first position in the shown document.
#include "core/search/SearchTerm.h"

#include <utility>

namespace tallowfin {

void SortTermsByViewPosition(std::vector<CSearchTerm>& terms, int count) {
    if (count > static_cast<int>(terms.size())) count = static_cast<int>(terms.size());
    for (int i = 1; i < count; ++i)
        for (int j = i; j < count; ++j)
            if (terms[static_cast<size_t>(j)].m_nViewPosition < terms[static_cast<size_t>(i - 1)].m_nViewPosition)
                std::swap(terms[static_cast<size_t>(j)], terms[static_cast<size_t>(i - 1)]);
}

}  // namespace tallowfin
