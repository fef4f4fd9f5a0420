// The document viewing dispatch.
#include "gui/results/DocumentDispatch.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "core/app/TallowfinApp.h"
#include "core/platform/Format.h"
#include "core/search/SearchEngine.h"
#include "gui/frame/CommandBar.h"
#include "gui/results/MyListView.h"
#include "gui/results/wordproc/FindCriteriaDlg.h"
#include "gui/results/wordproc/TallowfinDoc.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/viewers/OfficePdfViewer.h"
#include "gui/viewers/OfficeViewer.h"
#include "gui/viewers/PdfViewer.h"
#include "gui/viewers/ShellViewer.h"

namespace tallowfin::gui {
namespace {

const char* const kNotInBody =
    "The search criteria does not exist in the body of the %s \n"
    "document.  Often this means that the search criteria is in one \n"
    "of the document properties fields stored within the document.\n";

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

// The document kind as this program shows it: rich text is read by the built-in word
// processor itself (its reader is the one the index uses), so ".rtf" files are kind 0
// here, shown at the hit with Find, Next, Top and Bottom, not handed to another program.
int ShownDocumentKind(const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0) return kDocBuiltIn;
    return GetDocumentKind(Utf8(path));
}

}  // namespace

CDocumentDispatch::CDocumentDispatch(CMainFrame& frame)
    : QObject(&frame),
      m_Frame(frame),
      m_pOffice(std::make_unique<COfficeBridge>()),
      m_pShell(std::make_unique<CShellLauncher>()) {
    setObjectName(QStringLiteral("documentDispatch"));
    m_fnOpenBuiltIn = [this](const QString& path, qint64 hitPosition, const QStringList& terms) {
        CTallowfinView* view = m_Frame.DocView();
        return hitPosition < 0 ? view->OpenDocument(path) : view->OpenAtHit(path, hitPosition, terms);
    };
    m_fnMakeViewer = [this](int kind) -> std::unique_ptr<IViewer> {
        if (kind == kViewerPdf) return std::make_unique<CPdfViewer>(m_Frame.DocView());
        if (kind < kViewerWord || kind > kViewerWordPerfect) return nullptr;
        if (OfficeCanShowWindows(m_pOffice->m_strOffice)) return std::make_unique<COfficeViewer>(kind, *m_pOffice);
        return m_fnMakeConvertedViewer ? m_fnMakeConvertedViewer() : nullptr;
    };
    m_fnMakeConvertedViewer = [this]() -> std::unique_ptr<IViewer> {
        return std::make_unique<COfficePdfViewer>(m_Frame.DocView(), OfficeProgram());
    };
    // The view may outlive this object while the frame is taken down.
    m_Frame.DocView()->m_fnPdfShown = [self = QPointer<CDocumentDispatch>(this)] {
        if (!self) return false;
        const auto held = self->m_Viewers.find(self->m_nViewerKind);
        IViewer* viewer = held == self->m_Viewers.end() ? nullptr : held->second.get();
        if (auto* converted = dynamic_cast<COfficePdfViewer*>(viewer)) viewer = &converted->Pdf();
        const auto* pdf = dynamic_cast<const CPdfViewer*>(viewer);
        return pdf && pdf->View();
    };
    m_fnTerms = [this] {
        QStringList terms;
        if (const CSearchEngine* engine = m_Frame.FilesView()->SearchEngine())
            for (int i = 0; i < engine->TermCount(); ++i) terms << QString::fromStdString(engine->TermText(i));
        return terms;
    };
    m_fnSelectedResult = [this](QString& path, qint64& hitPosition) {
        path = m_Frame.FilesView()->CurrentPath();
        hitPosition = m_Frame.FilesView()->CurrentHitPosition();
        return !path.isEmpty();
    };
    m_fnHitAfter = [this](const QString& path, qint64 after) -> qint64 {
        CSearchEngine* engine = m_Frame.FilesView()->EngineOfPath(Utf8(path));
        if (!engine || engine->TermCount() == 0 || engine->PrepareHits(Utf8(path)) < 0) return -1;
        int term = -1;
        std::string hit;
        int64_t position = 0;
        qint64 found = -1;
        while (engine->GetNextHitInFile(term, hit, position) == 0)
            if (position > after) {
                found = position;
                break;
            }
        engine->ReleaseDocument();
        return found;
    };
    m_Frame.DocView()->m_fnNextPart = [self = QPointer<CDocumentDispatch>(this)] {
        return self && self->NextHitSegment();
    };
    m_fnChooseFile = [this] { return QFileDialog::getOpenFileName(&m_Frame, QStringLiteral("Open")); };
    m_fnFindDialog = [this](QString& text) {
        // The external viewers search with the text's own find flags, not the boxes' choices.
        const CLibrary* library = m_Frame.App().m_pCurLibrary;
        CFindCriteriaDlg dlg(m_strFindText, library ? &library->m_SearchHistory : nullptr, false, false, &m_Frame);
        if (dlg.exec() != QDialog::Accepted) return false;
        text = dlg.FindText();
        return true;
    };
}

