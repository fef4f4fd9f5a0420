// The application object: the process-wide state every part of the program shares
// (storage locations, Libraries and the current Library, flags, the log file) and
// the operations on it. It needs no window system: the desktop program and the
// command-line tool each create one, and every test builds its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/app/AppSettings.h"
#include "core/app/Library.h"
#include "core/app/SearchState.h"
#include "core/platform/Prompt.h"
#include "core/platform/SettingsStore.h"

namespace tallowfin {

// The name of the system this program runs on: "LINUX", or "UNK" for any other (the
// names of the Windows versions the start-up check once told apart cannot occur here).
std::string CurrentOperatingSystem();
// Whether the program runs on the named system (not "UNK").
bool OperatingSystemSupported(const std::string& name);

class CTallowfinApp {
public:
    explicit CTallowfinApp(IPrompt& prompt);
    // Writes the log's closing line when logging is on, closes the log and frees the Libraries.
    virtual ~CTallowfinApp();
    CTallowfinApp(const CTallowfinApp&) = delete;
    CTallowfinApp& operator=(const CTallowfinApp&) = delete;

    IPrompt& Prompt() const { return *m_pPrompt; }
    void SetPrompt(IPrompt& p) { m_pPrompt = &p; }
    CSettingsStore& Settings() { return m_Settings; }

    // ---- start-up and shutdown -------------------------------------------------
    // The window-free start-up: the operating-system check, the start-up folder,
    // the settings, the initial state, the local storage check and the network CFG
    // access test. False when the program must stop. A program with a screen sets
    // m_nScreenWidth and m_nScreenHeight first, so the stored frame place is checked.
    [[nodiscard]] bool StartUp();
    // The same on the named operating system ("WIN32s" and "UNK" are refused with
    // their message and nothing else happens).
    [[nodiscard]] bool StartUp(const std::string& osName);
    // The local storage check: with both local locations set, a missing local CFG
    // file is reported; with either unset this is the first run (every tip is
    // turned on and saved).
    void CheckLocalStorage();
    // Decides m_nNetworkAccess from the network CFG file: 2 when it opens for
    // reading and writing, 1 when writing is denied but reading works, else 0.
    void CheckNetworkAccess();
    // Shutdown: saves the settings, but only when they were loaded.
    void ExitInstance();

    // ---- the settings store ------------------------------------------------------
    void LoadSettings();
    // Each shows its message when the store cannot be written; the caller goes on.
    bool SaveSettings();
    bool SaveTipFlags();
    void SetAllTips(bool on);
    bool SettingsLoaded() const { return m_bSettingsLoaded; }

    // ---- Libraries and the CFG files --------------------------------------------
    // Appends the Libraries of one CFG file; false (after its message) on failure.
    [[nodiscard]] bool LoadLibraries(const std::string& file, bool network);
    // Reads the search history of the loaded Libraries from the local CFG file.
    void ReadSearchHistory();
    // Writes this file's Libraries, merged with the file as it is then, under the file's
    // lock (ConfigFile.h). False (after a message naming the file) when the file could
    // not be written.
    [[nodiscard]] bool SaveLibraries(const std::string& file, bool network);
    // Kept for the saving order of the callers: SaveLibraries itself replaces the file's
    // Library sections, so there is nothing left to erase beforehand.
    void EraseLibraries(const std::string& file, bool network);
    int CountNetworkLibraries() const;
    void SelectCurrentLibrary(const std::string& name);
    void ClearCurrentLibrary();
    void FreeLibraries();
    // The first loaded Library of that name, or null. Names compare as the CFG file's
    // sections do, without regard to ASCII case: "Docs" and "docs" are one Library.
    CLibrary* FindLibrary(const std::string& name) const;

    // The loading order of the Library dialogs: free, the local file, the network
    // file when it is set and readable, the history. False when a load failed.
    [[nodiscard]] bool ReloadLibraries();
    // The saving order after a change of Libraries: erase and save the local file,
    // then the network file when it may be written and holds Libraries.
    [[nodiscard]] bool SaveAllLibraries();

    // ---- the log file -------------------------------------------------------------
    // Opens (truncating) logfile.txt beside the local CFG file and writes the header
    // lines; "Error opening the Tallowfin log file!" and false when it cannot.
    [[nodiscard]] bool OpenLog();
    void CloseLog();
    bool LogIsOpen() const { return m_pLogFile != nullptr; }
    // Appends the whole line and flushes; nothing happens while no log is open.
    void LogWrite(const std::string& line);
    // The writers' pattern: formats and writes the line only while m_bCreateLogfile is set.
    void LogFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Error reports of a document library (the PDF library): they go into the log
    // once attached, which happens when logging is on; closing the log detaches.
    void AttachLibraryErrorOutput();
    bool LibraryErrorOutputAttached() const { return m_bLibraryErrorOutput; }
    void WriteLibraryError(int position, const std::string& message);
    // "\nError (%d): " + message + "\n" with a byte position, "\nError: " + message + "\n" without (position < 0).
    static std::string FormatLibraryError(int position, const std::string& message);

