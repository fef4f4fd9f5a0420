// The desktop program's spelling service: the user's dictionary and thesaurus, loaded
// once on first use and kept for the life of the program.
#pragma once

#include "core/results/SpellingService.h"

namespace tallowfin::gui {

const CSpellingService& UserSpelling();

// The messages of a service that could not be loaded, in the place of the office
// suite's start failure.
inline constexpr const char* kSpellingUnavailable = "Attempt to load the spelling dictionary failed!";
inline constexpr const char* kThesaurusUnavailable = "Attempt to load the thesaurus failed!";
inline constexpr const char* kNoSelection = "No selection has been made.\nSelect a word and try again.";

}  // namespace tallowfin::gui