// The viewers go before the office bridge quits, because the office viewers hold a reference to
// it.
CDocumentDispatch::~CDocumentDispatch() {
    for (auto& [kind, viewer] : m_Viewers)
        if (viewer) viewer->Close();
    m_Viewers.clear();
    m_pOffice->Quit();
}

// Returns null when the frame has no dispatch among its direct children.
CDocumentDispatch* DocumentDispatch(CMainFrame& frame) {
    return frame.findChild<CDocumentDispatch*>(QStringLiteral("documentDispatch"), Qt::FindDirectChildrenOnly);
}

// A viewer is made on first use and kept for later documents. If none could be made, the slot
// stays null and the next call tries again, so callers must test the result.
IViewer* CDocumentDispatch::Viewer(int viewerKind) {
    auto& slot = m_Viewers[viewerKind];
    if (!slot && m_fnMakeViewer) slot = m_fnMakeViewer(viewerKind);
    return slot.get();
}

void CDocumentDispatch::Say(const std::string& text) { m_Frame.App().Prompt().Show(text); }

QString CDocumentDispatch::Term0() const {
    const QStringList terms = m_fnTerms ? m_fnTerms() : QStringList();
    return terms.isEmpty() ? QString() : terms.front();
}

// Leaves the file list only; when another view is current, it stays.
void CDocumentDispatch::ShowDocView() {
    if (m_Frame.CurrentView() == m_Frame.FilesView()) m_Frame.ShowView(m_Frame.DocView());
}

// ---- opening ------------------------------------------------------------------------------

void CDocumentDispatch::OpenResultDocument(const QString& requestedPath, qint64 hitPosition) {
    CTallowfinApp& app = m_Frame.App();
    QString path = requestedPath;
    const std::string file = Utf8(requestedPath);
    // Only documents the built-in view reads are cut into segments: a piece of an office
    // or PDF file is no document at all, and its own viewer shows the whole.
    if (IsLargeFile(file) && GetDocumentKind(file) == kDocBuiltIn) {
        m_strLargeFilePath = requestedPath;
        // A file's row carries no hit position: its segment is the one of its first hit.
        if (m_fnHitAfter) {
            const qint64 first = m_fnHitAfter(requestedPath, hitPosition - 1);
            if (first >= 0) hitPosition = first;
        }
        if (!OpenSegment(hitPosition, true)) return;
        path = m_strDocPath;
    } else {
        m_bLargeFile = false;
        m_Segment = CFileSegment();
    }
    m_strDocPath = path;
    m_strDocName = QFileInfo(path).fileName();
    m_nDocKind = ShownDocumentKind(path);

    if (m_nDocKind != kDocOffice && m_nViewerKind != kViewerNone && m_nViewerKind != kViewerShell) {
        CloseViewer(m_nViewerKind);
        m_nViewerKind = kViewerNone;
        RestoreWindow();
    }
    m_Frame.m_Flags.m_bHits = app.m_strCombine != "Y";
    m_Frame.m_Flags.m_bDoc = m_nDocKind == kDocBuiltIn;
    m_strFindText.clear();
    m_Frame.m_Flags.m_bFind = m_Frame.m_Flags.m_bNext = m_Frame.m_Flags.m_bTop = m_Frame.m_Flags.m_bBottom = true;

    if (m_nDocKind == kDocBuiltIn) {
        m_strFindText = QString::fromStdString(FindTextOfTerm(Utf8(Term0())));
        ShowDocView();
        m_nViewerKind = kViewerNone;
        OpenBuiltIn(path, m_bLargeFile ? hitPosition - m_Segment.m_nStart : hitPosition);
        app.m_nResultsView = 0;
    } else {
        const QString term = Term0();
        OpenInExternalViewer(path, term, TermFindFlags(Utf8(term)));
    }
    m_Frame.UpdateCommandStates();
}

