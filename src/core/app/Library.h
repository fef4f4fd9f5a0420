// A Library: a named set of document folders, each with the extension patterns to
// index, and the Library's owner, scope and index and search parameters, exactly
// as the configuration (CFG) file stores them.
#pragma once

#include <string>
#include <vector>

namespace tallowfin {

// One extension pattern as the extension page stores it: "*." and the extension in
// upper case ("*.DOC"); "*." alone matches files without an extension.
struct CLibraryExtension {
    std::string m_strPattern;
};

// One document folder: its path ("/" separated, never ending with "/" except "/"
// itself), whether sub-folders are included, and its extension patterns.
struct CLibraryFolder {
    std::string m_strPath;
    bool m_bSubDirs = false;
    std::vector<CLibraryExtension> m_Extensions;
};

// Scope codes of a Library.
inline constexpr const char* kScopeRemovable = "1";
inline constexpr const char* kScopeLocal = "2";
inline constexpr const char* kScopePublish = "3";
inline constexpr const char* kScopeNetwork = "4";

// Update settings of a Library (IndexUpdate). "M": by hand. "A": on a schedule, by the
// user timer's `index --all`. "W": watched, by the watcher (`watch`, its user service, or
// the desktop program while it runs), and by the schedule too. Any other value reads as
// "M".
inline constexpr const char* kUpdateByHand = "M";
inline constexpr const char* kUpdateScheduled = "A";
inline constexpr const char* kUpdateWatched = "W";

// The twelve string fields exactly as stored in the CFG file, the search history
// (most recent first) and the folders.
class CLibrary {
public:
    virtual ~CLibrary() = default;

    std::string m_strName;            // names the Library's sections and its index folder
    std::string m_strOwner;
    std::string m_strDateCreated;     // MM/dd/yyyy
    std::string m_strLibrarySize;     // a display text such as "12 MBytes"
    std::string m_strScope;           // "1" removable, "2" local, "3" CD/DVD publish, "4" network
    std::string m_strVolumnLabel;     // printed label of a removable disk
    std::string m_strIndexUpdate;     // "M" by hand, "A" on a schedule, "W" watched
    std::string m_strReorgPercent;    // 0..100
    std::string m_strRefineType;      // "N" manual, "F" file count, "L" level percentage
    std::string m_strRefineValue;
    std::string m_strAutoSpellCheck;  // "Y" or "N"
    std::string m_strReindex;         // "Y" or empty

    std::vector<std::string> m_SearchHistory;  // most recent first
    std::vector<CLibraryFolder> m_Folders;

    bool IsNetwork() const { return m_strScope == kScopeNetwork; }
    // Watched or on a schedule: the Libraries `index --all` brings up to date.
    bool UpdatesByItself() const;
};

// The scope text of the Library lists: "Rem Media" for "1", "Local Drives" for "2",
// "Network" for every other value (CD/DVD publish included).
const char* ScopeText(const std::string& scope);

// A Library name is also a folder name under the index root: it must be non-empty,
// hold no "/", NUL or "|", and must not begin with "." (so "." and ".." are refused).
bool IsValidLibraryName(const std::string& name);

}  // namespace tallowfin
