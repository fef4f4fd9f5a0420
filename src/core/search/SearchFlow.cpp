/*
 * Runs one search from closing the engine's work files to the verify pass and reports how it
 * ended. Closing comes before parsing, and the canonical text from the parse feeds both the
 * history and the refinement test. The front runs the engine passes and decides whether to refine,
 * while errors found here go to the app's prompt.
 */
#include "core/search/SearchFlow.h"

#include "core/app/TallowfinApp.h"
#include "core/search/SearchExpression.h"
#include "core/search/SearchStart.h"

namespace tallowfin {

CSearchOutcome RunSearchFlow(CSearchEngine& engine, CLibrary& library, const CSearchRequest& request,
                             ISearchFront& front) {
    CTallowfinApp& app = engine.App();
    CSearchOutcome outcome;
    if (engine.CloseFiles() != 1) {
        app.Prompt().Show(std::string("Problem closing Tallowfin work files.\n") + "Close the program and try again.");
        outcome.m_End = SearchRunEnd::Fatal;
        return outcome;
    }
    front.FilesClosed();
    if (!engine.ParseSearchExpression(request.m_strExpression)) {
        app.Prompt().Show(engine.ParseErrorText());
        return outcome;
    }
    // The history keeps the expression as the pages write it, however it was typed.
    const std::string& expression = engine.CanonicalExpression();
    if (request.m_bRecordHistory) {
        PutInSearchHistory(library.m_SearchHistory, expression);
        outcome.m_bHistorySaved = app.SaveAllLibraries();
    }

    const bool checked = HasThreshold(library) &&
                         (request.m_bAlwaysCheck || IsRefinable(request.m_strFullTextPart, expression));
    // The threshold test below reads the engine's counts, so a checked search cannot skip this
    // pass.
    if (request.m_bCountOnly || checked || !request.m_bCountOnlyWhenNeeded) {
        if (front.RunEngine(engine, SearchMode::Count) < 0) return outcome;
    }
    if (request.m_bCountOnly) {
        outcome.m_End = SearchRunEnd::Counted;
        return outcome;
    }
    if (checked && ThresholdExceeded(library, engine.MatchedCount(), engine.FileItemCount())) {
        outcome.m_bThresholdExceeded = true;
        // When the front declines to refine, the search goes on to the verify pass with
        // m_bThresholdExceeded still set.
        if (front.RefineAtThreshold()) {
            outcome.m_End = SearchRunEnd::Refine;
            return outcome;
        }
    }
    if (front.RunEngine(engine, SearchMode::Verify) < 0) {
        app.Prompt().Show(std::string("Could not access one or more of the document files.\n") +
                          "Correct the problem and try again.");
        outcome.m_End = SearchRunEnd::Fatal;
        return outcome;
    }
    outcome.m_End = SearchRunEnd::Performed;
    return outcome;
}

}  // namespace tallowfin
