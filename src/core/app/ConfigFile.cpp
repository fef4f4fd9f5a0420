// The Library operations on the CFG files: load, history, save, erase, select.
#include <algorithm>
#include <map>
#include <set>

#include "core/app/ConfigFile.h"
#include "core/app/TallowfinApp.h"
#include "core/platform/Directory.h"
#include "core/platform/ProfileFile.h"

namespace tallowfin {

namespace {

constexpr const char* kSetupValues = kCfgSetupValues;
constexpr const char* kLibrariesSection = kCfgLibraries;
constexpr const char* kSearchValues = kCfgSearchValues;

std::string Where(bool network) { return network ? "network" : "local"; }

// The key is the stem without its number, so "Folder" reads "FolderN=" and the user gets the
// parameter's kind, not which entry failed.
std::string ParameterMessage(const std::string& key, bool network) {
    return "One of the " + key + "N= parameters in the Tallowfin\n" + Where(network) +
           " CFG file is missing or is incorrect.\n\n" + "Check the CFG file or delete the file and recreate it.";
}

// Builds the counted key names of the file, so "Library" and 3 give "Library3".
std::string Numbered(const char* key, int n) { return key + std::to_string(n); }

bool BelongsTo(const CLibrary& lib, bool network) { return lib.IsNetwork() == network; }

// Joins name and path into the section name of one folder: "Docs" and "/srv/a" give "Docs|/srv/a".
// The same string is the value of the FolderJ key, which is how the loader gets from a Library to
// its folder sections.
std::string FolderSection(const CLibrary& lib, const CLibraryFolder& folder) {
    return lib.m_strName + "|" + folder.m_strPath;
}

}  // namespace

// Edits to the profile reach the disk here. On failure the user is told and false comes back, and
// the callers must then leave their record of the file's contents as it was.
bool CTallowfinApp::CommitProfile(CProfileFile& profile) {
    std::string error;
    if (profile.Save(&error)) return true;
    Prompt().Show("The Tallowfin CFG file could not be saved:\n" + profile.Path() + "\n\n" + error +
                      "\n\nThe changes were not saved.",
                  Icon::Error);
    return false;
}

bool CTallowfinApp::LoadLibraries(const std::string& file, bool network) {
    CProfileFile p(file);
    return ReadCFG(file, network, p) && LoadLibraries(p, network);
}

// A missing file and an unreadable one get different messages, so existence is tested before the
// load. The path of p is set only once the file is known to exist, and p may be used by the caller
// only when this returns true.
bool CTallowfinApp::ReadCFG(const std::string& file, bool network, CProfileFile& p) {
    if (!PathExists(file)) {
        if (network)
            Prompt().Show(std::string("The Tallowfin network CFG file does not exist in the location\n") +
                          "assigned by Tallowfin Setup. This is probably because the \n" +
                          "CFG location has not been assigned or has been deleted.\n\n" +
                          "Select OK to Exit and then select the menu item:\n" + "File | Tallowfin Setup.\n\n");
        else
            Prompt().Show(std::string("The Tallowfin local CFG file does not exist in the location\n") +
                          "assigned by Tallowfin Setup. This is probably because the\n" +
                          "CFG location has not been assigned or has been deleted.\n\n" +
                          "Select OK to Exit and then select the nenu item:\n" + "File | Tallowfin Setup.\n\n");
        return false;
    }
    p.SetPath(file);
    std::string error;
    if (!p.Load(&error)) {
        Prompt().Show("The Tallowfin " + Where(network) + " CFG file could not be read:\n" + file + "\n\n" + error,
                      Icon::Error);
        return false;
    }
    return true;
}

// The Libraries of a CFG file in file order, appended to out (a Library that fails on
// its folders stays with those read so far). False with the message at the first fault.
static bool ParseLibraries(const CProfileFile& p, bool network, std::vector<std::unique_ptr<CLibrary>>& out,
                    std::string& message, std::string* publishRoot) {
    // Stops at the first fault instead of skipping the entry, so the Libraries listed after a
    // faulty one are not read. Showing the message is left to the caller, since SaveLibraries
    // parses the same file without a prompt.
    int count = p.GetInt(kLibrariesSection, "Libraries", 0);
    for (int n = 1; n <= count; ++n) {
        std::string name = p.GetString(kLibrariesSection, Numbered("Library", n));
        // The name also names the Library's index folder, so it must be a plain folder name.
        if (!IsValidLibraryName(name)) {
            message = ParameterMessage("Library", network);
            return false;
        }
        auto lib = std::make_unique<CLibrary>();
        lib->m_strName = name;
        // Each Library's entry overwrites the last, so the value of the last one read is the one
        // that stays. A save writes one shared root to every entry.
        if (publishRoot) *publishRoot = p.GetString(kLibrariesSection, Numbered("PublishRoot", n));

        // Each field in file order; a required field that is empty ends the load.
        struct Field {
            const char* key;
            std::string CLibrary::*member;
            bool required;
        };
        // The row order decides which parameter is named when several are missing: with both
        // DateCreated and Scope empty, the message is about DateCreated.
        static const Field fields[] = {
            {"Owner", &CLibrary::m_strOwner, false},
            {"DateCreated", &CLibrary::m_strDateCreated, true},
            {"LibrarySize", &CLibrary::m_strLibrarySize, false},
            {"Scope", &CLibrary::m_strScope, true},
            {"VolumnLabel", &CLibrary::m_strVolumnLabel, false},
            {"IndexUpdate", &CLibrary::m_strIndexUpdate, true},
            {"ReorgPercent", &CLibrary::m_strReorgPercent, false},
            {"Reindex", &CLibrary::m_strReindex, true},
            {"RefineType", &CLibrary::m_strRefineType, true},
            {"RefineValue", &CLibrary::m_strRefineValue, true},
            {"AutoSpellCheck", &CLibrary::m_strAutoSpellCheck, true},
        };
        for (const Field& f : fields) {
            std::string value = p.GetString(kLibrariesSection, Numbered(f.key, n));
            if (f.required && value.empty()) {
                message = ParameterMessage(f.key, network);
                return false;
            }
            (*lib).*f.member = value;
        }
        if (lib->m_strScope == kScopeRemovable && lib->m_strVolumnLabel.empty())
            lib->m_strVolumnLabel = "<Label not Specified>";
        // Only an empty value becomes 25. A stored "0" is kept, which is why a save writes "0" and
        // not nothing for an empty percentage.
        if (lib->m_strReorgPercent.empty()) lib->m_strReorgPercent = "25";
        // Reindex is required, so an empty setting is stored as the word NULL to pass the check
        // above, and is turned back into an empty string here.
        if (lib->m_strReindex == "NULL") lib->m_strReindex.clear();

        // The reference is taken before the pointer is moved into out. It stays good because the
        // move hands over ownership and leaves the CLibrary at its address.
        CLibrary& l = *lib;
        out.push_back(std::move(lib));

        int folders = p.GetInt(name, "Folders", 0);
        for (int j = 1; j <= folders; ++j) {
            std::string value = p.GetString(name, Numbered("Folder", j));
            // The first bar is the right one because a Library name holds none, while a path may.
            // In "Docs|/srv/a" the bar is at 4 and the path is "/srv/a".
            size_t bar = value.find('|');
            if (bar == std::string::npos) {
                message = ParameterMessage("Folder", network);
                l.m_Folders.clear();
                return false;
            }
            CLibraryFolder folder;
            // A folder that is missing today (an unmounted disk, a network share that is
            // down) stays in the definition: the index run names it and changes nothing.
            folder.m_strPath = value.substr(bar + 1);
            // The whole value, name and bar included, is also the name of the section that holds
            // this folder's settings.
            const std::string& section = value;
            std::string subDirs = p.GetString(section, "SubDirs", "N");
            folder.m_bSubDirs = !subDirs.empty() && (subDirs[0] == 'Y' || subDirs[0] == 'y');
            int extensions = p.GetInt(section, "Extensions", 0);
            if (extensions <= 0) {
                message = std::string("One of the Extensions= parameters in the Tallowfin\n") + Where(network) +
                          " CFG file is zero or has not been entered.\n\n" +
                          "Check the CFG file or delete the file and recreate it.";
                return false;
            }
            for (int m = 1; m <= extensions; ++m) {
                std::string ext = p.GetString(section, Numbered("Extension", m));
                // The pattern follows the last bar, since the text before it repeats the section
                // name with its own bar: "Docs|/srv/a|*.DOC" gives "*.DOC". A pattern that held a
                // bar itself would be cut.
                size_t last = ext.rfind('|');
                if (last == std::string::npos) {
                    message = ParameterMessage("Extension", network);
                    return false;
                }
                folder.m_Extensions.push_back(CLibraryExtension{ext.substr(last + 1)});
            }
            // The folder joins the Library only after its patterns have been read, so a fault in a
            // pattern leaves the earlier folders in place but not this one.
            l.m_Folders.push_back(std::move(folder));
        }
    }
    return true;
}

// [Search Values] of a CFG file: each listed Library's expressions, by name key.
static std::map<std::string, std::vector<std::string>> ParseHistory(const CProfileFile& p) {
    // Unlike ReadSearchHistory this needs no Library in memory, shows no message and does not cut
    // the lists to the search count. A Library that is listed without expressions still gets an
    // entry with an empty list, which SaveLibraries tells apart from one not listed.
    std::map<std::string, std::vector<std::string>> out;
    int count = p.GetInt(kSearchValues, "Libraries", 0);
    for (int n = 1; n <= count; ++n) {
        std::string name = p.GetString(kSearchValues, Numbered("Library", n));
        if (name.empty()) break;
        std::vector<std::string>& list = out[ProfileNameKey(name)];
        int values = p.GetInt(kSearchValues, name + "Values", 0);
        for (int j = 1; j <= values; ++j) {
            std::string expr = p.GetString(kSearchValues, name + "Value" + std::to_string(j));
            if (expr.empty()) break;
            list.push_back(std::move(expr));
        }
    }
    return out;
}

bool CTallowfinApp::LoadLibraries(const CProfileFile& p, bool network) {
    // The setup values are members of the application, not of a file, so each load replaces them.
    // When a network file is loaded after the local one, its values are the ones in force.
    m_nSearchSaveCount = p.GetInt(kSetupValues, "SearchCount", 5);
    m_strRank = p.GetString(kSetupValues, "Rank", "Y");
    m_strPathTitle = p.GetString(kSetupValues, "PathTitle", "P");
    m_strSize = p.GetString(kSetupValues, "Size", "Y");
    m_strModified = p.GetString(kSetupValues, "Modified", "Y");
    m_strCombine = p.GetString(kSetupValues, "Combine", "N");

    // A file without Libraries is a valid file, so the load succeeds. The reminder is for the
    // local file alone, and its flag is dropped once it has been shown.
    if (p.GetInt(kLibrariesSection, "Libraries", 0) <= 0) {
        if (!network && m_bNoLibrariesReminder) {
            Prompt().Show(std::string("Currently there are no local Libraries defined. This is\n") +
                          "just a reminder and will not be repeated this session.\n\n" +
                          "Continue and you will be able to use network Libraries\n" +
                          "(if any) or create your first local Tallowfin Library.");
            m_bNoLibrariesReminder = false;
        }
        m_LoadedNames[p.Path()].clear();
        return true;
    }
    std::vector<std::unique_ptr<CLibrary>> read;
    std::string message;
    const bool ok = ParseLibraries(p, network, read, message, &m_strPublishRoot);
    // These names are what SaveLibraries later compares with the file to tell a Library that was
    // added elsewhere from one that was deleted here. They are recorded even when the parse
    // failed, because the Libraries read up to the fault are kept in the list.
    std::set<std::string>& loaded = m_LoadedNames[p.Path()];
    for (auto& lib : read) {
        loaded.insert(ProfileNameKey(lib->m_strName));
        m_pLibraries.push_back(std::move(lib));
    }
    if (!ok) Prompt().Show(message);
    return ok;
}

void CTallowfinApp::ReadSearchHistory() {
    if (m_pLibraries.empty()) return;
    CProfileFile p(m_strLocalCFGLocation);
    if (p.Load()) ReadSearchHistory(p);
}

// Needs the Libraries to be in the list already, local and network alike, because each expression
// list is attached to the Library found by name.
void CTallowfinApp::ReadSearchHistory(const CProfileFile& p) {
    if (m_pLibraries.empty()) return;
    int count = p.GetInt(kSearchValues, "Libraries", 0);
    for (int n = 1; n <= count; ++n) {
        std::string name = p.GetString(kSearchValues, Numbered("Library", n));
        if (name.empty()) {
            Prompt().Show(ParameterMessage("Library", false));
            return;
        }
        CLibrary* lib = FindLibrary(name);
        if (!lib) return;
        lib->m_SearchHistory.clear();
        int values = p.GetInt(kSearchValues, name + "Values", 0);
        // With 8 stored expressions and a search count of 5, the first 5 are read, which are the
        // most recent. A count of zero or less reads none.
        int limit = std::min(values, m_nSearchSaveCount);
        for (int j = 1; j <= limit; ++j) {
            std::string expr = p.GetString(kSearchValues, name + "Value" + std::to_string(j));
            if (expr.empty()) break;
            lib->m_SearchHistory.push_back(std::move(expr));
        }
        // The copy is what SaveLibraries compares with to see whether this program has searched
        // since, so it must be the list as cut above and not as it stood in the file.
        m_LoadedHistory[ProfileNameKey(name)] = lib->m_SearchHistory;
    }
}

bool CTallowfinApp::SaveLibraries(const std::string& file, bool network) {
    // The file is read again under the lock and written from the Libraries as they stand
    // merged with it (ConfigFile.h), so a change another program made since this one
    // loaded the file is kept.
    CProfileLock lock(file);
    CProfileFile p(file);
    std::string error;
    if (!p.Load(&error)) {
        Prompt().Show("The Tallowfin CFG file could not be saved:\n" + file + "\n\n" + error +
                          "\n\nThe changes were not saved.",
                      Icon::Error);
        return false;
    }
    // Both the definitions and the history must be taken out of the profile before their sections
    // are deleted below. The null publish root keeps the parse from replacing the one in memory.
    std::vector<std::unique_ptr<CLibrary>> onFile;
    std::string ignored;
    ParseLibraries(p, network, onFile, ignored, nullptr);
    const std::map<std::string, std::vector<std::string>> historyOnFile =
        network ? std::map<std::string, std::vector<std::string>>{} : ParseHistory(p);
    // A reference, so the names added further down stay recorded for the next save. The key must
    // be the path the file was loaded under, or the set starts out empty.
    std::set<std::string>& loaded = m_LoadedNames[file];
    // A file that is gone (or new) holds nothing to keep: the Libraries in memory are all.
    if (!p.Exists()) loaded.clear();
    // Collected now because the loop that takes over added Libraries moves some pointers out of
    // onFile and leaves them null.
    std::set<std::string> onFileKeys;
    for (const auto& lib : onFile) onFileKeys.insert(ProfileNameKey(lib->m_strName));

    // What the file's Library sections are erased from: every Library it holds now and
    // every one of this file in memory.
    p.DeleteSection(kLibrariesSection);
    if (!network) p.DeleteSection(kSearchValues);
    // Works from the folders of the definition it is given. If "/srv/b" was dropped from Docs in
    // this program, only the file's own definition still names the section "Docs|/srv/b", so both
    // versions have to be passed through.
    auto eraseSections = [&](const CLibrary& lib) {
        p.DeleteSection(lib.m_strName);
        for (const auto& folder : lib.m_Folders) p.DeleteSection(FolderSection(lib, folder));
    };
    for (const auto& lib : onFile) eraseSections(*lib);

    std::set<std::string> mineKeys;
    for (const auto& lib : m_pLibraries)
        if (BelongsTo(*lib, network)) mineKeys.insert(ProfileNameKey(lib->m_strName));
    // A Library another program added since the load is taken into the list, after the
    // other Libraries of this file.
    for (auto& lib : onFile) {
        const std::string key = ProfileNameKey(lib->m_strName);
        // If the file held A and B at the load, B was then deleted here, and the file now holds A,
        // B and C: A is skipped because the definition in memory wins, B because it is in loaded
        // and so was deleted here, and C is taken in.
        if (mineKeys.count(key) || loaded.count(key)) continue;
        auto it = m_pLibraries.end();
        // A local Library goes in front of the first network one, which keeps the local Libraries
        // together at the head of the list. A network Library goes to the end.
        if (!network)
            it = std::find_if(m_pLibraries.begin(), m_pLibraries.end(), [](const auto& l) { return l->IsNetwork(); });
        auto h = historyOnFile.find(key);
        if (h != historyOnFile.end()) {
            lib->m_SearchHistory = h->second;
            // Recorded as read, so that the history pass below sees it as unchanged by this
            // program.
            m_LoadedHistory[key] = h->second;
        }
        // Keeps a name that the file lists twice from being taken in twice.
        mineKeys.insert(key);
        loaded.insert(key);
        m_pLibraries.insert(it, std::move(lib));
    }

    p.WriteInt(kSetupValues, "SearchCount", m_nSearchSaveCount);
    p.WriteString(kSetupValues, "Rank", m_strRank);
    p.WriteString(kSetupValues, "PathTitle", m_strPathTitle);
    p.WriteString(kSetupValues, "Size", m_strSize);
    p.WriteString(kSetupValues, "Modified", m_strModified);
    p.WriteString(kSetupValues, "Combine", m_strCombine);

    // A Library loaded from the file that is no longer in it was removed (or renamed) by
    // another program: it is not written back.
    std::vector<const CLibrary*> mine;
    for (const auto& lib : m_pLibraries) {
        if (!BelongsTo(*lib, network)) continue;
        const std::string key = ProfileNameKey(lib->m_strName);
        // This leaves the Library out of the file only. It stays in m_pLibraries and its key stays
        // in loaded, so later saves leave it out too as long as the file does not hold it again.
        if (loaded.count(key) && !onFileKeys.count(key)) continue;
        mine.push_back(lib.get());
        eraseSections(*lib);
    }

    // With nothing to write the section stays deleted, and the next load reads the missing count
    // as 0.
    if (!mine.empty()) {
        p.WriteInt(kLibrariesSection, "Libraries", static_cast<int>(mine.size()));
        int n = 0;
        for (const CLibrary* lib : mine) {
            ++n;
            // Takes n by reference, so each key gets the number of the Library at hand.
            auto put = [&](const char* key, const std::string& value) {
                p.WriteString(kLibrariesSection, Numbered(key, n), value);
            };
            put("Library", lib->m_strName);
            put("PublishRoot", m_strPublishRoot);
            put("Owner", lib->m_strOwner);
            put("DateCreated", lib->m_strDateCreated);
            put("LibrarySize", lib->m_strLibrarySize);
            put("Scope", lib->m_strScope);
            put("VolumnLabel", lib->m_strVolumnLabel);
            put("IndexUpdate", lib->m_strIndexUpdate);
            put("ReorgPercent", lib->m_strReorgPercent.empty() ? "0" : lib->m_strReorgPercent);
            put("Reindex", lib->m_strReindex.empty() ? "NULL" : lib->m_strReindex);
            put("RefineType", lib->m_strRefineType);
            put("RefineValue", lib->m_strRefineValue.empty() ? "0" : lib->m_strRefineValue);
            put("AutoSpellCheck", lib->m_strAutoSpellCheck.empty() ? "0" : lib->m_strAutoSpellCheck);
        }
        // A second pass, so that the Libraries section is complete before the first Library's own
        // section begins and the file keeps its section order.
        for (const CLibrary* lib : mine) {
            p.WriteInt(lib->m_strName, "Folders", static_cast<int>(lib->m_Folders.size()));
            int j = 0;
            for (const auto& folder : lib->m_Folders) {
                // Must be built just as in eraseSections, or the next save would leave the old
                // section behind.
                std::string section = FolderSection(*lib, folder);
                p.WriteString(lib->m_strName, Numbered("Folder", ++j), section);
                p.WriteString(section, "SubDirs", folder.m_bSubDirs ? "Y" : "N");
                p.WriteInt(section, "Extensions", static_cast<int>(folder.m_Extensions.size()));
                int m = 0;
                for (const auto& ext : folder.m_Extensions)
                    p.WriteString(section, Numbered("Extension", ++m), section + "|" + ext.m_strPattern);
            }
        }
    }

    // The search history of every loaded Library lives in the local file. It is
    // written also when this file holds no Library of its own (all are network
    // Libraries), so that their history is not lost. A history this program has not
    // changed since it read it is taken from the file as it is now, so the searches of
    // other programs stay in it.
    if (!network && !m_pLibraries.empty()) {
        p.WriteInt(kSearchValues, "Libraries", static_cast<int>(m_pLibraries.size()));
        int n = 0;
        for (const auto& lib : m_pLibraries) {
            const std::string key = ProfileNameKey(lib->m_strName);
            auto before = m_LoadedHistory.find(key);
            auto now = historyOnFile.find(key);
            // The file's list is taken only if this program holds a copy, the list still equals
            // it, and the file lists the Library. If the copy and the list are both "tax" and the
            // file now has "rent" and "tax", the file's two are kept; after a search made here,
            // the list in memory is written instead.
            if (before != m_LoadedHistory.end() && before->second == lib->m_SearchHistory && now != historyOnFile.end())
                lib->m_SearchHistory = now->second;
            p.WriteString(kSearchValues, Numbered("Library", ++n), lib->m_strName);
            // No count is written for an empty history, and a missing count reads as 0.
            if (lib->m_SearchHistory.empty()) continue;
            // The inner limit turns a negative search count into 0. With 8 expressions and a count
            // of 5, 5 are written while the list in memory keeps its 8.
            int values = std::min(static_cast<int>(lib->m_SearchHistory.size()), std::max(m_nSearchSaveCount, 0));
            p.WriteInt(kSearchValues, lib->m_strName + "Values", values);
            for (int j = 0; j < values; ++j)
                p.WriteString(kSearchValues, lib->m_strName + "Value" + std::to_string(j + 1),
                              lib->m_SearchHistory[static_cast<size_t>(j)]);
        }
    }
    // The records below may say that the file holds these Libraries and histories only once it
    // does. The history part belongs to the local save, as the network file carries none.
    if (!CommitProfile(p)) return false;
    for (const auto& lib : m_pLibraries) {
        if (!network) m_LoadedHistory[ProfileNameKey(lib->m_strName)] = lib->m_SearchHistory;
        if (BelongsTo(*lib, network)) loaded.insert(ProfileNameKey(lib->m_strName));
    }
    return true;
}

void CTallowfinApp::EraseLibraries(const std::string&, bool) {
    // Nothing to hold: every save replaces the Library sections of its file from the file
    // as it is then (SaveLibraries).
}

int CTallowfinApp::CountNetworkLibraries() const {
    return static_cast<int>(std::count_if(m_pLibraries.begin(), m_pLibraries.end(),
                                          [](const auto& lib) { return lib->IsNetwork(); }));
}

// Compares names as the profile does, so "docs" finds "Docs". The pointer is borrowed from the
// list and is dead after FreeLibraries; null means no such Library.
CLibrary* CTallowfinApp::FindLibrary(const std::string& name) const {
    for (const auto& lib : m_pLibraries)
        if (ProfileNameEquals(lib->m_strName, name)) return lib.get();
    return nullptr;
}

// The name is kept even when no Library has it, and the pointer is then null, so test the pointer
// before using it.
void CTallowfinApp::SelectCurrentLibrary(const std::string& name) {
    m_strCurLibraryName = name;
    m_pCurLibrary = FindLibrary(name);
}

void CTallowfinApp::ClearCurrentLibrary() {
    m_strCurLibraryName.clear();
    m_pCurLibrary = nullptr;
}

// The current pointer goes first because it points into the list. The name of the current Library
// is left, so after a reload it has to be selected again to get a pointer. The records of what the
// files held must go with the list, or a save would take the Libraries missing from it for deleted
// ones.
void CTallowfinApp::FreeLibraries() {
    m_pCurLibrary = nullptr;
    m_pLibraries.clear();
    m_LoadedNames.clear();
    m_LoadedHistory.clear();
}

// Order matters: local Libraries first, then network ones, then the history, which names both
// kinds. A local failure empties the list, while a network failure returns false with the
// Libraries read so far still in it and the history not attached.
bool CTallowfinApp::ReloadLibraries() {
    FreeLibraries();
    // The local file is read once, for its Libraries and for the history.
    CProfileFile local;
    if (!ReadCFG(m_strLocalCFGLocation, false, local) || !LoadLibraries(local, false)) {
        FreeLibraries();
        return false;
    }
    if (!m_strNetworkCFGLocation.empty() && m_nNetworkAccess > 0 && !LoadLibraries(m_strNetworkCFGLocation, true))
        return false;
    ReadSearchHistory(local);
    return true;
}

bool CTallowfinApp::SaveAllLibraries() {
    EraseLibraries(m_strLocalCFGLocation, false);
    bool ok = SaveLibraries(m_strLocalCFGLocation, false);
    // The network file is written only at access 2, though any access above 0 is enough to read
    // it, and only while the list holds a network Library.
    if (m_nNetworkAccess == 2 && CountNetworkLibraries() > 0 && !m_strNetworkCFGLocation.empty()) {
        EraseLibraries(m_strNetworkCFGLocation, true);
        // The call stands before "&& ok" so that the network file is saved even when the local
        // save failed; the result is true only if both succeeded.
        ok = SaveLibraries(m_strNetworkCFGLocation, true) && ok;
    }
    return ok;
}

}  // namespace tallowfin
