// The display-side term matcher: where a search term first occurs in a piece of text,
// with whole-word boundaries, "?" for any one character and "*" lifting a word's
// boundary (at its start or end) or standing for any run of word characters, none
// included (inside a word: "b*cat" matches bobcat and bcat, not bobcats), as the
// searcher's matcher (TermMatcher.h) has them.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallowfin {

// Finds the first occurrence of term in text: true with start (its first character)
// and end (one past its last character). Characters compare in upper case, UTF-8
// letters by their fold of case and accents (CaseFold.h), with the matcher's accent
// rule (TermMatcher.h): a term without a diacritic finds its letters with any accents,
// one with a diacritic only characters of the same marks; "?" takes a character with
// its marks, and an occurrence never begins at a combining mark. A carriage return or a
// multi-byte white-space character in the text compares as a blank. The text is read as UTF-8 characters
// with the classes of CharClass.h: an occurrence begins at the first byte of a
// character, "?" stands for one whole character, and a word character (the
// whole-word rule's) is an alphanumeric character other than a Han, Hiragana or
// Katakana one, each of which is a word of its own.
bool FindTermInText(std::string_view text, std::string_view term, size_t& start, size_t& end);

}  // namespace tallowfin
