// The main window: the command bar, the menus and the standard toolbar, the status bar
// with the Library and files panes, the command enabling, the two views of its single
// pane, the window placement, and the program's own commands.
#pragma once

#include "core/app/TallowfinApp.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;

namespace tallowfin::gui {

class CCommandBar;
class CMyListView;
class CTallowfinView;
class CSplashWnd;
class CIdleUpdate;

// One flag per command of the command bar and its menu twins; a command is enabled
// exactly when its flag is set. Setup and LIBRARY are on from start-up, the rest off;
// spelling and synonyms follow the office-suite probe.
struct CCommandFlags {
    bool m_bSetup = true, m_bLibrary = true;
    bool m_bSearch = false, m_bRefine = false, m_bIndex = false;
    bool m_bFiles = false, m_bHits = false, m_bDoc = false;
    bool m_bFind = false, m_bNext = false, m_bTop = false, m_bBottom = false;
    bool m_bCopyFiles = false, m_bExportList = false;
    bool m_bSpelling = false, m_bSynonyms = false;
};

// Whether a remembered window rectangle may be used at start: a positive width and
// height, and both its top-left and bottom-right corners on the display (0 to the
// display's width and height).
bool FrameRectUsable(const CRect& rect, int screenWidth, int screenHeight);

// The status pane texts.
// "LIBRARY:  <name>", then "  |  FILE:  <file name without extension>" with a document,
// then "  (<part>)" when the document is shown in part or converted. The name is that of
// the Libraries a search covers (ChoiceName: the current Library, the names chosen
// together, or "All Libraries").
QString LibraryPaneText(const CTallowfinApp& app, const QString& docPath, const QString& part = QString());
QString FilesPaneText(bool hasSearchEngine, int resultCount, int fileItemCount);
// When the current Library was last brought up to date: "UPDATED: " and the local time
// of its last finished run as MM/dd/yyyy hh:mm, "UPDATED: not indexed" without one, empty
// without a current Library.
QString UpdatedPaneText(const CTallowfinApp& app);

// The help context of F1: 0x10000 + the last menu item, or 0x20080 without one.
int HelpContext(int lastMenuItem);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CTallowfinApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CTallowfinApp& App() { return m_App; }
    CCommandFlags m_Flags;
    bool m_bShowLibraryTip = false;

    // Views: the Doc view is shown after start-up; the Files view after FILES and HITS.
    CTallowfinView* DocView() const { return m_pDocView; }
    CMyListView* FilesView() const { return m_pFilesView; }
    QWidget* CurrentView() const;
    // Shows the given view in the pane and returns the one shown before.
    QWidget* ShowView(QWidget* view);

    QAction* Action(int id) const { return m_Actions.value(id); }
    CCommandBar* CommandBar() const { return m_pCommandBar; }
    QLabel* LibraryPane() const { return m_pLibraryPane; }
    QLabel* FilesPane() const { return m_pFilesPane; }
    QLabel* UpdatedPane() const { return m_pUpdatedPane; }

    // Copies the enabling flags to the commands and refreshes the status panes; runs
    // whenever the program is about to wait for events, and after every command, but
    // not while a search or index run works on a worker thread.
    void UpdateCommandStates();

    // The commands.
    void OnLibrary();
    void OnIndex();
    void OnSearch();
    void OnRefine();
    void OnFiles();
    void OnHits();
    void OnDoc();
    void OnFind();
    void OnNext();
    void OnTop();
    void OnBottom();
    // UWM_BLOCK_PREV and UWM_BLOCK_NEXT: the previous or next block of a large file.
    void OnBlockPrev();
    void OnBlockNext();
    void OnSetup();
    void OnShowTips();
    void OnAbout();
    void OnHelp();
    void OnHelpContents();
    void OpenLibrarySelect();
    // The Library Select dialog's Setup and Add Library.
    void OpenLibrarySetup();
    // The word processor's layout message when its document type changes: save (0) or
    // restore (any other value) the bar layout of docType; -1 does nothing. Answers 0.
    int OnBarLayoutMessage(int save, int docType);
    // UWM_SELECT_LIBRARY: reopen the Library Select dialog without the Libraries tip.
    void PostSelectLibrary();

