// Every occurrence of a search's terms in one document's text, with its line and
// column: what the command line lists, one row per occurrence (the result views keep
// their hit strings, one per hit record).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/search/SearchTerm.h"

namespace tallowfin {

class CSearchEngine;

struct COccurrence {
    int m_nTerm = 0;        // index in the term list
    int64_t m_nOffset = 0;  // byte offset of the match in the document text
    int64_t m_nLength = 0;  // bytes the match covers
    int64_t m_nLine = 0;    // 1-based; lines end at a line feed
    int64_t m_nColumn = 0;  // 1-based byte column in its line
};

// The occurrences of every term that is not a NOT term, by offset (a term's own matches
// do not overlap; the next one is looked for past the end of the last). A term matches
// as in verification (TermMatcher.h), with its short leading words.
std::vector<COccurrence> FindOccurrences(std::string_view text, const std::vector<CSearchTerm>& terms);

// The line that holds offset, without its line feed and a carriage return before it.
std::string_view LineAt(std::string_view text, int64_t offset);

// The whole text of the engine's file at path: the file's bytes for a plain text file,
// the filtered or converted text (the one verification read) for the other kinds.
// False when it cannot be read.
bool ResultDocumentText(CSearchEngine& engine, const std::string& path, std::string& text);

}  // namespace tallowfin