void CDocumentDispatch::OpenBuiltIn(const QString& path, qint64 hitPosition) {
    m_Frame.DocView()->m_bOpenedFromResults = true;
    if (m_fnOpenBuiltIn) m_fnOpenBuiltIn(path, hitPosition, m_fnTerms ? m_fnTerms() : QStringList());
    NameShownSegment();
}

void CDocumentDispatch::NameShownSegment() {
    if (!m_bLargeFile) return;
    m_Frame.DocView()->SetShownDocument(
        m_strLargeFilePath, QString::fromStdString(Format("Block %d of %d blocks", m_Segment.m_nBlock, m_Segment.m_nBlocks)));
    m_Frame.UpdateCommandStates();
}

bool CDocumentDispatch::NextHitSegment() {
    CTallowfinView* view = m_Frame.DocView();
    if (!m_bLargeFile || view->DocPath() != m_strDocPath || !m_fnHitAfter) return false;
    // The byte of the segment where the selected occurrence begins: the first byte
    // whose text position reaches the selection's start.
    const int selection = view->textCursor().selectionStart();
    qint64 lo = 0, hi = kSegmentBytes;
    while (lo < hi) {
        const qint64 mid = (lo + hi) / 2;
        if (view->Doc().TextPosition(mid) < selection) lo = mid + 1;
        else hi = mid;
    }
    qint64 after = m_Segment.m_nStart + lo;
    // Hits whose term the view does not find where the engine placed it are passed over.
    for (;;) {
        const qint64 hit = m_fnHitAfter(m_strLargeFilePath, after);
        if (hit < 0 || !OpenSegment(hit, true)) return hit >= 0;
        OpenBuiltIn(m_strDocPath, hit - m_Segment.m_nStart);
        if (view->textCursor().hasSelection()) return true;
        after = hit;
    }
}

// The offset counts in the whole file, and the piece is cut from m_strLargeFilePath, since
// m_strDocPath may already name an earlier segment. The members change only after the new segment
// exists, so a failure keeps the old one usable.
bool CDocumentDispatch::OpenSegment(qint64 offset, bool align) {
    const CFileSegment seg =
        MakeFileSegment(Utf8(m_strLargeFilePath), offset, align, SegmentFolder(m_Frame.App()));
    if (seg.m_strPath.empty()) {
        Say(std::string("Error creating the large file segment on disk.\n") + "Correct the problem and try again.");
        return false;
    }
    m_Segment = seg;
    m_bLargeFile = true;
    m_strDocPath = QString::fromStdString(seg.m_strPath);
    return true;
}

