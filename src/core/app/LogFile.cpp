// The log file: logfile.txt beside the local CFG file, its header lines, the one
// writing operation every part uses, and the error reports of document libraries.
#include <cstdarg>
#include <ctime>

#include "core/app/TallowfinApp.h"
#include "core/platform/Directory.h"
#include "core/platform/Format.h"

namespace tallowfin {

bool CTallowfinApp::OpenLog() {
    std::string folder;
    if (m_strLocalCFGLocation.find('/') != std::string::npos) {
        folder = ParentPath(m_strLocalCFGLocation);
    } else {
        // No CFG location yet (the first run): the default base folder, which is
        // created when first used.
        folder = m_szStartupDir.empty() ? JoinPath(XdgDirectory("XDG_DATA_HOME", ".local/share"), "Tallowfin")
                                        : m_szStartupDir;
        MakeDirectories(folder);
    }
    m_strLogPath = JoinPath(folder, "logfile.txt");

    if (!m_pLogFile) {
        m_pLogFile = std::fopen(m_strLogPath.c_str(), "w+");
        if (!m_pLogFile) {
            Prompt().Show("Error opening the Tallowfin log file!");
            return false;
        }
    }
    LogWrite("This is the beginning of the log.\n");
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[128];
    size_t n = std::strftime(stamp, sizeof stamp, "Tallowfin log: %A, %B %d, %Y %H:%M:%S\n", &local);
    LogWrite(std::string(stamp, n));
    LogWrite(m_strMyComputerLogLine);
    LogWrite(m_strNetworkLogLine);
    return true;
}

void CTallowfinApp::CloseLog() {
    m_bLibraryErrorOutput = false;  // no error may be written into a closed file
    if (m_pLogFile) {
        std::fclose(m_pLogFile);
        m_pLogFile = nullptr;
    }
}

void CTallowfinApp::LogWrite(const std::string& line) {
    if (!m_pLogFile || line.empty()) return;
    std::fwrite(line.data(), 1, line.size(), m_pLogFile);
    std::fflush(m_pLogFile);
}

void CTallowfinApp::LogFormat(const char* fmt, ...) {
    if (!m_bCreateLogfile) return;
    va_list args;
    va_start(args, fmt);
    std::string line = FormatV(fmt, args);
    va_end(args);
    LogWrite(line);
}

void CTallowfinApp::AttachLibraryErrorOutput() {
    if (m_bCreateLogfile && m_pLogFile) m_bLibraryErrorOutput = true;
}

std::string CTallowfinApp::FormatLibraryError(int position, const std::string& message) {
    std::string line = position >= 0 ? Format("\nError (%d): ", position) : std::string("\nError: ");
    return line + message + "\n";
}

void CTallowfinApp::WriteLibraryError(int position, const std::string& message) {
    if (m_bLibraryErrorOutput) LogWrite(FormatLibraryError(position, message));
}

}  // namespace tallowfin
