// The Library dialogs' checks and the CFG side of deleting and renaming a Library.
#include "core/app/LibraryEditing.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "core/platform/Directory.h"
#include "core/platform/Format.h"
#include "core/platform/Prompt.h"

namespace tallowfin {

namespace {

// Checks what the user typed in the Library dialogs and turns it into stored Library fields,
// folders and extension patterns. The check functions show their own message through the prompt
// and answer 0 or -1, so a caller only has to stop on -1. Extension texts from the user and
// patterns found on disk share one upper-case form, which is what makes duplicates comparable as
// plain strings. Deleting and renaming both go through SaveLibraryChange, which erases the old CFG
// sections before the loaded list changes and writes the files afterwards.
bool AllDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A digits-only value compared with a limit without overflowing.
bool Above(const std::string& digits, int limit) {
    // Leading zeros do not count towards the size: "000100" is judged as "100". An empty or
    // all-zero text is above no limit.
    size_t i = digits.find_first_not_of('0');
    if (i == std::string::npos) return false;
    // Ten or more significant digits exceed the limit of 100 used here, and stopping now keeps
    // std::stol within range; nine digits fit even a 32-bit long.
    if (digits.size() - i > 9) return true;
    return std::stol(digits.substr(i)) > limit;
}

std::string Upper(std::string s) {
    // The inner cast is needed because toupper is undefined for negative values other than EOF,
    // which a plain char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string TodayDateText() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_mon counts from 0 and tm_year from 1900, hence the two corrections.
    return Format("%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
}

// The fields of lib are written only after the last check has passed, so a refused page leaves lib
// as it was. The display size, the search history and the folders are not touched on success
// either.
int CheckLibraryProperties(IPrompt& prompt, const CLibraryProperties& page, bool indexChange,
                           const std::string& today, CLibrary& lib) {
    auto fail = [&prompt](const std::string& text) {
        prompt.Show(text, Icon::Warning);
        return -1;
    };
    if (page.m_strName.empty())
        return fail(std::string("None of the required Library Properties have been\n") +
                    "defined for this Library.\n\n" + "As a minimum you must specify a name for the Library.");
    if (page.m_strName.size() > kMaxLibraryNameLength)
        return fail(std::string("The Library name is limited to 34 characters.\n") + "Reenter the Library name.\n\n");
    if (page.m_strOwner.size() > kMaxLibraryNameLength)
        return fail(std::string("The Owner name is limited to 34 characters.\n") + "Reenter the Owner name.\n\n");

    const std::string& reorg = page.m_strReorgPercent;
    if (reorg.empty()) return fail("Index Reorganization percentage not entered or zero!");
    // This must come before Above, whose std::stol would throw on a text that does not start with
    // a number. "100" passes both checks and "101" fails the second.
    if (!AllDigits(reorg)) return fail("Index Reorganization Percentage value is not numeric!");
    if (Above(reorg, 100)) return fail("Index Reorganization greater than 100 percent!");

    // Type "N", or an unknown type, needs no value from the page, so "0" is stored whatever the
    // value field holds.
    std::string refineValue = "0";
    if (page.m_strRefineType == "L") {
        const std::string& v = page.m_strRefineValue;
        if (v.empty()) return fail("Refine Search Level Percentage value not entered or zero!");
        if (!AllDigits(v)) return fail("Refine Search Level Percentage value is not numeric!");
        if (Above(v, 100)) return fail("Refine Search Level Percentage is greater than 100 percent!");
        refineValue = v;
    } else if (page.m_strRefineType == "F") {
        const std::string& v = page.m_strRefineValue;
        if (v.empty()) return fail("Refine Search File Count value not entered or zero!");
        // A file count has no upper limit here and is stored as the digits typed.
        if (!AllDigits(v)) return fail("Refine Search File Count value is not numeric!");
        refineValue = v;
    }

    lib.m_strName = page.m_strName;
    lib.m_strOwner = page.m_strOwner;
    lib.m_strDateCreated = today;
    lib.m_strScope = page.m_strScope;
    // A label belongs to a removable disk only; changing to another scope drops the one stored
    // before.
    lib.m_strVolumnLabel = page.m_strScope == kScopeRemovable ? page.m_strVolumnLabel : "";
    lib.m_strIndexUpdate = page.m_strIndexUpdate == kUpdateScheduled || page.m_strIndexUpdate == kUpdateWatched
                              ? page.m_strIndexUpdate
                              : kUpdateByHand;
    lib.m_strReorgPercent = reorg;
    // The mark is only ever set here. Without an index change an earlier "Y" stays, so a pending
    // reindex is not lost by saving the page again.
    if (indexChange) lib.m_strReindex = "Y";
    lib.m_strRefineType = page.m_strRefineType == "L" || page.m_strRefineType == "F" ? page.m_strRefineType : "N";
    lib.m_strRefineValue = refineValue;
    lib.m_strAutoSpellCheck = page.m_bAutoSpellCheck ? "Y" : "N";
    return 0;
}

std::string NetworkDeniedMessage(const std::string& action) {
    return "You are attempting to " + action + " an Network library and you do\n" +
           "not have the proper access permissions for this task.\n\n" + "The function selected is denied!!";
}

bool NetworkActionDenied(const CTallowfinApp& app, const CLibrary& lib) {
    return lib.IsNetwork() && app.m_nNetworkAccess < 2;
}

// Removable and local scopes pass without a check. For a network Library the access level is
// tested before the storage locations, so a user without write access sees the refusal first.
int CheckScopeChoice(const CTallowfinApp& app, const std::string& scope, const std::string& self) {
    IPrompt& prompt = app.Prompt();
    if (scope == kScopeNetwork) {
        if (app.m_nNetworkAccess < 2) {
            prompt.Show(NetworkDeniedMessage("setup"), Icon::Warning);
            return -1;
        }
        if (app.m_strNetworkCFGLocation.empty() || app.m_strNetworkIndexRoot.empty()) {
            prompt.Show(std::string("You are attempting to create a network Library and\n") +
                            "you have not assigned a storage location for the\n" +
                            "network CFG file or the network Index folder.\n\n" +
                            "Exit and make the necessary assignments then return\n" + "to create the network Library.",
                        Icon::Warning);
            return -1;
        }
    } else if (scope == kScopePublish) {
        for (const auto& lib : app.m_pLibraries) {
            // Skipping `self` lets the existing publish Library be edited without clashing with
            // itself.
            if (lib->m_strScope != kScopePublish || lib->m_strName == self) continue;
            prompt.Show(
                std::string("There is already a library with CD/DVD Publish Scope in the current Tallowfin\n") +
                    "configuration (*.CFG) file. Only one such library per configuration" + "file is allowed.\n\n" +
                    "Change the library Scope or, if setting up for a new CD/DVD, then use the File\n" +
                    "menu's 'Tallowfin Setup' to create a new Tallowfin configuration file in a\n" +
                    "new location. Then, return to create the new library.",
                Icon::Warning);
            return -1;
        }
    }
    return 0;
}

// "doc", ".doc" and "*.doc" all give "*.DOC". Only one prefix is removed, and inner dots stay:
// "tar.gz" gives "*.TAR.GZ".
std::string ExtensionPattern(const std::string& ext) {
    std::string e = ext;
    if (e.rfind("*.", 0) == 0)
        e.erase(0, 2);
    else if (!e.empty() && e[0] == '.')
        e.erase(0, 1);
    return "*." + Upper(e);
}

std::string FilePattern(const std::string& fileName) {
    if (fileName.empty() || fileName[0] == '.') return "";
    // The last dot decides: "a.tar.gz" gives "*.GZ". "README" has no dot and gives "*.", as does
    // "notes." with its dot at the end.
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return "*.";
    return "*" + Upper(fileName.substr(dot));
}

bool ParseExtensionList(const std::string& list, std::vector<CLibraryExtension>& out) {
    out.clear();
    size_t start = 0;
    // The comparison includes the end of the list so that a trailing comma yields one last empty
    // item: "doc," leaves start at 4, equal to the size, and is refused. An empty list is refused
    // the same way.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string item = list.substr(start, comma - start);
        start = comma + 1;
        // "." stands for files without an extension; an empty item is a typing slip.
        if (item.empty()) return false;
        // The tests below start at positions 1 and 2 to pass over the pattern's own "*" and ".".
        // On a refusal, out still holds the items accepted before it, so use it only when the
        // answer is true.
        std::string pattern = ExtensionPattern(item);
        // The pattern is matched against one extension: no second dot, no wildcard,
        // no separator, nothing a CFG value cannot hold.
        if (pattern.find_first_of("*?/|\\ \t", 1) != std::string::npos || pattern.find('.', 2) != std::string::npos)
            return false;
        // Comparing finished patterns makes "doc,.DOC" a single entry.
        bool listed = std::any_of(out.begin(), out.end(),
                                  [&](const CLibraryExtension& e) { return e.m_strPattern == pattern; });
        if (!listed) out.push_back({pattern});
    }
    return !out.empty();
}

int CheckFolderChoice(IPrompt& prompt, const std::string& path, const std::string& scope) {
    PathInfo info = StatPath(path);
    if (!info.exists || !info.isDir) {
        prompt.Show(Format("%s is not an acceptable folder name!\n", path.c_str()) + "Reselect the folder source.",
                    Icon::Warning);
        return -1;
    }
    std::vector<DirEntry> entries;
    // The listing serves only as a test of access; its entries are not used.
    if (!ListDirectory(path, entries)) {
        prompt.Show(Format("You do not have access to the folder:\n       \"%s\".", path.c_str()) +
                        "\nResolve the access conflict and reselect the Library.",
                    Icon::Warning);
        return -1;
    }
    if (scope == kScopePublish && !PathExists(JoinPath(path, "tallowfin.cfg"))) {
        prompt.Show(Format("The root folder that you have selected:\n\t%s\n", path.c_str()) +
                        "does not contain a Tallowfin Configuration (*.cfg) file that\n" +
                        "you will need to publish the library on CD/DVD.\n\n" +
                        "Cancel Library Setup and use the File menu 'Tallowfin Setup'\n" +
                        "to create the CFG file, then return and create the library.",
                    Icon::Warning);
        return -1;
    }
    return 0;
}

// Paths are compared as exact text. For a path already listed only the sub-folder setting changes,
// and its extension patterns are kept.
int AddLibraryFolder(CLibrary& lib, const std::string& path, bool subDirs) {
    for (size_t i = 0; i < lib.m_Folders.size(); ++i)
        if (lib.m_Folders[i].m_strPath == path) {
            lib.m_Folders[i].m_bSubDirs = subDirs;
            return static_cast<int>(i);
        }
    CLibraryFolder folder;
    folder.m_strPath = path;
    folder.m_bSubDirs = subDirs;
    lib.m_Folders.push_back(folder);
    return static_cast<int>(lib.m_Folders.size() - 1);
}

namespace {

// False when keepGoing asked to stop.
bool Gather(const std::string& folder, bool subDirs, std::vector<std::string>& out,
            const std::function<bool()>& keepGoing) {
    std::vector<DirEntry> entries;
    // A folder that cannot be listed adds nothing but does not end the search; false is kept for a
    // stop asked for by keepGoing.
    if (!ListDirectory(folder, entries)) return true;
    for (const DirEntry& e : entries) {
        if (keepGoing && !keepGoing()) return false;
        if (e.isDir) continue;
        std::string pattern = FilePattern(e.name);
        if (pattern.empty() || pattern == "*.CTL" || pattern == "*.TDX") continue;
        if (std::find(out.begin(), out.end(), pattern) == out.end()) out.push_back(pattern);
    }
    if (!subDirs) return true;
    // Sub-folders come in a second pass, so the patterns of a folder's own files precede those
    // found deeper. A stop in any sub-folder ends the loops above it too.
    for (const DirEntry& e : entries)
        if (e.isDir && !e.name.empty() && e.name[0] != '.' && !Gather(JoinPath(folder, e.name), true, out, keepGoing))
            return false;
    return true;
}

}  // namespace

std::vector<std::string> GatherExtensions(const std::string& folder, bool subDirs,
                                          const std::function<bool()>& keepGoing) {
    std::vector<std::string> out;
    Gather(folder, subDirs, out, keepGoing);
    return out;
}

bool RemoveLibrary(CTallowfinApp& app, const std::string& name) {
    // The change below uses its search result without testing it, so it depends on this lookup
    // having found the name.
    if (!app.FindLibrary(name)) return false;
    bool ok = SaveLibraryChange(app, [&] {
        auto& libs = app.m_pLibraries;
        auto it = std::find_if(libs.begin(), libs.end(), [&](const auto& lib) { return lib->m_strName == name; });
        // The pointer is cleared before the erase, so it cannot be left pointing at a record no
        // longer in the list.
        if (app.m_pCurLibrary == it->get()) app.m_pCurLibrary = nullptr;
        libs.erase(it);
    });
    // This also runs when a file could not be written: the Library is then gone from memory
    // although false is returned.
    app.ClearCurrentLibrary();
    return ok;
}

bool RenameLibrary(CTallowfinApp& app, const std::string& oldName, const std::string& newName) {
    CLibrary* lib = app.FindLibrary(oldName);
    if (!lib) return false;
    // The name changes inside the callback because the old sections must be erased while the
    // record still carries the old name. newName is used as given, so the caller has to check its
    // form and whether it is already taken.
    bool ok = SaveLibraryChange(app, [&] { lib->m_strName = newName; });
    app.SelectCurrentLibrary(newName);
    return ok;
}

}  // namespace tallowfin