void CDocumentDispatch::OpenInExternalViewer(const QString& path, const QString& term, const CFindFlags& flags) {
    CTallowfinApp& app = m_Frame.App();
    int v = GetViewerKind(Utf8(path));
    if (v != m_nViewerKind) CloseViewer(m_nViewerKind);

    auto officeOpen = [&](int kind, const char* appName, bool notFoundMessage) {
        return OfficeOpen(kind, appName, notFoundMessage, path, term, flags);
    };

    switch (v) {
    case kViewerWord:
        officeOpen(kViewerWord, "Word", true);
        break;
    case kViewerExcel:
        officeOpen(kViewerExcel, "Excel", true);
        break;
    case kViewerPowerPoint:
        officeOpen(kViewerPowerPoint, "PowerPoint", false);
        break;
    case kViewerWordPerfect:
        // The office suite's word processor reads WordPerfect documents itself.
        if (!app.m_bWordAvailable) {
            Say(std::string("Tallowfin has attempted to use WordPerfect or Microsoft Word\n") +
                "to view the selected file. Neither facility is available. Tallowfin\n" +
                "will now use its built-in Word Processor which will display the file\n" +
                "but will not be able to filter the WordPerfect codes.");
            OpenInBuiltInViewer();
            v = kViewerShell;
        } else if (!officeOpen(kViewerWordPerfect, "Word Perfect", false)) {
            v = kViewerShell;
        }
        break;
    case kViewerPdf: {
        m_Frame.ShowView(m_Frame.DocView());
        IViewer* viewer = Viewer(kViewerPdf);
        const OpenResult r = viewer ? viewer->OpenAndFind(path, term, flags) : OpenResult::NotStarted;
        if (r == OpenResult::NotStarted) Say("Failed to create object :<");
        else if (r == OpenResult::NotOpened) Say("For some reason Adobe Acrobat failed to open the PDF file:\n" + Utf8(path));
        else m_Frame.DocView()->SetShownDocument(path);  // the title and the status bar name it
        break;
    }
    default:
        ShellOpen(path);
        break;
    }
    m_nViewerKind = v;
}

bool CDocumentDispatch::OfficeOpen(int kind, const char* appName, bool notFoundMessage, const QString& path,
                                   const QString& term, const CFindFlags& flags) {
    // The office window goes to the bottom half of the screen, below the main window.
    const QScreen* screen = m_Frame.screen() ? m_Frame.screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect();
    m_pOffice->m_rcWindow = QRect(avail.left(), avail.top() + avail.height() / 2, avail.width(), avail.height() / 2);
    IViewer* viewer = Viewer(kind);
    QWidget* before = m_Frame.CurrentView();
    // A converted document is shown in the document view's window.
    if (dynamic_cast<COfficePdfViewer*>(viewer)) m_Frame.ShowView(m_Frame.DocView());
    OpenResult r = viewer ? viewer->OpenAndFind(path, term, flags) : OpenResult::NotStarted;
    if (!dynamic_cast<COfficePdfViewer*>(viewer) && (r == OpenResult::NotStarted || r == OpenResult::NotOpened) &&
        m_fnMakeConvertedViewer) {
        // The suite's window failed: this kind is shown converted from now on.
        if (viewer) viewer->Close();
        m_Viewers[kind] = m_fnMakeConvertedViewer();
        viewer = m_Viewers[kind].get();
        m_Frame.ShowView(m_Frame.DocView());
        r = viewer ? viewer->OpenAndFind(path, term, flags) : OpenResult::NotStarted;
    }
    if (auto* converted = dynamic_cast<COfficePdfViewer*>(viewer)) {
        if (r == OpenResult::NotOpened || r == OpenResult::NotStarted) {
            m_Frame.ShowView(before);
            Say("Tallowfin could not show the document:\n" + Utf8(path) +
                "\n\nThe office suite could not convert it to PDF: " + Utf8(converted->Error()) + ".");
            return false;
        }
        if (r == OpenResult::NotFound && notFoundMessage) Say(Format(kNotInBody, appName));
        m_Frame.DocView()->SetShownDocument(path, QStringLiteral("PDF converted by the office suite"));
        return true;
    }
    if (r == OpenResult::NotStarted) {
        Say(Format("Attempt to start %s application failed!", appName));
        return false;
    }
    if (r == OpenResult::NotOpened) {
        Say("Tallowfin could not open the file:\n" + Utf8(path));
        return false;
    }
    if (r == OpenResult::NotFound && notFoundMessage) Say(Format(kNotInBody, appName));
    ArrangeWindows();
    return true;
}

