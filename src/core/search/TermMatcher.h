// Term matching in document text: the character reader through which the matcher
// sees a document, and the matcher that decides whether a term occurs at one of a
// record's candidate positions (whole words, "?" and "*", phrases across white space,
// the case rule and the accent rule).
//
// The text is read as UTF-8 characters with the classes of CharClass.h:
//   - a candidate begins at the first byte of a character;
//   - the whole-word tests ask whether the character before the match, and the one
//     after a word, is alphanumeric; a Han, Hiragana or Katakana character never is
//     (each is a word of its own), so 北京 matches inside 我在北京工作;
//   - a "*" before a blank takes the text's alphanumeric characters up to the first
//     that is not, or that is a Han, Hiragana or Katakana character;
//   - "?" stands for one whole character: a valid multi-byte sequence, or one byte;
//   - a multi-byte white-space character (no-break space, the ideographic space, the
//     line separator) reads as a blank, as a tab does.
//
// Accents (CaseFold.h): the text is read folded by its accents, so é, É and e + U+0301
// read as e and E, the bytes a fold freed (a combining mark's, the second of é) as
// nothing. A character is compared with its combining marks: "?" takes one character
// and the marks after it, a candidate never begins at a combining mark, and the
// whole-word test after a word looks past the marks of its last character. The accent
// rule of a term, beside its case rule:
//   - 'N' (a term with no diacritic, HasDiacritic: no letter with an accent fold, no
//     combining mark): its letters match with any accents or none, so cafe finds café,
//     CAFÉ and cafe + U+0301;
//   - 'Y' (a term with a diacritic, or any term on an index that folds no accents): the
//     term is folded the same way (CFoldedTerm) and each of its characters matches a
//     text character of the same base whose marks, its decomposition's followed by the
//     combining marks after it, are the term character's in the same order (ClusterMarks);
//     a character without marks matches only one without. So café finds café and
//     cafe + U+0301 (and CAFÉ when the case rule lets it) but not cafe or cafë. Marks
//     are compared in the order they stand, not reordered by their combining classes.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallowfin {

// NextTextChar's answer when the text has ended.
inline constexpr int kTextEnd = -1;

// The character every reader skips entirely.
inline constexpr unsigned char kInvisibleChar = 16;

// The search window of a record: the record before, the record itself and the record
// after. A text shorter than this lets a match run to its end.
inline constexpr int64_t kSearchWindowBytes = 768;
// How far past the end of its record a match may run.
inline constexpr int64_t kMatchOverrun = 65;

// 'Y' (case-sensitive) when the term holds an upper-case letter (of ASCII, or a UTF-8
// letter that folds, CaseFold.h), else 'N'.
char CaseRuleFor(std::string_view term);
// 'Y' (accents exact) when the term holds a diacritic or the index folds no accents,
// else 'N' (above).
char AccentRuleFor(std::string_view term, bool indexFoldsAccents);

// True when the byte is a letter, digit, punctuation character or white space: the
// characters that can take part in a match.
bool IsTextChar(unsigned char c);

// Reads the character at p and advances p past it, skipping every character 16 and
// every byte folded away. A UTF-8 letter reads as the bytes of its accent fold; under
// case rule 'N' ASCII letters read in upper case and a UTF-8 letter as the bytes of its
// case fold too (the term is folded the same way). A tab, line feed, carriage return
// or blank, and a multi-byte white-space character, reads as one blank and absorbs
// the blanks, line feeds, tabs and multi-byte white-space characters that follow it
// (looking no further than available). Returns the character, 0 for a character
// that is no text character, or kTextEnd when p has reached limit.
int NextTextChar(const unsigned char* text, int64_t& p, int64_t limit, int64_t available, char caseRule);

// The position a match may run up to: the available length when fewer than a search
// window's bytes are available, otherwise 65 characters past end (never past the text).
int64_t MatchLimit(int64_t end, int64_t available);

// Looks for term in text at the candidate positions from start - skipOffset up to,
// not including, end - skipOffset. text holds available bytes. Word-boundary checks
// see no character outside 0..available. A candidate that meets a character that is
// no text character fails, and the search goes on at the next candidate. Returns 1
// and the start of the first match in matchPos, or 0.
// matchEnd, when given, receives the position past the matched text. indexFoldsAccents
// is false for a term verified against an index that folds no accents (its folding mark
// below 3, ControlFile.h): the accent rule is then 'Y' for every term.
int MatchTermAt(std::string_view term, int skipOffset, const unsigned char* text, int64_t available,
                int64_t start, int64_t end, int64_t& matchPos, int64_t* matchEnd = nullptr,
                bool indexFoldsAccents = true);

}  // namespace tallowfin
