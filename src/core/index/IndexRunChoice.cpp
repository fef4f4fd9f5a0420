/*
 * Decides whether an index run may start and which kind it is; it does not start the run itself.
 * CheckIndexStart stops at its first failing check, so at most one problem is reported per call.
 * ChooseIndexRun then turns the state of the set on disk, plus at most one answer, into full,
 * incremental or cancelled. It does not repeat the start checks, so a caller calls CheckIndexStart
 * first and goes on only after Ok.
 */
#include "core/index/IndexRunChoice.h"

#include <string>

#include "core/app/LibraryEditing.h"
#include "core/app/TallowfinApp.h"
#include "core/index/IndexFolder.h"
#include "core/index/LibraryChanges.h"
#include "core/platform/Format.h"
#include "core/platform/Prompt.h"

namespace tallowfin {

IndexStart CheckIndexStart(CTallowfinApp& app, const CLibrary& library) {
    IPrompt& prompt = app.Prompt();
    if (library.m_Folders.empty()) {
        prompt.Show(Format("There are no document folders assigned to the Library:\n      \"%s\"\n",
                           library.m_strName.c_str()) +
                    "Correct the problem or delete the Library and recreate it.");
        return IndexStart::Refused;
    }
    if (NetworkActionDenied(app, library)) {
        prompt.Show(NetworkDeniedMessage("index"));
        return IndexStart::Denied;
    }
    if (CheckIndexableFolder(app, library) < 0) return IndexStart::Refused;
    if (!ControlFileAvailable(prompt, IndexFolderPath(app, library))) return IndexStart::Refused;
    return IndexStart::Ok;
}

CIndexRunChoice ChooseIndexRun(CTallowfinApp& app, const CLibrary& library, const CIndexAnswers& answers) {
    IPrompt& prompt = app.Prompt();
    const IndexLocation where = LocationOf(library);
    CIndexRunChoice choice;
    // Comes before the file checks, since an unfinished set can look whole or broken depending on
    // where its run ended. m_bExistingIndex stays false here even if files are present.
    if (CheckIndexRun(app, where, library.m_strName) == kControlUnfinished) {
        choice.m_bUnfinished = true;
        choice.m_Kind = IndexRunKind::Full;
        return choice;
    }
    // The control file is examined only when CheckIndexFiles returns 0; the && skips it otherwise.
    choice.m_bExistingIndex = CheckIndexFiles(app, where, library.m_strName) == 0 &&
                              CheckControlFile(app, where, library.m_strName) == kControlValid;
    if (!choice.m_bExistingIndex) {
        const int answer =
            answers.m_nNewLibrary != 0
                ? answers.m_nNewLibrary
                : prompt.Ask(std::string("The Library is either a new library or one of its\n") +
                                 "parameters have changed.\n\n" + "Select Yes to Index the Library at this time.\n" +
                                 "Select No to continue without Indexing.\n",
                             Buttons::YesNo, Icon::Question, "Initializing Library");
        // Whatever is not IDYES cancels, so an IDCANCEL given in m_nNewLibrary acts as No.
        choice.m_Kind = answer == IDYES ? IndexRunKind::Full : IndexRunKind::Cancelled;
        return choice;
    }
    const int answer = answers.m_nExistingIndex != 0
                           ? answers.m_nExistingIndex
                           : prompt.Ask(std::string("The Library has an existing Index.\n\n") +
                                            "Select Yes to reindex the entire Library.\n" +
                                            "Select No to index only changed or added files.\n" +
                                            "Select Cancel to quit without indexing.",
                                        Buttons::YesNoCancel, Icon::Question, "Index Update is Manual");
    // Only IDYES and IDNO lead to a run; another value falls through to Cancelled, which leaves
    // the index as it is.
    choice.m_Kind = answer == IDYES  ? IndexRunKind::Full
                    : answer == IDNO ? IndexRunKind::Incremental
                                     : IndexRunKind::Cancelled;
    return choice;
}

}  // namespace tallowfin
