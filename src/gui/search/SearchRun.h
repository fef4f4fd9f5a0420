// The search run of OK on a search page: parse, history, count run, threshold warning,
// verify run. The engine runs on a worker thread while the window repaints; its
// questions are asked on the window's thread. Only one run is ever in progress.
#pragma once

#include <string>

#include "core/search/SearchEngine.h"

class QWidget;

namespace tallowfin::gui {

struct CSearchContext;

// OK steps 4 to 10 for the expression built on page (0 simple, 1 advanced, 2 document):
// sets the search-performed flag, the refine mode flag (Refine at the threshold) or the
// context's fatal flag. fullText is the expression's full-text part.
void RunPageSearch(CSearchContext& context, int page, const std::string& fullText, const std::string& expression,
                   QWidget* owner);

// Runs the engine in the given mode on a worker thread; the caller's window keeps
// repainting but takes no input meanwhile. The engine's result.
int RunEngine(CSearchEngine& engine, SearchMode mode);

}  // namespace tallowfin::gui
