#include "gui/library/LibraryHooks.h"

#include "gui/frame/MainFrame.h"

namespace tallowfin::gui {

void InstallLibraryHooks(CMainFrame& frame) {
    (void)frame;
}

}  // namespace tallowfin::gui