    // Whether the active document is the given file (the single-instance question).
    bool HoldsFile(const QString& comparedPath) const;
    void BringToFront();
    // Opens a file in the Doc view (command line, drop, recent list).
    bool OpenFile(const QString& path);
    // Opens a file in the Doc view with the caret at a position of its text.
    bool OpenFileAt(const QString& path, qint64 position);
    // Dropped files: the first local file is opened, the others are ignored.
    bool OpenDroppedFiles(const QList<QUrl>& urls);
    const QStringList& RecentFiles() const { return m_RecentFiles; }
    // Writes the recent-file list to the settings store (at shutdown).
    void SaveRecentFiles();
    // The current Library is remembered in the settings store at shutdown (section
    // "Current Library", key "Name": the Library's name, empty for none) and chosen again
    // at the next start when a Library of that name is still defined; SEARCH and INDEX
    // then apply to it as after its selection in Library Select. The Libraries chosen to
    // be searched with it are kept beside it (LibraryChoice.h).
    void SaveCurrentLibrary();
    bool RestoreCurrentLibrary();

    // Places the window by the remembered rectangle, or leaves the default place.
    void PlaceFromSettings();
    // The splash window; when it closes the first-run and start-up tips follow.
    CSplashWnd* ShowSplash();
    CSplashWnd* Splash() const;

    // Extension points filled by the parts that own these dialogs and runs.
    std::function<void(CMainFrame&)> m_fnLibrarySelectDialog;   // modal, index mode per the app flag
    std::function<bool(CMainFrame&)> m_fnLibrarySetupSheet;     // true on OK
    std::function<int(CTallowfinApp&)> m_fnCheckIndexFiles;     // of the current Library
    std::function<int(CMainFrame&)> m_fnSearch;                 // 0 when the search did not start
    std::function<bool(int& results, int& fileItems)> m_fnSearchCounts;  // false while no engine exists
    // A Library was selected: when it is not the Library of the last search, that search
    // engine and its result counts and flags go. True when they went.
    std::function<bool(CMainFrame&)> m_fnResetSearch;
    std::function<void(CMainFrame&)> m_fnCloseExternalViewer;
    // Find, Next, Top and Bottom on a document an external viewer holds; false when
    // the Doc view is to handle the command.
    std::function<bool(CMainFrame&, int command)> m_fnExternalNavigation;
    std::function<void(CMainFrame&)> m_fnDocCommand;
    // File > Open; null opens the chosen file in the Doc view.
    std::function<void(CMainFrame&)> m_fnFileOpen;
    // Hides the word processor's format bar and ruler when they are visible.
    std::function<void(CMainFrame&)> m_fnHideFormatBars;
    // The blocks of a large file shown in the Doc view; false when no such file is shown.
    enum class BlockStep { First, Last, Previous, Next };
    std::function<bool(CMainFrame&, BlockStep)> m_fnLargeFileBlock;
    // Replaces the Setup and Start Up dialogs in tests; null shows them.
    std::function<void(CMainFrame&)> m_fnSetupDialog;
    std::function<void(CMainFrame&)> m_fnStartUpDialog;

signals:
    void PrinterChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* MakeAction(int id, const QString& text, const char* objectName, const QKeySequence& key = {});
    void CreateMenus();
    void CreateStandardToolBar();
    void CreateStatusBar();
    void RunSearchCommand(int resultsView);
    // After a dialog over the Files view: it stays with the arrangement the user left
    // (resultsView) while its search is kept; without one the Doc view comes back.
    void KeepResultsInView(int resultsView);
    void RememberPlacement();
    void AddRecentFile(const QString& path);
    void LoadRecentFiles();
    void RebuildRecentMenu();
    void ShowHelpTopic(int context);
    void OnSelectLibraryMessage();
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();

    CTallowfinApp& m_App;
    QHash<int, QAction*> m_Actions;
    CCommandBar* m_pCommandBar = nullptr;
    QToolBar* m_pStandardBar = nullptr;
    QStackedWidget* m_pPane = nullptr;
    CTallowfinView* m_pDocView = nullptr;
    CMyListView* m_pFilesView = nullptr;
    QLabel* m_pLibraryPane = nullptr;
    QLabel* m_pFilesPane = nullptr;
    QLabel* m_pUpdatedPane = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    QStringList m_RecentFiles;
    int m_nLastMenuItem = -1;
    QAction* m_pStatusBarAction = nullptr;
    // The layout of the document types whose layout is not stored, and the layout as
    // built (restored for a type that has none yet).
    CDocLayout m_OtherLayout;
    QByteArray m_AsBuiltLayout;
    QPointer<CSplashWnd> m_pSplash;
    QPointer<QWidget> m_pHelpWindow;
    CIdleUpdate* m_pIdleUpdate = nullptr;
};

}  // namespace tallowfin::gui
