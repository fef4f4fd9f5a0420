// The progress line of the index runs.
#include "cli/TerminalProgress.h"

#include <unistd.h>

#include <cstdlib>
#include <ostream>

#include "core/platform/Format.h"

namespace tallowfin::cli {

// Turns the calls of an index run into one status line: the setters store figures, PumpMessages
// counts documents, and Line computes the text from them. SetPos and PumpMessages end in Draw,
// which limits how often the stream is written. Destroy draws the final state and ends the line;
// the destructor calls it too, so the stream must outlive this object.
CTerminalProgress::CTerminalProgress(std::ostream& err, std::string label, bool draw)
    : m_Err(err), m_strLabel(std::move(label)), m_bDraw(draw), m_Start(std::chrono::steady_clock::now()) {}

CTerminalProgress::~CTerminalProgress() {
    Destroy();
}

bool CTerminalProgress::StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

// The unit is compared in lower case and is decimal: "12.5 Mbytes" gives 12500000, and an unknown
// unit counts as bytes.
double CTerminalProgress::SizeTextBytes(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin) return 0;
    std::string unit(end);
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (unit.find("mbytes") != std::string::npos) return value * 1e6;
    if (unit.find("kbytes") != std::string::npos) return value * 1e3;
    return value;
}

void CTerminalProgress::SetRange(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
}

void CTerminalProgress::SetPos(int pos) {
    m_nPos = pos;
    Draw(false);
}

void CTerminalProgress::SetSizeText(const std::string& text) {
    m_dTotalBytes = SizeTextBytes(text);
}

void CTerminalProgress::PumpMessages() {
    ++m_nDocuments;
    Draw(false);
}

void CTerminalProgress::Destroy() {
    if (!m_bExists) return;
    m_bExists = false;
    if (m_bDrawn) {
        // Forced, because m_bExists is already false and the last update may have fallen within
        // the 200 ms pause.
        Draw(true);
        m_Err << '\n';
        m_Err.flush();
    }
}

std::string CTerminalProgress::Line() const {
    int span = m_nUpper - m_nLower;
    double fraction = span > 0 ? static_cast<double>(m_nPos - m_nLower) / span : 0.0;
    if (fraction < 0) fraction = 0;
    if (fraction > 1) fraction = 1;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    std::string line = Format("%s %3d%%", m_strLabel.c_str(), static_cast<int>(fraction * 100));
    // Half of 12 MB done after 2 seconds shows 3.0 MB/s; without a size the figure is left out.
    if (m_dTotalBytes > 0 && seconds > 0)
        line += Format("  %.1f MB/s", fraction * m_dTotalBytes / 1e6 / seconds);
    line += Format("  %lld documents", static_cast<long long>(m_nDocuments));
    return line;
}

void CTerminalProgress::Draw(bool force) {
    if (!m_bDraw || !m_bExists) {
        if (!force || !m_bDraw) return;
    }
    auto now = std::chrono::steady_clock::now();
    if (!force && m_bDrawn && now - m_LastDraw < std::chrono::milliseconds(200)) return;
    m_LastDraw = now;
    m_bDrawn = true;
    // Clear to the end of the line: the new text may be shorter than the old.
    m_Err << '\r' << Line() << "\x1b[K";
    m_Err.flush();
}

}  // namespace tallowfin::cli
