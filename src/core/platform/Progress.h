// The indexing progress dialog without a window system. The indexer asks whether
// it still exists and whether it was cancelled; the front end draws it.
#pragma once

#include <cstdint>
#include <string>

namespace tallowfin {

class IProgress {
public:
    virtual ~IProgress() = default;
    virtual bool Exists() const = 0;
    virtual bool Cancelled() const = 0;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void SetSizeText(const std::string& text) = 0;
    // The documents the run has indexed so far and their bytes (after each document).
    virtual void SetDone(int documents, int64_t bytes) { (void)documents, (void)bytes; }
    // Lets the front end process pending events (repaint, Cancel, Esc, Enter).
    virtual void PumpMessages() = 0;
    virtual void Destroy() = 0;
};

// A progress that is never shown and never cancelled; records what it was told.
class CSilentProgress : public IProgress {
public:
    bool Exists() const override { return m_exists; }
    bool Cancelled() const override { return false; }
    void SetRange(int lower, int upper) override { m_lower = lower; m_upper = upper; }
    void SetPos(int pos) override { m_pos = pos; }
    void SetSizeText(const std::string& text) override { m_sizeText = text; }
    void SetDone(int documents, int64_t bytes) override { m_documents = documents, m_bytes = bytes; }
    void PumpMessages() override {}
    void Destroy() override { m_exists = false; }

    int Pos() const { return m_pos; }
    const std::string& SizeText() const { return m_sizeText; }
    int Documents() const { return m_documents; }
    int64_t Bytes() const { return m_bytes; }

private:
    bool m_exists = true;
    int m_lower = 0, m_upper = 100, m_pos = 0, m_documents = 0;
    int64_t m_bytes = 0;
    std::string m_sizeText;
};

}  // namespace tallowfin
