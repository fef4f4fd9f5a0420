// The Library module's part of the main window: the Library Select dialog, the Library
// Setup sheet and the check of the current Library's index files.
#pragma once

namespace tallowfin::gui {

class CMainFrame;

void InstallLibraryHooks(CMainFrame& frame);

}  // namespace tallowfin::gui
