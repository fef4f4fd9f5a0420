// How each start-up step of the original platform is done on a Linux desktop:
//
//  operating-system check        CurrentOperatingSystem(); refused systems end with the message
//  command line                  ParseCommandLine: file, "/p", "/pt", "-t"/"/t"; OLE switches ignored
//  single-instance hand-over     per-user local sockets "TallowfinClass.<pid>" (SingleInstance.h)
//                                answering "TallowfinOpenMessage" within 500 ms
//  settings (registry)           CSettingsStore in $XDG_CONFIG_HOME/Hollowmere/Tallowfin.conf
//  start-up folder               $XDG_DATA_HOME/Tallowfin, created when first used
//  Word probe                    an office suite on PATH (soffice/libreoffice), TALLOWFIN_OFFICE overrides
//  COM, OLE, clipboard formats,  none: Qt's clipboard and widgets stand in; embedding is absent
//  RichEdit, pen libraries
//  help file "TALLOWFIN.HLP"     the program's own help page (CHelpWindow)
//  default printer               QPrinterInfo's default printer; a print-to request names its own
//  recent-file list (4)          the settings store's "Recent File List", File1..File4
//  show command / maximised      the saved "Maximized" option
//  shell registration thread     a freedesktop desktop entry and MIME definitions, written only
//                                where none exists, on an idle-priority thread
//  dropped files                 Qt drag and drop on the main window
//  shell folder names            the program's own names "Computer" and "Network"
//  idle processing               the command refresh when the event loop is about to wait,
//                                not started by mouse moves (IdleUpdate.h)
//  toolbar layouts               QMainWindow::saveState bytes per document type (Layout2),
//                                the status bar's visibility (LayoutAux2)
#include "gui/app/DesktopStartUp.h"

#include "core/app/TallowfinApp.h"
#include "gui/app/DocTypeRegistration.h"
#include "gui/app/FrameHooks.h"
#include "gui/app/SingleInstance.h"
#include "gui/frame/MainFrame.h"
#include "gui/library/LibraryWatch.h"
#include "gui/results/wordproc/TallowfinView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace tallowfin::gui {

int CDeferredPrompt::Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) {
    if (m_bHolding && buttons == Buttons::Ok) {
        m_Held.push_back({text, caption, icon});
        return IDOK;
    }
    return m_Target.Ask(text, buttons, icon, caption);
}

void CDeferredPrompt::Release() {
    m_bHolding = false;
    std::vector<Held> held;
    held.swap(m_Held);
    for (const Held& h : held) m_Target.Ask(h.text, Buttons::Ok, h.icon, h.caption);
}

CDesktopStartUp::CDesktopStartUp() = default;

CDesktopStartUp::~CDesktopStartUp() {
    if (m_pRegistration) m_pRegistration->wait(2000);
    delete m_pFrame;
    m_pServer.reset();
    m_pApp.reset();
}

