#include "gui/app/FrameHooks.h"

#include "gui/library/LibraryHooks.h"

namespace tallowfin::gui {

void InstallFrameHooks(CMainFrame& frame) {
    InstallLibraryHooks(frame);
}

}  // namespace tallowfin::gui