    // ---- state ------------------------------------------------------------------------
    // Storage locations (full paths).
    std::string m_strLocalCFGLocation, m_strNetworkCFGLocation, m_strLocalIndexRoot, m_strNetworkIndexRoot;
    // The default base folder ($XDG_DATA_HOME/Tallowfin), set at start-up.
    std::string m_szStartupDir;
    int m_nNetworkAccess = 0;  // 0 none, 1 read-only, 2 read-write

    std::vector<std::unique_ptr<CLibrary>> m_pLibraries;  // owned; local file's first, then network's
    CLibrary* m_pCurLibrary = nullptr;  // the selected Library (an entry of m_pLibraries), or none
    // The current Library's name; it survives a reload of the Libraries (m_pCurLibrary
    // is then cleared until the next SelectCurrentLibrary).
    std::string m_strCurLibraryName;
    bool m_bLibraryIndexMode = false;
    // The desktop program's choice of Libraries to search together: empty while a search
    // covers the current Library alone; else the names chosen in Library Select, in the
    // list's order, the current Library among them. m_bAllLibraries: every Library
    // defined when the search starts (those added later too).
    std::vector<std::string> m_SearchLibraryNames;
    bool m_bAllLibraries = false;

    // Files view format, kept in the CFG file.
    std::string m_strRank = "Y", m_strPathTitle = "P", m_strSize = "Y", m_strModified = "Y", m_strCombine = "N";
    int m_nSearchSaveCount = 5;
    std::string m_strPublishRoot;

    // Tips.
    bool m_bStartupTips = true, m_bSetupTips = true, m_bLibraryTips = true, m_bIndexTips = true,
         m_bSearchTips = true, m_bFilesViewTips = true, m_bToolsTips = true;

    bool m_bFirstRun = false;
    bool m_bNoLibrariesReminder = true;
    bool m_bRefineSearch = false;
    CSearchState m_Search;  // the search pages' shared state
    int m_nResultsView = 0;  // 0 none, 1 Files, 2 Hits
    bool m_bWordAvailable = false;
    bool m_bWordPerfectAvailable = false;

    // Shell folder names and the log lines that say where they came from.
    std::string m_strMyComputerName, m_strNetworkName;
    std::string m_strMyComputerLogLine, m_strNetworkLogLine;

    // Word processor options and window placement (settings store).
    int m_nWordSel = 1;
    int m_nUnits = 0;
    bool m_bMaximized = false;
    CRect m_rcFrame;                            // empty: the default place
    CRect m_rcPageMargin{1800, 1440, 1800, 1440};  // twips
    std::vector<CDocLayout> m_Layouts;          // "Text", "RTF", "Word6", "Write", "IP"
    // The screen size the stored frame place is checked against; 0 while no screen
    // is known (the stored place is then kept as it is).
    int m_nScreenWidth = 0, m_nScreenHeight = 0;

    // Index file names.
    const std::string m_strIndexBaseName = "tfindex", m_strBlockExtension = ".tdx",
                      m_strControlFileName = "tfindex.ctl", m_strTableFileName = "tfindex.tbl";

    // Log.
    bool m_bCreateLogfile = false;
    std::string m_strLogPath;

private:
    [[nodiscard]] bool CommitProfile(CProfileFile& profile);
    // Reads a CFG file for loading; false after its message.
    [[nodiscard]] bool ReadCFG(const std::string& file, bool network, CProfileFile& profile);
    [[nodiscard]] bool LoadLibraries(const CProfileFile& profile, bool network);
    void ReadSearchHistory(const CProfileFile& localProfile);

    IPrompt* m_pPrompt;
    CSettingsStore m_Settings;
    bool m_bSettingsLoaded = false;
    std::FILE* m_pLogFile = nullptr;
    bool m_bLibraryErrorOutput = false;
    // Per CFG file, the name keys (ProfileNameKey) of the Libraries it held when this
    // program last read or wrote it; and the history of each Library as last read or
    // written. A save tells from them what another program changed since.
    std::map<std::string, std::set<std::string>> m_LoadedNames;
    std::map<std::string, std::vector<std::string>> m_LoadedHistory;
};

}  // namespace tallowfin
