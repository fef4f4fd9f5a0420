// The indexing progress of tallowfin-cli: one line on stderr, redrawn in place, with
// the percentage, the throughput and the number of documents done. Drawn only when
// stderr is a terminal; in a pipe or a log nothing is written.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/platform/Progress.h"

namespace tallowfin::cli {

class CTerminalProgress : public IProgress {
public:
    // label begins the line ("Indexing Letters"); draw decides whether anything is shown.
    CTerminalProgress(std::ostream& err, std::string label, bool draw);
    ~CTerminalProgress() override;

    bool Exists() const override { return m_bExists; }
    bool Cancelled() const override { return false; }
    void SetRange(int lower, int upper) override;
    void SetPos(int pos) override;
    // The run's size text ("12 MBytes", "12.5 Mbytes", "3000 Bytes") gives the bytes
    // the percentage stands for.
    void SetSizeText(const std::string& text) override;
    // Called once after every document of a full run.
    void PumpMessages() override;
    void Destroy() override;

    // The line as it would be drawn now.
    std::string Line() const;
    // Bytes of a size text; 0 when it holds no number.
    static double SizeTextBytes(const std::string& text);
    // True when stderr is a terminal.
    static bool StderrIsTerminal();

private:
    void Draw(bool force);

    std::ostream& m_Err;
    std::string m_strLabel;
    bool m_bDraw;
    bool m_bExists = true;
    bool m_bDrawn = false;
    int m_nLower = 0, m_nUpper = 100, m_nPos = 0;
    double m_dTotalBytes = 0;
    int64_t m_nDocuments = 0;
    std::chrono::steady_clock::time_point m_Start, m_LastDraw;
};

}  // namespace tallowfin::cli
