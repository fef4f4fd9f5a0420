// The trigrams by which a term's candidates are chosen, cut from the term by the
// indexer's rule and folding: the block rows they fall in and their exact postings
// are both taken from this one list, so the two can never disagree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tallowfin {

// Per word of the term's first 65 characters (words split at blanks, "?" and "*")
// that keeps three or more characters, the codes of its trigrams in order
// (TrigramCode), possibly none; the bytes a fold freed (kSkipCode) are passed over as
// the scanner passes over them. folding is the index's folding mark (ControlFile.h): an
// index of an earlier version cut non-ASCII text otherwise, so only the trigrams it
// holds alike for every text the matcher accepts are given there (below 2 those of
// ASCII bytes; at 2 those without a byte of a character that has an accent fold, is a
// combining mark, or is followed by one).
std::vector<std::vector<uint32_t>> TermWordTrigrams(const std::string& text, int folding);

}  // namespace tallowfin
