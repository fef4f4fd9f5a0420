// Connects the word processor to the main window: its format bar and ruler, printing
// and page set-up, the button-only input commands, Spell Checker and Synonyms.
#pragma once

namespace tallowfin::gui {

class CMainFrame;

void InstallWordProcHooks(CMainFrame& frame);

}  // namespace tallowfin::gui
