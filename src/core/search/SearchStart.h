// What the Search command decides before and between its runs, for the desktop program
// and the command line alike: whether the current Library can be searched, whether an
// expression can be narrowed with AND or NOT, and whether a count run's candidates
// exceed the Library's search file threshold.
#pragma once

#include <string>

namespace tallowfin {

class CTallowfinApp;
class CLibrary;

// The readiness check of a search of the current Library: a Library is selected, its
// index root holds something, some index folder exists, the index files exist and the
// control file's header is sound. False after the first failure's message.
bool SearchReadinessCheck(CTallowfinApp& app);

// The parts of an expression as the search pages keep them: from "FullText(" or
// "Document(" through the first ")" after it (to the end when none follows); empty
// when the keyword is missing.
std::string FullTextPartOf(const std::string& expression);
std::string DocumentPartOf(const std::string& expression);

// True when the full-text part is empty, or the expression holds neither " OR " nor
// " PROX[": only such expressions are compared with the threshold on the full-text
// pages, because only they can be refined.
bool IsRefinable(const std::string& fullTextPart, const std::string& expression);

// The Library's threshold: RefineType "F" compares the candidates with RefineValue,
// "L" their percentage of the Library's file items; any other type has none.
bool ThresholdExceeded(const CLibrary& library, int matchedCount, int fileItemCount);
// Whether the Library has a threshold at all (without one, nothing exceeds it).
bool HasThreshold(const CLibrary& library);

// The text of the threshold warning.
std::string ThresholdText();

}  // namespace tallowfin
