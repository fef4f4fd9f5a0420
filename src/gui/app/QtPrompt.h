// The desktop forms of the core's message and progress interfaces: message boxes
// owned by the active window, and the indexing progress dialog.
#pragma once

#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

namespace tallowfin::gui {

// A QMessageBox with the caption given (always "Tallowfin" unless a start-up check
// says otherwise), the buttons asked for, owned by the active window.
class CQtPrompt : public IPrompt {
public:
    int Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) override;
};

// A modal progress dialog with a Cancel button. Pumping processes pending events so
// the window is repainted and Cancel is seen between documents.
class CQtProgress : public IProgress {
public:
    explicit CQtProgress(const QString& title, QWidget* owner = nullptr);
    ~CQtProgress() override;
    bool Exists() const override;
    bool Cancelled() const override;
    void SetRange(int lower, int upper) override;
    void SetPos(int pos) override;
    void SetSizeText(const std::string& text) override;
    void PumpMessages() override;
    void Destroy() override;

private:
    QPointer<QProgressDialog> m_pDialog;
};

}  // namespace tallowfin::gui
