// Connects the word processor to the main window: its format bar and ruler, printing
// and page set-up, the button-only input commands, Spell Checker and Synonyms, and the
// built-in viewer and Find dialog of the document dispatch.
#pragma once

namespace tallowfin::gui {

class CMainFrame;

void InstallWordProcHooks(CMainFrame& frame);

}  // namespace tallowfin::gui
