// Connects the document viewing dispatch to the main window: the Doc command, Find,
// Next, Top and Bottom on external documents, closing the external viewer, and the
// block commands of large files.
#pragma once

namespace tallowfin::gui {

class CMainFrame;

void InstallViewerHooks(CMainFrame& frame);

}  // namespace tallowfin::gui