// Hands the file to the desktop's own program for it. If that fails, the user may have it shown in
// the built-in view; any answer but Yes leaves the current view alone.
void CDocumentDispatch::ShellOpen(const QString& path) {
    CTallowfinApp& app = m_Frame.App();
    CloseViewer(m_nViewerKind);
    RestoreWindow();
    // A program started this way takes no find or move commands from here. OpenResultDocument
    // switches these flags on earlier and updates the command states after this returns, so the
    // values set here are the ones that count.
    m_Frame.m_Flags.m_bFind = m_Frame.m_Flags.m_bNext = m_Frame.m_Flags.m_bTop = m_Frame.m_Flags.m_bBottom = false;
    if (m_pShell->Open(path)) return;
    const int answer = app.Prompt().Ask(Format("There is no viewer associated with the file:\n\n%s", Utf8(path).c_str()) +
                                            "\n\nDo you want to view the file in the built-in Word Processor?",
                                        Buttons::YesNo);
    if (answer != IDYES) return;
    ShowDocView();
    OpenBuiltIn(path, 0);
    app.m_nResultsView = 0;
}

// Opens the current document from its start, with no stored hit position. Clearing the large file
// flag makes LargeFileBlock decline block steps for it.
void CDocumentDispatch::OpenInBuiltInViewer() {
    m_Frame.ShowView(m_Frame.DocView());
    m_strFindText = QString::fromStdString(FindTextOfTerm(Utf8(Term0())));
    m_Frame.DocView()->m_strHitPosition.clear();
    OpenBuiltIn(m_strDocPath, 0);
    m_bLargeFile = false;
    m_Frame.App().m_nResultsView = 0;
}

void CDocumentDispatch::FileOpenCommand() {
    // A value other than 0 means the document is not in the built-in view; the methods that open
    // it there set 0.
    if (m_Frame.App().m_nResultsView != 0) {
        Say(std::string("Exit this view to open a file with\n") + "the Tallowfin Word Processor.");
        return;
    }
    const QString path = m_fnChooseFile ? m_fnChooseFile() : QString();
    if (!path.isEmpty()) OpenResultDocument(path, 0);
}

void CDocumentDispatch::DocCommand() {
    QString path;
    qint64 hit = 0;
    // Opens a result only from the file list with a file selected; in other cases the command just
    // brings up the document view.
    if (m_Frame.CurrentView() == m_Frame.FilesView() && m_fnSelectedResult && m_fnSelectedResult(path, hit)) {
        OpenResultDocument(path, hit);
        return;
    }
    m_Frame.ShowView(m_Frame.DocView());
}

// ---- viewers and windows ------------------------------------------------------------------

void CDocumentDispatch::CloseViewer(int viewerKind) {
    auto it = m_Viewers.find(viewerKind);
    if (it != m_Viewers.end() && it->second) it->second->Close();
    // The document view's own document is the one in sight again.
    const bool coveredView = viewerKind == kViewerPdf || (it != m_Viewers.end() && dynamic_cast<COfficePdfViewer*>(it->second.get()));
    if (coveredView && m_Frame.DocView()->ShownPath() != m_Frame.DocView()->DocPath())
        m_Frame.DocView()->SetShownDocument(QString());
}

// The kind is reset after CloseViewer has used it.
void CDocumentDispatch::CloseExternalViewer() {
    CloseViewer(m_nViewerKind);
    RestoreWindow();
    m_nViewerKind = kViewerNone;
    m_bLargeFile = false;
}

