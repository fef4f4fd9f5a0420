// The display-side term matcher: where a search term first occurs in a piece of text,
// with whole-word boundaries, "?" for any one character and "*" lifting a word's
// boundary (at its start or end) or standing for nothing (inside a word).
#pragma once

#include <cstddef>
#include <string_view>

namespace tallowfin {

// Finds the first occurrence of term in text: true with start (its first character)
// and end (one past its last character). Characters compare in upper case, UTF-8
// letters by their fold (CaseFold.h); a carriage
// return in the text compares as a blank; a word character is an ASCII letter or digit.
bool FindTermInText(std::string_view text, std::string_view term, size_t& start, size_t& end);

}  // namespace tallowfin
