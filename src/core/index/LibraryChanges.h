// Deleting and renaming a Library together with its index folder, once for the Library
// Select dialog and tallowfin-cli library delete and rename. The front end gathers the
// choice (the Library, the new name) and shows the list again afterwards; every message
// and the question of a delete go through the application's IPrompt.
//
// An index in use holds its control file's exclusive lock (a search, an index run, in
// this process or another): neither a delete nor a rename touches it then, and the
// message of the sharing violation says why. A rename moves the index folder first, within
// the index root, and then writes the CFG files; when they cannot be written, the name
// and the folder are put back.
#pragma once

#include <string>

namespace tallowfin {

class CLibrary;
class CTallowfinApp;
class IPrompt;

enum class LibraryChangeEnd {
    Done,
    Denied,     // the network access level does not allow it (message shown)
    Cancelled,  // the user answered No
    Refused,    // a check failed (message shown); nothing changed
    Failed,     // a file could not be written or moved (message shown); put back where it could be
};

// The in-use check before a run, a rename or a delete: false after message 604 (the
// sharing violation) while an index run holds the folder's run marker; else the control
// file is opened for reading and writing, without a lock, and closed again: true when it
// opened or does not exist, false after its message (602, 603 or 605). Searches and the
// locks of other processes on the control file do not count.
[[nodiscard]] bool ControlFileAvailable(IPrompt& prompt, const std::string& indexFolder);

// Delete: the network access check ("You are attempting to delete an Network library
// ..."), "No Library exists to remove!!" for an unknown name, the in-use check, the
// question "You are about to delete the library\n      %s.\n" + "Are you sure?" (Yes,
// No); then the index set's files and the folder (it stays when other files remain
// in it), then the Library's record in the list and the CFG files. The current
// Library is cleared.
[[nodiscard]] LibraryChangeEnd DeleteLibraryWithIndex(CTallowfinApp& app, const std::string& name);

// The checks of a rename made before the new name is asked for: the network access
// check ("You are attempting to rename an Network library ...") and the index folder's
// existence ("The Tallowfin index directory for the Library\n      \"%s\"\n" ...).
[[nodiscard]] LibraryChangeEnd CheckRenameStart(CTallowfinApp& app, const CLibrary& library);

// Rename: CheckRenameStart, then the new name's checks in this order, each with its
// message: empty ("No name was entered for the name change.\n" + "Select OK to re-enter
// name change or to continue."), longer than 34 bytes ("The Library name is limited
// to 34 characters.\n" + "Reenter the Library name.\n\n"), not a folder name ("The
// Library name \"%s\" cannot name a folder: it must not begin with \".\"\n" + "or hold
// \"/\" or \"|\"."), in use ("A Library named \"%s\" already exists.\n" + "Choose another
// name."); the in-use check; the move of the index folder, refused when the new folder
// exists ("The index folder\n      \"%s\"\ncould not be moved to\n      \"%s\"."); then the
// CFG files, the history going with the name. The new name becomes current.
[[nodiscard]] LibraryChangeEnd RenameLibraryWithIndex(CTallowfinApp& app, const std::string& oldName,
                                                      const std::string& newName);

}  // namespace tallowfin
