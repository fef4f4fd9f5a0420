// Unicode case folding of UTF-8 text that keeps every byte in its place: a letter
// folds only to a letter of the same UTF-8 length (Unicode's simple case folding, less
// the few pairs whose lengths differ or that cross into ASCII, which keep their case).
// The indexer folds the text it cuts into trigrams this way, the search engine the
// terms it looks up, and the matcher both sides of a case-insensitive comparison, so
// that a lower-case term finds every case of its letters and the index never misses
// a document the matcher accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallowfin {

// The UTF-8 letter starting at text[0] (n bytes readable): its length (2 to 4) with its
// folded bytes in out when it is a valid sequence of a letter that folds, else 0.
// upper, when given, tells whether the letter is upper or title case.
int FoldSequence(const unsigned char* text, size_t n, unsigned char out[4], bool* upper = nullptr);

// Folds every letter of text in place.
void FoldUtf8(std::string& text);

// True when text holds an upper-case or title-case letter outside ASCII.
bool HasUpperUtf8(std::string_view text);

// The byte at pos as the folded text has it (text holds n bytes; a letter cut by the
// start or the end of the text stays as it is).
unsigned char FoldedByteAt(const unsigned char* text, int64_t pos, int64_t n);

}  // namespace tallowfin
