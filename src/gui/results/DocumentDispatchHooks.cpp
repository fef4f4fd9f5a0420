/*
 * Fills the frame's callbacks with lambdas that pass each command on to the frame's one document
 * dispatch.
 */
#include "gui/results/DocumentDispatchHooks.h"

#include "gui/frame/MainFrame.h"
#include "gui/results/DocumentDispatch.h"

namespace tallowfin::gui {

void InstallViewerHooks(CMainFrame& frame) {
    CDocumentDispatch* dispatch = DocumentDispatch(frame);
    // A second call reuses the existing dispatch. The lambdas keep the raw pointer, so it must
    // live as long as the frame can call them.
    if (!dispatch) dispatch = new CDocumentDispatch(frame);
    frame.m_fnDocCommand = [dispatch](CMainFrame&) { dispatch->DocCommand(); };
    frame.m_fnExternalNavigation = [dispatch](CMainFrame&, int command) { return dispatch->Navigate(command); };
    frame.m_fnFileOpen = [dispatch](CMainFrame&) { dispatch->FileOpenCommand(); };
    frame.m_fnCloseExternalViewer = [dispatch](CMainFrame&) { dispatch->CloseExternalViewer(); };
    frame.m_fnLargeFileBlock = [dispatch](CMainFrame&, CMainFrame::BlockStep step) {
        return dispatch->LargeFileBlock(step);
    };
}

}  // namespace tallowfin::gui
