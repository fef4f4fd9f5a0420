// The desktop program's start-up and shutdown, step by step.
#pragma once

#include "core/platform/Prompt.h"
#include "gui/app/CommandLine.h"
#include "gui/app/QtPrompt.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QThread;

namespace tallowfin {
class CTallowfinApp;
}

namespace tallowfin::gui {

class CMainFrame;
class CInstanceServer;

// Holds back the OK-only messages of the window-free start-up until the main window is
// up, so they are owned by it; questions go through at once.
class CDeferredPrompt : public IPrompt {
public:
    explicit CDeferredPrompt(IPrompt& target) : m_Target(target) {}
    int Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) override;
    // Shows what was held back, in order, and stops holding back.
    void Release();

private:
    struct Held {
        std::string text, caption;
        Icon icon;
    };
    IPrompt& m_Target;
    std::vector<Held> m_Held;
    bool m_bHolding = true;
};

class CLibraryWatch;

class CDesktopStartUp {
public:
    CDesktopStartUp();
    ~CDesktopStartUp();

    // The whole start-up; false when the program must end (the exit code is then in ExitCode()).
    bool InitInstance(const QStringList& args);
    // Saves what the program keeps between runs (only when the settings were loaded).
    void ExitInstance();
    int ExitCode() const { return m_nExitCode; }

    CTallowfinApp& App() { return *m_pApp; }
    CMainFrame* Frame() const { return m_pFrame; }
    const CCommandLine& CommandLine() const { return m_CommandLine; }
    const QString& PrinterName() const { return m_strPrinterName; }

private:
    CQtPrompt m_Prompt;
    CDeferredPrompt m_Deferred{m_Prompt};
    std::unique_ptr<CTallowfinApp> m_pApp;
    CMainFrame* m_pFrame = nullptr;
    std::unique_ptr<CInstanceServer> m_pServer;
    CCommandLine m_CommandLine;
    QString m_strPrinterName;
    QPointer<QThread> m_pRegistration;
    std::unique_ptr<CLibraryWatch> m_pWatch;
    int m_nExitCode = 0;
};

}  // namespace tallowfin::gui
