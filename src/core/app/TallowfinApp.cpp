// The application object: construction, the window-free start-up and shutdown,
// and the operating-system check.
#include "core/app/TallowfinApp.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/platform/Directory.h"
#include "core/platform/File.h"

namespace tallowfin {

std::string CurrentOperatingSystem() {
    struct utsname u{};
    if (::uname(&u) != 0) return "UNK";
    return std::string(u.sysname) == "Linux" ? "LINUX" : "UNK";
}

bool OperatingSystemSupported(const std::string& name) { return name != "UNK"; }

namespace {

// An office suite that can open and convert documents, found on PATH;
// TALLOWFIN_OFFICE=0 or 1 decides instead.
bool ProbeOfficeSuite() {
    if (const char* forced = std::getenv("TALLOWFIN_OFFICE")) return std::string(forced) == "1";
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string all = path;
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t end = all.find(':', pos);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(pos, end - pos);
        pos = end + 1;
        if (dir.empty()) continue;
        for (const char* name : {"soffice", "libreoffice"})
            if (::access(JoinPath(dir, name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

CTallowfinApp::CTallowfinApp(IPrompt& prompt) : m_pPrompt(&prompt) {
    const std::pair<const char*, int> layouts[] = {{"Text", 0}, {"RTF", 1}, {"Word6", 2}, {"Write", 2}, {"IP", 2}};
    for (const auto& [section, wrap] : layouts) {
        CDocLayout l;
        l.m_strSection = section;
        l.m_nWrap = wrap;
        m_Layouts.push_back(std::move(l));
    }
    m_nUnits = DefaultUnits(LocaleIsMetric());

    // The display names of the two places the folder tree starts from, and the log
    // lines that say where they came from.
    m_strMyComputerName = "Computer";
    m_strNetworkName = "Network";
    m_strMyComputerLogLine = "\nLoadString 9216=<" + m_strMyComputerName + ">";
    m_strNetworkLogLine = "\nLoadString 9217=<" + m_strNetworkName + ">";
}

CTallowfinApp::~CTallowfinApp() {
    if (m_bCreateLogfile && m_pLogFile) LogWrite("\nCTallowfinApp destructor. Closing LogFile.");
    CloseLog();
    FreeLibraries();
}

bool CTallowfinApp::StartUp() { return StartUp(CurrentOperatingSystem()); }

bool CTallowfinApp::StartUp(const std::string& os) {
    if (os == "WIN32s") {
        Prompt().Ask("Tallowfin does not operate on WIN32s.\n", Buttons::Ok, Icon::Error, "Tallowfin Critical Error.");
        return false;
    }
    if (os == "UNK") {
        Prompt().Ask("Tallowfin does not operate on the current Operating System.\n", Buttons::Ok, Icon::Error,
                     "Tallowfin Critical Error.");
        return false;
    }
    FreeLibraries();

    // The default base folder of the storage locations; it is created when first used.
    m_szStartupDir = JoinPath(XdgDirectory("XDG_DATA_HOME", ".local/share"), "Tallowfin");

    LoadSettings();
    CloseLog();
    m_bWordAvailable = ProbeOfficeSuite();

    m_nResultsView = 0;
    m_bFirstRun = false;
    CheckLocalStorage();
    CheckNetworkAccess();
    m_bRefineSearch = false;
    m_nResultsView = 0;
    m_bNoLibrariesReminder = true;
    // The shell folder names and their log lines are the program's own strings,
    // set at construction (a tool that opens the log without this start-up writes
    // the same four header lines).
    return true;
}

void CTallowfinApp::CheckLocalStorage() {
    if (!m_strLocalCFGLocation.empty() && !m_strLocalIndexRoot.empty()) {
        if (!PathExists(m_strLocalCFGLocation))
            Prompt().Show(std::string("The Tallowfin Configuration (CFG) file is not present\n") +
                          "in the currently defined Local CFG location. Select the\n" +
                          "File|Tallowfin Setup menu item and correct the problem.");
        return;
    }
    m_bFirstRun = true;
    SetAllTips(true);
    SaveTipFlags();
}

void CTallowfinApp::CheckNetworkAccess() {
    m_nNetworkAccess = 0;
    if (m_strNetworkCFGLocation.empty()) return;
    CFile f;
    OpenCause cause = OpenCause::None;
    if (f.Open(m_strNetworkCFGLocation, OpenMode::ReadWrite, Share::Shared, &cause)) {
        m_nNetworkAccess = 2;
        return;
    }
    if (cause != OpenCause::AccessDenied) return;  // missing file, unreachable share: silent
    if (f.Open(m_strNetworkCFGLocation, OpenMode::Read, Share::Shared, &cause)) {
        m_nNetworkAccess = 1;
        return;
    }
    Prompt().Show(std::string("Access is denied to the Tallowfin network CFG file.\n\n") +
                  "Network Libraries will not be available.");
}

void CTallowfinApp::ExitInstance() {
    // A start that stopped before the settings were read must not overwrite them
    // with empty values.
    if (m_bSettingsLoaded) SaveSettings();
}

}  // namespace tallowfin
