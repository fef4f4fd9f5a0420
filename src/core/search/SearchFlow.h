// The search run of OK on a search page, once for both front ends: close the work
// files, parse, record the history, count run, threshold check, verify run. The front
// end answers the one question of the run (Refine or Continue at the threshold),
// runs the engine where it likes (the desktop program on a worker thread) and shows
// what the engine holds afterwards; every message of the run goes through the
// application's IPrompt.
//
// Messages, each with an OK button:
// - CloseFiles fails: "Problem closing Tallowfin work files.\n" + "Close the program and
//   try again."; the run ends Fatal.
// - the expression does not parse: "Improper search criteria.\n" + a line that says at
//   which character and what was expected (CSearchEngine::ParseErrorText); NotRun.
// - the verify run fails: "Could not access one or more of the document files.\n" +
//   "Correct the problem and try again."; Fatal.
// A count run that fails has shown its own message; the run ends NotRun. A history
// that cannot be saved has shown the configuration file's message; the run goes on and
// says so in m_bHistorySaved.
#pragma once

#include <string>

#include "core/search/SearchEngine.h"

namespace tallowfin {

class CLibrary;

// The text shown when a finished search found no file.
inline constexpr const char* kNoMatchText = "No files match the selection criteria!\nTry a new search.";

struct CSearchRequest {
    std::string m_strExpression;  // as typed; the history gets its canonical form
    // The expression's full-text part as the page keeps it (FullTextPartOf for a typed
    // expression): only with an empty one, or without " OR " and " PROX[" in the
    // expression, is the count compared with the threshold, unless m_bAlwaysCheck.
    std::string m_strFullTextPart;
    bool m_bAlwaysCheck = false;  // the document page: every expression is checked
    bool m_bRecordHistory = true;
    bool m_bCountOnly = false;    // end after the count run (the engine's MatchedCount)
    // No count run when neither the threshold nor m_bCountOnly needs one: the command
    // line skips the candidate stage run twice. The search pages always count first.
    bool m_bCountOnlyWhenNeeded = false;
};

// How a run ended.
enum class SearchRunEnd {
    Performed,  // the verify run finished: the engine holds the result list (it may be empty)
    Counted,    // m_bCountOnly: the count run finished
    NotRun,     // the expression did not parse or the count run failed (message shown)
    Refine,     // the threshold was exceeded and the user chose Refine
    Fatal,      // the work files did not close or the documents could not be read (message shown)
};

struct CSearchOutcome {
    SearchRunEnd m_End = SearchRunEnd::NotRun;
    bool m_bThresholdExceeded = false;
    bool m_bHistorySaved = true;  // false: recorded in memory, the save failed (message shown)
};

// What the front end does during the run.
class ISearchFront {
public:
    virtual ~ISearchFront() = default;
    // The work files are closed and the expression is about to be parsed: the desktop
    // program takes stale results out of sight and makes the expression current.
    virtual void FilesClosed() {}
    // Runs the engine in the mode and returns the engine's result.
    virtual int RunEngine(CSearchEngine& engine, SearchMode mode) { return engine.Run(mode); }
    // The count exceeds the Library's threshold: true for Refine, false for Continue.
    virtual bool RefineAtThreshold() = 0;
};

[[nodiscard]] CSearchOutcome RunSearchFlow(CSearchEngine& engine, CLibrary& library, const CSearchRequest& request,
                                           ISearchFront& front);

}  // namespace tallowfin
