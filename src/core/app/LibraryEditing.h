// The window-free logic of the Library dialogs: the checks of the Library Properties
// page, the folder and extension rules, and the CFG side of deleting and renaming a
// Library. Every message goes through the application's IPrompt; the dialogs and the
// command-line tool only gather the user's choices and call these.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/app/Library.h"

namespace tallowfin {

class CTallowfinApp;
class IPrompt;

// What the Library Properties page holds, as typed.
struct CLibraryProperties {
    std::string m_strName;
    std::string m_strOwner;
    std::string m_strScope = kScopeLocal;
    std::string m_strVolumnLabel;
    std::string m_strIndexUpdate = "M";
    std::string m_strReorgPercent = "25";
    std::string m_strRefineType = "N";  // "N", "F" or "L"
    std::string m_strRefineValue;       // the count (File) or the percentage (Level)
    bool m_bAutoSpellCheck = false;
};

// The longest Library and owner name.
inline constexpr size_t kMaxLibraryNameLength = 34;

// The checks made when the Library Properties page is left, in their order: name,
// owner, reorganisation percentage, refine value. On success the twelve fields of lib
// are set from the page (date created = today, "MM/dd/yyyy"; Reindex "Y" when
// indexChange) and 0 is returned; otherwise -1 after the check's message.
[[nodiscard]] int CheckLibraryProperties(IPrompt& prompt, const CLibraryProperties& page, bool indexChange,
                           const std::string& today, CLibrary& lib);

// Today as the date created of a Library: "MM/dd/yyyy" in local time.
std::string TodayDateText();

// The scope rules of the page: network resources need read-write network access and
// a network location; only one CD/DVD publish Library per CFG file (the Library named
// `self` is not counted). 0, or -1 after the message.
[[nodiscard]] int CheckScopeChoice(const CTallowfinApp& app, const std::string& scope, const std::string& self);

// The refusal shown when the network access level does not allow `action` ("index",
// "setup", "delete", "rename") on a network Library.
std::string NetworkDeniedMessage(const std::string& action);
// True when lib is a network Library and the access level is 0 or 1.
bool NetworkActionDenied(const CTallowfinApp& app, const CLibrary& lib);

// The extension pattern: "*." and the extension in upper case; an empty extension (or
// "." alone) gives "*.", the pattern of files without an extension. A leading "*." or
// "." of ext is taken as part of the pattern's own.
std::string ExtensionPattern(const std::string& ext);
// The pattern of a file name as the extension page forms it; "" for a name without a
// base name (such as ".profile").
std::string FilePattern(const std::string& fileName);
// Splits a comma-separated list of extensions into patterns (each once, in order).
// False when the list holds no extension or an item is not a plain extension.
[[nodiscard]] bool ParseExtensionList(const std::string& list, std::vector<CLibraryExtension>& out);

// The checks of assigning a folder: it must be a folder that can be searched, and for
// a CD/DVD publish Library it must hold "tallowfin.cfg". 0, or -1 after the message.
[[nodiscard]] int CheckFolderChoice(IPrompt& prompt, const std::string& path, const std::string& scope);
// Appends the folder (once per path) with an empty extension list; its position.
[[nodiscard]] int AddLibraryFolder(CLibrary& lib, const std::string& path, bool subDirs);

// The patterns of the files in a folder (and its sub-folders when subDirs), as the
// Select Extensions page gathers them: names beginning with "." skipped, "*.CTL" and
// "*.TDX" never offered, each pattern once, in the order first found. keepGoing, when
// given, is called between directory entries (a window processes its events there);
// when it answers false the search stops with the patterns found so far.
std::vector<std::string> GatherExtensions(const std::string& folder, bool subDirs,
                                          const std::function<bool()>& keepGoing = {});

// Changes the loaded Libraries and writes the CFG files as a change of Libraries is
// saved: the files' Library sections are erased while the old records are still
// loaded (so the sections of a removed or renamed Library go too), then change runs,
// then the files are written. The network file takes part when the access level is 2
// and it held or holds a network Library. False when a file could not be written.
template <class Change>
[[nodiscard]] bool SaveLibraryChange(CTallowfinApp& app, Change change);

// Removes the first Library of that name from the list and the CFG files. The
// current Library is cleared. False when no Library has the name or a file could not
// be written.
[[nodiscard]] bool RemoveLibrary(CTallowfinApp& app, const std::string& name);
// Renames the first Library of that name in the list and the CFG files (its search
// history goes with it) and makes the new name current. False when no Library has the
// old name or a file could not be written.
[[nodiscard]] bool RenameLibrary(CTallowfinApp& app, const std::string& oldName, const std::string& newName);

}  // namespace tallowfin

#include "core/app/TallowfinApp.h"

namespace tallowfin {

template <class Change>
[[nodiscard]] bool SaveLibraryChange(CTallowfinApp& app, Change change) {
    const bool network = app.m_nNetworkAccess == 2 && !app.m_strNetworkCFGLocation.empty();
    const bool networkBefore = network && app.CountNetworkLibraries() > 0;
    app.EraseLibraries(app.m_strLocalCFGLocation, false);
    if (networkBefore) app.EraseLibraries(app.m_strNetworkCFGLocation, true);
    change();
    bool ok = app.SaveLibraries(app.m_strLocalCFGLocation, false);
    if (networkBefore || (network && app.CountNetworkLibraries() > 0))
        ok = app.SaveLibraries(app.m_strNetworkCFGLocation, true) && ok;
    return ok;
}

}  // namespace tallowfin
