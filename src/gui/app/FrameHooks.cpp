/*
 * Hands one main frame to five module install functions in a fixed order, from library to search,
 * and keeps no state of its own.
 */
#include "gui/app/FrameHooks.h"

#include "gui/library/LibraryHooks.h"
#include "gui/results/DocumentDispatchHooks.h"
#include "gui/results/ResultsHooks.h"
#include "gui/results/wordproc/WordProcHooks.h"
#include "gui/search/SearchCommand.h"

namespace tallowfin::gui {

void InstallFrameHooks(CMainFrame& frame) {
    InstallLibraryHooks(frame);
    InstallViewerHooks(frame);
    InstallResultsHooks(frame);
    InstallWordProcHooks(frame);
    InstallSearchHooks(frame);
}

}  // namespace tallowfin::gui
