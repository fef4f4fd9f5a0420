#include "core/index/LibraryChanges.h"

#include "core/app/LibraryEditing.h"
#include "core/app/TallowfinApp.h"
#include "core/index/ControlFile.h"
#include "core/index/IndexFolder.h"
#include "core/index/RunMarker.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"
#include "core/platform/Prompt.h"

namespace tallowfin {
namespace {

std::string MoveFailedText(const std::string& from, const std::string& to) {
    return Format("The index folder\n      \"%s\"\ncould not be moved to\n      \"%s\".", from.c_str(), to.c_str());
}

}  // namespace

bool ControlFileAvailable(IPrompt& prompt, const std::string& indexFolder) {
    OpenCause cause = OpenCause::SharingViolation;
    if (ReadRunMarker(indexFolder).m_State != MarkerState::InProgress) {
        const std::string path = ControlFilePath(indexFolder);
        if (!PathExists(path)) return true;
        // Opened without a lock: searches beside it, and the lock of anyone who can read
        // the file, change nothing.
        CFile probe;
        if (probe.Open(path, OpenMode::ReadWrite, Share::Shared, &cause)) return true;
    }
    prompt.Show(IndexMessageText(OpenFailureMessage(IndexFile::Control, cause)));
    return false;
}

LibraryChangeEnd DeleteLibraryWithIndex(CTallowfinApp& app, const std::string& name) {
    IPrompt& prompt = app.Prompt();
    CLibrary* lib = app.FindLibrary(name);
    if (lib && NetworkActionDenied(app, *lib)) {
        prompt.Show(NetworkDeniedMessage("delete"));
        return LibraryChangeEnd::Denied;
    }
    if (!lib) {
        prompt.Show("No Library exists to remove!!");
        return LibraryChangeEnd::Refused;
    }
    const std::string indexFolder = IndexFolderPath(app, *lib);
    if (!ControlFileAvailable(prompt, indexFolder)) return LibraryChangeEnd::Refused;
    if (prompt.Ask(Format("You are about to delete the library\n      %s.\n", name.c_str()) + "Are you sure?",
                   Buttons::YesNo, Icon::Question) != IDYES)
        return LibraryChangeEnd::Cancelled;
    CFile none;
    DeleteIndexFiles(none, indexFolder);
    // The folder stays when other files remain in it, which is no failure.
    static_cast<void>(RemoveEmptyDirectory(indexFolder));
    return RemoveLibrary(app, name) ? LibraryChangeEnd::Done : LibraryChangeEnd::Failed;
}

LibraryChangeEnd CheckRenameStart(CTallowfinApp& app, const CLibrary& library) {
    IPrompt& prompt = app.Prompt();
    if (NetworkActionDenied(app, library)) {
        prompt.Show(NetworkDeniedMessage("rename"));
        return LibraryChangeEnd::Denied;
    }
    const IndexLocation where = LocationOf(library);
    if (!IndexFolderExists(app, where, library.m_strName)) {
        const std::string folder = IndexFolderPath(app, where, library.m_strName);
        prompt.Show(Format("The Tallowfin index directory for the Library\n      \"%s\"\n", folder.c_str()) +
                    "does not exist or access is denied. Correct the\n" +
                    "problem or delete the Library and recreate it.");
        return LibraryChangeEnd::Refused;
    }
    return LibraryChangeEnd::Done;
}

LibraryChangeEnd RenameLibraryWithIndex(CTallowfinApp& app, const std::string& oldName, const std::string& newName) {
    IPrompt& prompt = app.Prompt();
    CLibrary* lib = app.FindLibrary(oldName);
    if (!lib) {
        prompt.Show(Format("There is no Library named \"%s\".", oldName.c_str()));
        return LibraryChangeEnd::Refused;
    }
    if (const LibraryChangeEnd start = CheckRenameStart(app, *lib); start != LibraryChangeEnd::Done) return start;
    if (newName.empty()) {
        prompt.Show(std::string("No name was entered for the name change.\n") +
                    "Select OK to re-enter name change or to continue.");
        return LibraryChangeEnd::Refused;
    }
    // The name also names the index folder: the rules of a new name hold for it too.
    if (newName.size() > kMaxLibraryNameLength) {
        prompt.Show(std::string("The Library name is limited to 34 characters.\n") + "Reenter the Library name.\n\n");
        return LibraryChangeEnd::Refused;
    }
    if (!IsValidLibraryName(newName)) {
        prompt.Show(Format("The Library name \"%s\" cannot name a folder: it must not begin with \".\"\n"
                           "or hold \"/\" or \"|\".",
                           newName.c_str()));
        return LibraryChangeEnd::Refused;
    }
    if (app.FindLibrary(newName)) {
        prompt.Show(Format("A Library named \"%s\" already exists.\nChoose another name.", newName.c_str()));
        return LibraryChangeEnd::Refused;
    }
    const IndexLocation where = LocationOf(*lib);
    const std::string oldFolder = IndexFolderPath(app, where, oldName);
    const std::string newFolder = IndexFolderPath(app, where, newName);
    if (!ControlFileAvailable(prompt, oldFolder)) return LibraryChangeEnd::Refused;
    if (PathExists(newFolder)) {
        prompt.Show(MoveFailedText(oldFolder, newFolder));
        return LibraryChangeEnd::Refused;
    }
    // The index folder moves first, within the index root, so the index is never found
    // half in one folder and half in the other; the CFG files follow.
    if (!RenamePath(oldFolder, newFolder)) {
        prompt.Show(MoveFailedText(oldFolder, newFolder));
        return LibraryChangeEnd::Failed;
    }
    if (RenameLibrary(app, oldName, newName)) return LibraryChangeEnd::Done;
    // The CFG files could not be written (their message shown): the old name and folder
    // come back, and the files are written again with the old name.
    static_cast<void>(RenameLibrary(app, newName, oldName));
    if (!RenamePath(newFolder, oldFolder)) prompt.Show(MoveFailedText(newFolder, oldFolder));
    return LibraryChangeEnd::Failed;
}

}  // namespace tallowfin
