// Connects the desktop program's modules to the main window: each module sets the
// frame's extension points it fills through its own Install function, and this file
// calls them all. The start-up calls it right after building the frame; tests that
// walk the real main window call it too.
#pragma once

namespace tallowfin::gui {

class CMainFrame;

void InstallFrameHooks(CMainFrame& frame);

}  // namespace tallowfin::gui
