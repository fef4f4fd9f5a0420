// What the Index command decides before a run, once for the Library Select dialog and
// tallowfin-cli index: the checks, then full or incremental. The front end shows its
// tip between the two, asks the questions through the application's IPrompt (or
// gives their answers, as the command line does from its options) and runs what was
// chosen with its own progress.
#pragma once

namespace tallowfin {

class CLibrary;
class CTallowfinApp;

enum class IndexStart {
    Ok,
    Denied,   // the network access level does not allow it (message shown)
    Refused,  // a check failed (message shown)
};

// The checks, in this order, each with its message: the Library has document folders
// ("There are no document folders assigned to the Library:\n      \"%s\"\n" + "Correct the
// problem or delete the Library and recreate it."); the network access level allows an
// index ("You are attempting to index an Network library ..."); CheckIndexableFolder;
// no search or run holds the control file (ControlFileAvailable).
[[nodiscard]] IndexStart CheckIndexStart(CTallowfinApp& app, const CLibrary& library);

enum class IndexRunKind { Full, Incremental, Cancelled };

// The answers to the two questions; 0 asks the question through the IPrompt.
struct CIndexAnswers {
    int m_nNewLibrary = 0;     // IDYES or IDNO to "The Library is either a new library ..."
    int m_nExistingIndex = 0;  // IDYES (full), IDNO (incremental) or IDCANCEL to "The Library has an existing Index."
};

struct CIndexRunChoice {
    IndexRunKind m_Kind = IndexRunKind::Cancelled;
    bool m_bExistingIndex = false;  // the set is whole and its control file header sound
    bool m_bUnfinished = false;     // an interrupted run left the set: full, nothing asked
};

// Full without a question when a run left the set unfinished. Without an existing
// index (a file of the set missing, or a control file whose header is not sound, which
// an incremental run could not update) the question of a new Library (caption
// "Initializing Library", Yes and No): Yes is a full index, No nothing. With one, the
// question of an existing index (caption "Index Update is Manual", Yes, No and Cancel):
// Yes full, No incremental, Cancel nothing.
[[nodiscard]] CIndexRunChoice ChooseIndexRun(CTallowfinApp& app, const CLibrary& library,
                                             const CIndexAnswers& answers = {});

}  // namespace tallowfin
