// The word processor's Tools "S&pell Checker..." and "S&ynonyms..." on the selection
// or on the whole document, with the spelling service and its dialogs.
#pragma once

namespace tallowfin {
class CSpellingService;
class IPrompt;
}  // namespace tallowfin

namespace tallowfin::gui {

class CTallowfinView;

// With a selection other than the term the document was opened at, checks the
// selection: its first misspelled word in the spelling dialog, the word replaced in the
// selection. With that term selected (right after opening at a hit), walks every
// misspelled word of the document, each word once with its number of occurrences and
// Change All; Cancel ends the walk. Nothing selected: "No selection has been made."
void SpellCheckCommand(CTallowfinView& view, const CSpellingService& service, IPrompt& prompt);

// The selection's first word in the Synonyms dialog; the chosen synonym replaces it.
void SynonymsCommand(CTallowfinView& view, const CSpellingService& service, IPrompt& prompt);

}  // namespace tallowfin::gui
