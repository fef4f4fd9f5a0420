// An index run (preprocessing, the full index or the incremental run) on a worker
// thread, with its progress dialog served on the window thread, and the summary the
// full index ends with.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/Progress.h"

namespace tallowfin {
class CTallowfinApp;
}

namespace tallowfin::gui {

// What a run reported: the documents it indexed and their bytes.
struct CIndexTally {
    int m_nDocuments = 0;
    int64_t m_nBytes = 0;
};

// Runs work (given the progress it is to report to) on a worker thread while this
// thread serves the windows and the dialog: the dialog's bar, size text and counts
// follow the run, its Cancel reaches it. The caller has disabled the other windows.
// The work's result; tally, when given, receives what the run reported.
int RunIndexWork(CTallowfinApp& app, IProgress& dialog, const std::function<int(IProgress&)>& work,
                 CIndexTally* tally = nullptr);

// The message at the end of a full index of the current Library:
//   "The Library \"<name>\" is indexed: <n> documents, <size text>."
// ("1 document" for one), and when the index refused documents (they are indexed by
// their names only) a blank line, "<r> documents could not be read and are found by
// their names only:" ("1 document ... is found ..."), and one line per document,
// "  <path> (<reason>)", at most ten, then "  and <k> more" for the rest.
std::string IndexSummaryText(const std::string& libraryName, const CIndexTally& tally, const std::string& sizeText,
                             const std::vector<std::pair<std::string, std::string>>& refused);

}  // namespace tallowfin::gui
