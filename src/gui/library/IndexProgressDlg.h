// The windows of an index run: the modeless progress dialog of preprocessing and the
// full index, the incremental run's dialog (no bar), and the guard that keeps the
// program's other windows disabled while a run pumps events.
#pragma once

#include "core/platform/Progress.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tallowfin::gui {

// Disables every other visible top-level window for its life, so that the events a run
// processes between documents only reach its progress dialog.
class CRunWindowGuard {
public:
    CRunWindowGuard();
    ~CRunWindowGuard();
    CRunWindowGuard(const CRunWindowGuard&) = delete;
    CRunWindowGuard& operator=(const CRunWindowGuard&) = delete;

private:
    QList<QPointer<QWidget>> m_Disabled;
};

// The progress dialog: a bar of 0 to 100, the size of the run, and Cancel (the button,
// Esc or Enter). The first press marks the run cancelled; a second press destroys the
// dialog. "Destroyed" hides it for good; the object itself lives as long as its owner.
class CIndexProgressDlg : public QDialog, public IProgress {
    Q_OBJECT
public:
    enum class Mode { Index, Preprocess };
    CIndexProgressDlg(Mode mode, const QString& libraryName, const QString& sizeText, QWidget* owner = nullptr);

    bool Exists() const override { return !m_bDestroyed; }
    bool Cancelled() const override { return m_nCancelPresses > 0; }
    void SetRange(int lower, int upper) override;
    void SetPos(int pos) override;
    void SetSizeText(const std::string& text) override;
    // The count under the bar: "<n> documents, <x.y> MB" ("1 document"), MB of
    // 1,000,000 bytes with one decimal.
    void SetDone(int documents, int64_t bytes) override;
    void PumpMessages() override;
    void Destroy() override;

    int Pos() const;
    QString SizeText() const;
    QString CountText() const;

protected:
    void reject() override;  // Esc and the close box are Cancel

private:
    void OnCancel();

    QProgressBar* m_pBar = nullptr;
    QLabel* m_pSizeText = nullptr;
    QLabel* m_pCountText = nullptr;
    int m_nCancelPresses = 0;
    bool m_bDestroyed = false;
};

// Dialog 6005, "Incrememtal Indexing": shown while an incremental run lasts. It has no
// bar. The run appends to the index it is updating and cannot be stopped half way, so
// its Cancel button stays disabled until the run ends; the dialog still repaints
// between documents.
class CIncrementalDlg : public QDialog, public IProgress {
    Q_OBJECT
public:
    explicit CIncrementalDlg(QWidget* owner = nullptr);

    bool Exists() const override { return !m_bDestroyed; }
    bool Cancelled() const override { return false; }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    void SetSizeText(const std::string&) override {}
    void PumpMessages() override;
    void Destroy() override;

protected:
    void reject() override {}

private:
    bool m_bDestroyed = false;
};

}  // namespace tallowfin::gui
