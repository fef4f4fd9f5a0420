// The document viewing dispatch: where a retrieved document (or one chosen with File >
// Open) is shown, by its kind: the built-in word processor, the office suite, the PDF
// viewer inside the document view's window, or the desktop's default application; large
// files a segment at a time; the main window's arrangement beside an office window; and
// Find, Next, Top and Bottom on a document an external viewer holds.
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "core/results/DocumentKind.h"
#include "core/results/FileSegment.h"
#include "gui/frame/MainFrame.h"
#include "gui/viewers/Viewer.h"

namespace tallowfin::gui {

class COfficeBridge;
class CShellLauncher;

class CDocumentDispatch : public QObject {
    Q_OBJECT
public:
    explicit CDocumentDispatch(CMainFrame& frame);
    // Closes every viewer; the office process this program started ends with it.
    ~CDocumentDispatch() override;

    // The Files view's Doc and double-click, and File > Open (position 0).
    void OpenResultDocument(const QString& path, qint64 hitPosition);
    void OpenInExternalViewer(const QString& path, const QString& term, const CFindFlags& flags);
    // The built-in fallback: shows m_strDocPath in the document view.
    void OpenInBuiltInViewer();
    // Find, Next, Top and Bottom (command ids of the command bar) on the document an
    // external viewer holds; false when the built-in view is to handle the command.
    bool Navigate(int command);
    // Closes the document an external viewer holds and returns the main window to its
    // normal place.
    void CloseExternalViewer();
    // The large-file block commands; false when no segment is shown.
    bool LargeFileBlock(CMainFrame::BlockStep step);
    // The Doc command: opens the Files view's selected document at its hit, or shows
    // the document view when no result is selected.
    void DocCommand();
    // File > Open: refused while a results view is current; otherwise the chosen file
    // opens as a result at position 0.
    void FileOpenCommand();

    // ---- state ------------------------------------------------------------------------
    QString m_strDocPath, m_strDocName, m_strFindText;
    int m_nDocKind = kDocBuiltIn;
    int m_nViewerKind = kViewerNone;
    bool m_bViewerLayout = false;
    bool m_bLargeFile = false;
    QString m_strLargeFilePath;
    CFileSegment m_Segment;

    // ---- what the other modules provide -----------------------------------------------
    // The terms of the current search, term 0 first; empty without a search.
    std::function<QStringList()> m_fnTerms;
    // Opens a path in the built-in view at a hit (position in the document shown: for a
    // segment, from the segment's start) with the search terms; -1 opens it plainly.
    std::function<bool(const QString& path, qint64 hitPosition, const QStringList& terms)> m_fnOpenBuiltIn;
    // The viewer of a kind (1 to 5); tests put their own in place. Office kinds get the
    // office suite's own window where it can show one, else the converted PDF viewer.
    std::function<std::unique_ptr<IViewer>(int viewerKind)> m_fnMakeViewer;
    // The converted PDF viewer that takes over an office kind whose window failed to
    // open the document; null shows the failure instead.
    std::function<std::unique_ptr<IViewer>()> m_fnMakeConvertedViewer;
    // The Find dialog: the text to find (empty when none), false on Cancel.
    std::function<bool(QString& text)> m_fnFindDialog;
    // The open-file dialog: the chosen path, empty on Cancel.
    std::function<QString()> m_fnChooseFile;
    // The selected result of the Files view: its path and hit position; false without one.
    std::function<bool(QString& path, qint64& hitPosition)> m_fnSelectedResult;
    // The position of the first hit of the current search in the file at path (as the
    // hits arrangement lists them) that lies after the position given; -1 when there is
    // none or no search.
    std::function<qint64(const QString& path, qint64 after)> m_fnHitAfter;

    IViewer* Viewer(int viewerKind);
    CShellLauncher& Shell() { return *m_pShell; }
    COfficeBridge& Office() { return *m_pOffice; }
    // The rectangle the main window returns to after an office window beside it.
    QRect SavedRect() const { return m_rcSaved; }

private:
    void CloseViewer(int viewerKind);
    void RestoreWindow();
    void ArrangeWindows();
    void OpenBuiltIn(const QString& path, qint64 hitPosition);
    bool OpenSegment(qint64 offset, bool align);
    // Names the large file and the block shown in the title; nothing without a segment.
    void NameShownSegment();
    // Next beyond the last occurrence of a segment: the segment of the next hit.
    bool NextHitSegment();
    void ShowDocView();
    QString Term0() const;
    void Say(const std::string& text);
    void ShellOpen(const QString& path);
    // Opens an office document with the viewer of its kind; false after a message.
    bool OfficeOpen(int kind, const char* appName, bool notFoundMessage, const QString& path, const QString& term,
                    const CFindFlags& flags);

    CMainFrame& m_Frame;
    std::unique_ptr<COfficeBridge> m_pOffice;  // before the viewers, which use it
    std::map<int, std::unique_ptr<IViewer>> m_Viewers;
    std::unique_ptr<CShellLauncher> m_pShell;
    QRect m_rcSaved;
};

// The dispatch of a frame, created by InstallViewerHooks; null before.
CDocumentDispatch* DocumentDispatch(CMainFrame& frame);

}  // namespace tallowfin::gui