void CDocumentDispatch::ArrangeWindows() {
    // A second document opened in this layout must not save the geometry again, or the halved
    // window would replace the user's own and RestoreWindow could not bring it back.
    if (m_bViewerLayout) return;
    m_rcSaved = m_Frame.geometry();
    const QScreen* screen = m_Frame.screen() ? m_Frame.screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Under Wayland the compositor places windows: the move is ignored, the size is kept.
    m_Frame.move(avail.left(), avail.top());
    // With 1920 by 1080 available, the main window becomes 1914 by 540 and the office window takes
    // the lower 540.
    m_Frame.resize(avail.width() - 6, avail.height() / 2);
    m_bViewerLayout = true;
}

void CDocumentDispatch::RestoreWindow() {
    if (!m_bViewerLayout) return;
    QRect r = m_rcSaved;
    // Moving the edge keeps the size: a saved left of -8 becomes 0 with the width unchanged.
    if (r.left() < 0) r.moveLeft(0);
    if (r.top() < 0) r.moveTop(0);
    m_Frame.setGeometry(r);
    m_bViewerLayout = false;
}

// ---- navigation ---------------------------------------------------------------------------

bool CDocumentDispatch::Navigate(int command) {
    // True means the command is finished here, even if nothing was done; false leaves it to the
    // caller.
    const CTallowfinApp& app = m_Frame.App();
    // A PDF is shown by this program itself, with or without an office suite.
    const bool external = (app.m_bWordAvailable && app.m_nResultsView != 0) || m_nViewerKind == kViewerPdf;
    if (!external) return false;
    const int v = GetViewerKind(Utf8(m_strDocPath));
    // A viewer is used only if it is the one now open and matches the document. Otherwise Viewer
    // could create one that holds no document; with null, Next, Top and Bottom do nothing but
    // still count as handled.
    IViewer* viewer = v == kViewerShell || v != m_nViewerKind ? nullptr : Viewer(v);
    switch (command) {
    case ID_FIND: {
        QString text;
        // Cancelling the dialog also counts as handled, so the caller does not start a find of its
        // own.
        if (!m_fnFindDialog || !m_fnFindDialog(text)) return true;
        m_strFindText = text;
        if (text.isEmpty()) {
            Say("No find criteria specified!");
            return true;
        }
        // The same document is opened again with the new text; as its kind has not changed, the
        // open viewer is kept.
        OpenInExternalViewer(m_strDocPath, text, TermFindFlags(Utf8(text)));
        return true;
    }
    case ID_NEXT: {
        const QString term0 = Term0();
        if (!term0.isEmpty()) m_strFindText = term0;
        if (!viewer) return true;
        const bool found = viewer->FindNext(m_strFindText, TermFindFlags(Utf8(m_strFindText)));
        // WordPerfect answers for itself; the PDF viewer stands in for a program that does.
        if (!found && v != kViewerWordPerfect) Say("No further occurrences of the Find criteria in document.");
        return true;
    }
    case ID_TOP:
        if (viewer) viewer->Top();
        return true;
    case ID_BOTTOM:
        if (viewer) viewer->Bottom();
        return true;
    default:
        return false;
    }
}

bool CDocumentDispatch::LargeFileBlock(CMainFrame::BlockStep step) {
    if (!m_bLargeFile) return false;
    qint64 offset = -1;
    switch (step) {
    case CMainFrame::BlockStep::First:
        offset = FirstBlockOffset();
        break;
    case CMainFrame::BlockStep::Last:
        offset = LastBlockOffset(m_Segment.m_nFileSize);
        break;
    case CMainFrame::BlockStep::Previous:
        offset = PreviousBlockOffset(m_Segment);
        break;
    case CMainFrame::BlockStep::Next:
        offset = NextBlockOffset(m_Segment);
        break;
    }
    if (offset < 0 || !OpenSegment(offset, false)) return true;
    m_Frame.DocView()->m_bOpenedFromResults = false;
    ShowDocView();
    if (m_fnOpenBuiltIn) m_fnOpenBuiltIn(m_strDocPath, -1, QStringList());
    NameShownSegment();
    return true;
}

}  // namespace tallowfin::gui