bool CDesktopStartUp::InitInstance(const QStringList& args) {
    // Steps 1-2: the operating system.
    const std::string os = CurrentOperatingSystem();
    if (!OperatingSystemSupported(os)) {
        m_Prompt.Ask(os == "WIN32s" ? "Tallowfin does not operate on WIN32s.\n"
                                    : "Tallowfin does not operate on the current Operating System.\n",
                     Buttons::Ok, Icon::Error, "Tallowfin Critical Error.");
        m_nExitCode = 1;
        return false;
    }
    // Steps 3-5: the command line (the splash is always on: there is no embedding).
    m_CommandLine = ParseCommandLine(args);

    // Step 6: hand a file to a running instance that holds it open, and a start without
    // a file to any running instance.
    if (OfferFileToRunningInstances(m_CommandLine.NamesFile() ? m_CommandLine.m_strFileName : QString())) {
        m_nExitCode = 0;
        return false;
    }

    // Steps 7-11 and the window-free checks (29, 30, 33): the application object. Its
    // messages wait until the main window is shown.
    m_pApp = std::make_unique<CTallowfinApp>(m_Deferred);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_pApp->m_nScreenWidth = screen->geometry().width();
        m_pApp->m_nScreenHeight = screen->geometry().height();
    }
    if (!m_pApp->StartUp()) {
        m_Deferred.Release();
        m_nExitCode = 1;
        return false;
    }

    // Step 15: the printer.
    if (m_CommandLine.m_nShellCommand == CCommandLine::ShellCommand::PrintTo)
        m_strPrinterName = m_CommandLine.m_strPrinterName;
    else
        m_strPrinterName = QPrinterInfo::defaultPrinterName();

    // Steps 23-26, 28: the main window, its two views, the first document, drops, and
    // the initial command state (CMainFrame's construction).
    m_pFrame = new CMainFrame(*m_pApp);
    InstallFrameHooks(*m_pFrame);
    m_pFrame->DocView()->m_bForcePlainText = m_CommandLine.m_bPlainText;
    m_pFrame->DocView()->NewDocument();
    m_pFrame->RestoreCurrentLibrary();
    m_pFrame->PlaceFromSettings();
    // Step 13: maximised when it was.
    if (m_pApp->m_bMaximized) m_pFrame->showMaximized();
    else m_pFrame->show();
    m_pFrame->ShowSplash();

    // The single-instance listener, now that there is a document to ask about.
    CMainFrame* frame = m_pFrame;
    m_pServer = std::make_unique<CInstanceServer>([frame](const QString& path) { return frame->HoldsFile(path); },
                                                  [frame] { frame->BringToFront(); });
    m_pServer->Listen();

    // The Libraries set to be watched are kept up to date while the program runs; the
    // status bar shows each run's end.
    m_pWatch = std::make_unique<CLibraryWatch>();
    QObject::connect(m_pWatch.get(), &CLibraryWatch::Reported, frame, [frame] { frame->UpdateCommandStates(); });
    m_pWatch->Start(CLibraryWatch::FindProgram());

    m_pApp->SetPrompt(m_Prompt);
    m_Deferred.Release();

    // Step 24: the shell command.
    if (m_CommandLine.NamesFile()) {
        if (!m_pFrame->OpenFile(m_CommandLine.m_strFileName)) {
            m_nExitCode = 1;
            return false;
        }
        if (m_CommandLine.m_nShellCommand == CCommandLine::ShellCommand::Print ||
            m_CommandLine.m_nShellCommand == CCommandLine::ShellCommand::PrintTo) {
            QPrinter printer;
            if (!m_strPrinterName.isEmpty()) printer.setPrinterName(m_strPrinterName);
            m_pFrame->DocView()->print(&printer);
            m_nExitCode = 0;
            return false;  // a print request ends the program when the document is printed
        }
    }

    // Step 27: the document types, on an idle-priority worker thread.
    CDocTypeRegistration registration;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    registration.m_strDataHome = !dataHome.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(dataHome))
                                     ? QFile::decodeName(dataHome)
                                     : QDir::homePath() + QStringLiteral("/.local/share");
    registration.m_strExecutable = QCoreApplication::applicationFilePath();
    m_pRegistration = StartDocTypeRegistration(registration);

    // Our own switch: a picture of the main window for the documentation.
    if (!m_CommandLine.m_strScreenshot.isEmpty()) {
        const QString file = m_CommandLine.m_strScreenshot;
        QTimer::singleShot(3000, m_pFrame, [frame, file] {
            frame->grab().save(file);
            QCoreApplication::quit();
        });
    }
    return true;
}

void CDesktopStartUp::ExitInstance() {
    if (!m_pApp) return;
    m_pApp->ExitInstance();
    // Then the recent-file list, as the platform saves it last (only after a start
    // that loaded the settings, as the main window exists only then).
    if (m_pFrame && m_pApp->SettingsLoaded()) {
        m_pFrame->SaveRecentFiles();
        m_pFrame->SaveCurrentLibrary();
    }
}

}  // namespace tallowfin::gui
