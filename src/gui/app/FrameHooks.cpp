#include "gui/app/FrameHooks.h"

#include "gui/library/LibraryHooks.h"
#include "gui/results/DocumentDispatchHooks.h"

namespace tallowfin::gui {

void InstallFrameHooks(CMainFrame& frame) {
    InstallLibraryHooks(frame);
    InstallViewerHooks(frame);
}

}  // namespace tallowfin::gui
