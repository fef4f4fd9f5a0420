// The trigrams by which a term's candidates are chosen, cut from the term by the
// indexer's rule and folding: the block rows they fall in and their exact postings
// are both taken from this one list, so the two can never disagree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tallowfin {

// Per word of the term's first 65 characters (words split at blanks, "?" and "*")
// that keeps three or more characters, the codes of its
// trigrams in order (TrigramCode), possibly none. On an index of an earlier version
// (currentIndex false) non-ASCII bytes had other codes (unfolded, or every one a
// letter), so trigrams with a non-ASCII byte are left out there.
std::vector<std::vector<uint32_t>> TermWordTrigrams(const std::string& text, bool currentIndex);

}  // namespace tallowfin
