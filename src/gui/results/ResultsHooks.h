// The Files view's part of the main window: opening a row's document, the Tools
// menu's export, copy and format commands, and printing the list.
#pragma once

namespace tallowfin::gui {

class CMainFrame;

void InstallResultsHooks(CMainFrame& frame);

}  // namespace tallowfin::gui
