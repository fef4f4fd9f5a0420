/*
 * Builds and runs the main window: a stack of two views (the document and the Files list), two
 * toolbars, the menus, a status bar and the handlers behind them. The actions made by MakeAction
 * are kept by id in m_Actions and shared by menus, bars and keys, so the constructor makes them
 * before the bars and menus that look them up. Handlers change m_Flags, the application state and
 * the view shown; UpdateCommandStates turns these into enabled commands and status-bar texts, both
 * on request and at idle time. Dialogs and other outer work go through optional m_fn callbacks;
 * where one is not set, the handler uses a built-in fallback or skips the step. The Library
 * commands meet in OpenLibrarySelect, and files are opened through OpenFile and OpenFileAt.
 */
#include "gui/frame/MainFrame.h"

#include "core/index/LibraryUpdate.h"
#include "core/platform/Format.h"
#include "gui/app/SetupDlg.h"
#include "gui/app/WorkerRun.h"
#include "gui/app/StartUpDlg.h"
#include "gui/frame/BarLayout.h"
#include "gui/frame/CommandBar.h"
#include "gui/frame/CommandPictures.h"
#include "gui/frame/HelpWindow.h"
#include "gui/frame/IdleUpdate.h"
#include "gui/frame/ShowTip.h"
#include "gui/frame/SplashWnd.h"
#include "gui/library/LibraryChoice.h"
#include "gui/results/MyListView.h"
#include "gui/results/wordproc/TallowfinView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>
#include <tuple>

namespace tallowfin::gui {
namespace {

// Identifiers of the platform's standard commands, as the help contexts number them.
enum StandardId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    // First of a run of ids: RebuildRecentMenu adds the list position, so four recent files take
    // 57616 to 57619. Keep that range free of other commands when kRecentFileCount grows.
    ID_FILE_MRU_FILE1 = 57616,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 57642,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DATE_TIME = 57700,
    // The three view ids are set as data on the toggle actions in CreateMenus, where the F1 help
    // reads them. Those actions are not entered in m_Actions.
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_COMMAND_BAR = 184,
};

// Bounds both the list in memory and the settings keys, which run from File1 to File4.
constexpr int kRecentFileCount = 4;
const char* const kRecentSection = "Recent File List";

// Turns Qt's rectangle into one whose right and bottom lie just past the last pixel.
// QRect::right() is left + width - 1, so the edges are computed from the size: left 100 and width
// 800 give right 900, not 899.
CRect ToCRect(const QRect& r) {
    return CRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

// A saved rectangle counts only if it has a positive size and both its corners lie on the screen,
// borders included. On 1920 x 1080 the rectangle (0, 0, 1920, 1080) passes, while one with left -8
// fails even though most of it would be visible. A screen size of 0 x 0 rejects every rectangle
// that has a size.
bool FrameRectUsable(const CRect& rect, int screenWidth, int screenHeight) {
    auto inside = [&](int x, int y) { return x >= 0 && x <= screenWidth && y >= 0 && y <= screenHeight; };
    return rect.Width() > 0 && rect.Height() > 0 && inside(rect.left, rect.top) && inside(rect.right, rect.bottom);
}

QString LibraryPaneText(const CTallowfinApp& app, const QString& docPath, const QString& part) {
    const std::string name = ChoiceName(app);
    if (name.empty()) return QString();
    QString text = QStringLiteral("LIBRARY:  ") + QString::fromStdString(name);
    if (!docPath.isEmpty()) text += QStringLiteral("  |  FILE:  ") + QFileInfo(docPath).completeBaseName();
    if (!docPath.isEmpty() && !part.isEmpty()) text += QStringLiteral("  (") + part + QLatin1Char(')');
    return text;
}

// Without a search engine the counts mean nothing, so the bare label is shown; with one, 12
// results among 340 files read "FILES: 12 of 340".
QString FilesPaneText(bool hasSearchEngine, int resultCount, int fileItemCount) {
    if (!hasSearchEngine) return QStringLiteral("FILES:");
    return QString::fromStdString(Format("FILES: %d of %d", resultCount, fileItemCount));
}

QString UpdatedPaneText(const CTallowfinApp& app) {
    const CLibrary* lib = app.m_pCurLibrary;
    if (!lib || lib->m_strName.empty()) return QString();
    // A time of 0 stands for a Library that was never brought up to date, and must be caught
    // before the conversion below, which would turn it into a date centuries back.
    const FileTime when = LastBroughtUpToDate(app, *lib);
    if (when == 0) return QStringLiteral("UPDATED: not indexed");
    // A FileTime counts 100-nanosecond ticks, so 10000 of them make a millisecond; the epoch
    // offset is then taken off to count from 1970. A value 15,000,000 ticks past that epoch gives
    // 1500 ms. Both terms are made signed first, so that an earlier time becomes negative instead
    // of wrapping round. The text is in local time.
    const qint64 ms = static_cast<qint64>(when / 10000) - static_cast<qint64>(kFileTimeEpochOffsetSeconds) * 1000;
    return QStringLiteral("UPDATED: ") +
           QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("MM/dd/yyyy hh:mm"));
}

// Any id from 0 up counts as a menu item, and -1 means none. For ID_LIBRARY, 32816 or 0x8030, the
// context is 0x18030; without an item it is the main window's 0x20080.
int HelpContext(int lastMenuItem) { return lastMenuItem >= 0 ? 0x10000 + lastMenuItem : 0x20080; }

// The order of the steps matters: the views come first because some actions are attached to them,
// then the actions, then both bars, then the menus, which take the bars' toggle actions. The
// recent files need the menu that CreateMenus makes, and the first refresh writes to the panes
// that CreateStatusBar makes.
CMainFrame::CMainFrame(CTallowfinApp& app, QWidget* parent) : QMainWindow(parent), m_App(app) {
    setObjectName(QStringLiteral("TallowfinClass"));
    setWindowTitle(QStringLiteral("Tallowfin"));
    setAcceptDrops(true);
    setWindowIcon(DocTypeIcon(kIconDefault));

    m_pPane = new QStackedWidget(this);
    m_pPane->setObjectName(QStringLiteral("viewPane"));
    m_pDocView = new CTallowfinView(app.Prompt(), m_pPane);
    m_pFilesView = new CMyListView(app, m_pPane);
    m_pPane->addWidget(m_pDocView);
    m_pPane->addWidget(m_pFilesView);
    m_pPane->setCurrentWidget(m_pDocView);
    setCentralWidget(m_pPane);
    connect(m_pDocView, &CTallowfinView::TitleChanged, this, &QWidget::setWindowTitle);
    // The bars are saved under the old document type before the layout of the new type is
    // restored. The other way round, the new type's layout would be stored as the old type's.
    connect(m_pDocView, &CTallowfinView::DocTypeChanged, this, [this](int oldType, int newType) {
        OnBarLayoutMessage(0, oldType);
        OnBarLayoutMessage(1, newType);
    });
    // Requests raised inside the document view run the same handlers as the menu commands, so the
    // external-navigation and large-file callbacks see them too.
    connect(m_pDocView, &CTallowfinView::TopRequested, this, &CMainFrame::OnTop);
    connect(m_pDocView, &CTallowfinView::BottomRequested, this, &CMainFrame::OnBottom);
    connect(m_pDocView, &CTallowfinView::BlockPrevRequested, this, &CMainFrame::OnBlockPrev);
    connect(m_pDocView, &CTallowfinView::BlockNextRequested, this, &CMainFrame::OnBlockNext);

    // The commands of this window. Every key a menu shows is the key of its action, and
    // works from the whole window; the menus draw the keys from the actions.
    using K = QKeySequence;
    MakeAction(ID_LIBRARY, QStringLiteral("&Library..."), "actionLibrary", K(Qt::ALT | Qt::Key_L));
    MakeAction(ID_INDEX, QStringLiteral("&Index..."), "actionIndex", K(Qt::ALT | Qt::Key_I));
    MakeAction(ID_SEARCH, QStringLiteral("&Search..."), "actionSearch", K(Qt::ALT | Qt::Key_S));
    MakeAction(ID_REFINE, QStringLiteral("&Refine..."), "actionRefine", K(Qt::ALT | Qt::Key_R));
    MakeAction(ID_FILES, QStringLiteral("&View Files"), "actionFiles", K(Qt::Key_F7));
    MakeAction(ID_HITS, QStringLiteral("View &Hits"), "actionHits", K(Qt::Key_F8));
    MakeAction(ID_DOC, QStringLiteral("View &Document"), "actionDoc", K(Qt::Key_F9));
    MakeAction(ID_FIND, QStringLiteral("&Find..."), "actionFind", K(Qt::CTRL | Qt::Key_F));
    MakeAction(ID_NEXT, QStringLiteral("Find &Next"), "actionNext", K(Qt::Key_F3));
    MakeAction(ID_TOP, QStringLiteral("&Beginning of File"), "actionTop", K(Qt::Key_F5));
    MakeAction(ID_BOTTOM, QStringLiteral("&End of File"), "actionBottom", K(Qt::Key_F6));
    // Ctrl+A is left to the text boxes, the document and the Files view, where it selects
    // all, as in every Linux editor, so About has no key.
    MakeAction(ID_SETUP, QStringLiteral("Tallowfin &Setup..."), "actionSetup", K(Qt::CTRL | Qt::Key_Q));
    MakeAction(ID_SHOW_TIPS, QStringLiteral("Show &Tips..."), "actionShowTips", K(Qt::CTRL | Qt::Key_T));
    MakeAction(ID_COPY_FILES, QStringLiteral("Copy Files to Folder..."), "actionCopyFiles");
    MakeAction(ID_EXPORT_LIST, QStringLiteral("Export List to File..."), "actionExportList");
    MakeAction(ID_SPELLING, QStringLiteral("S&pell Checker..."), "actionSpelling");
    MakeAction(ID_SYNONYMS, QStringLiteral("S&ynonyms..."), "actionSynonyms");
    MakeAction(ID_REFUSED_DOCUMENTS, QStringLiteral("&Refused Documents..."), "actionRefusedDocuments");
    MakeAction(ID_APP_ABOUT, QStringLiteral("&About Tallowfin"), "actionAbout");
    MakeAction(ID_HELP_FINDER, QStringLiteral("Contents and &Index"), "actionHelpContents", K(Qt::CTRL | Qt::Key_I));
    MakeAction(ID_CONTEXT_HELP, QStringLiteral("&What's This?"), "actionWhatsThis", K(Qt::SHIFT | Qt::Key_F1));
    MakeAction(ID_HELP, QStringLiteral("Help"), "actionHelp", K(Qt::Key_F1));
    MakeAction(ID_FILE_NEW, QStringLiteral("&New"), "actionFileNew", K::New);
    MakeAction(ID_FILE_OPEN, QStringLiteral("&Open..."), "actionFileOpen", K::Open);
    MakeAction(ID_FILE_SAVE, QStringLiteral("&Save"), "actionFileSave", K::Save);
    MakeAction(ID_FILE_SAVE_AS, QStringLiteral("Save &As..."), "actionFileSaveAs");
    MakeAction(ID_FILE_PRINT, QStringLiteral("&Print..."), "actionFilePrint", K::Print)->setEnabled(false);
    MakeAction(ID_FILE_PRINT_PREVIEW, QStringLiteral("Print Pre&view"), "actionFilePrintPreview")->setEnabled(false);
    MakeAction(ID_APP_EXIT, QStringLiteral("E&xit"), "actionExit");
    // The editing keys belong to the document: the editor itself acts on them.
    for (auto [id, text, name, key] : {std::tuple{ID_EDIT_UNDO, "&Undo", "actionUndo", K::Undo},
                                      std::tuple{ID_EDIT_CUT, "Cu&t", "actionCut", K::Cut},
                                      std::tuple{ID_EDIT_COPY, "&Copy", "actionCopy", K::Copy},
                                      std::tuple{ID_EDIT_PASTE, "&Paste", "actionPaste", K::Paste}}) {
        QAction* a = MakeAction(id, QLatin1String(text), name, key);
        // With this context the key works only while the document view or a child of it has the
        // focus, which leaves Ctrl+C and the others to text boxes elsewhere. It also keeps these
        // actions out of the loop below that gives keys to the whole window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_pDocView->addAction(a);
    }
    MakeAction(ID_DATE_TIME, QStringLiteral("&Date and Time..."), "actionDateTime");
    // Select All of the Files view; the document's Ctrl+A is the editor's own.
    QAction* selectAll = MakeAction(ID_EDIT_SELECT_ALL, QStringLiteral("Select &All"), "actionSelectAll", K::SelectAll);
    selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_pFilesView->addAction(selectAll);
    // The key reaches this action only from the Files view, but the Edit menu offers it over
    // either view, so the view shown decides what is selected.
    connect(selectAll, &QAction::triggered, this, [this] {
        if (CurrentView() == m_pFilesView) m_pFilesView->SelectAllRows();
        else m_pDocView->selectAll();
    });
    // A shortcut works only when its action belongs to a widget, so the window takes the actions
    // that have a window-wide key. F1 depends on this: the Help action is in no menu and on no
    // bar.
    for (QAction* a : std::as_const(m_Actions))
        if (!a->shortcut().isEmpty() && a->shortcutContext() == Qt::WindowShortcut) addAction(a);

    connect(Action(ID_LIBRARY), &QAction::triggered, this, &CMainFrame::OnLibrary);
    connect(Action(ID_INDEX), &QAction::triggered, this, &CMainFrame::OnIndex);
    connect(Action(ID_SEARCH), &QAction::triggered, this, &CMainFrame::OnSearch);
    connect(Action(ID_REFINE), &QAction::triggered, this, &CMainFrame::OnRefine);
    connect(Action(ID_FILES), &QAction::triggered, this, &CMainFrame::OnFiles);
    connect(Action(ID_HITS), &QAction::triggered, this, &CMainFrame::OnHits);
    connect(Action(ID_DOC), &QAction::triggered, this, &CMainFrame::OnDoc);
    connect(Action(ID_FIND), &QAction::triggered, this, &CMainFrame::OnFind);
    connect(Action(ID_NEXT), &QAction::triggered, this, &CMainFrame::OnNext);
    connect(Action(ID_TOP), &QAction::triggered, this, &CMainFrame::OnTop);
    connect(Action(ID_BOTTOM), &QAction::triggered, this, &CMainFrame::OnBottom);
    connect(Action(ID_SETUP), &QAction::triggered, this, &CMainFrame::OnSetup);
    connect(Action(ID_SHOW_TIPS), &QAction::triggered, this, &CMainFrame::OnShowTips);
    connect(Action(ID_APP_ABOUT), &QAction::triggered, this, &CMainFrame::OnAbout);
    connect(Action(ID_HELP), &QAction::triggered, this, &CMainFrame::OnHelp);
    connect(Action(ID_HELP_FINDER), &QAction::triggered, this, &CMainFrame::OnHelpContents);
    connect(Action(ID_CONTEXT_HELP), &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(Action(ID_FILE_NEW), &QAction::triggered, this, &CMainFrame::OnFileNew);
    connect(Action(ID_FILE_OPEN), &QAction::triggered, this, &CMainFrame::OnFileOpen);
    connect(Action(ID_FILE_SAVE), &QAction::triggered, this, &CMainFrame::OnFileSave);
    connect(Action(ID_FILE_SAVE_AS), &QAction::triggered, this, &CMainFrame::OnFileSaveAs);
    connect(Action(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);
    // Pairs the four edit ids with the QTextEdit slots they run, so that one handler below can put
    // the same PDF check in front of them.
    const struct {
        int id;
        void (QTextEdit::*edit)();
    } edits[] = {{ID_EDIT_UNDO, &QTextEdit::undo},
                 {ID_EDIT_CUT, &QTextEdit::cut},
                 {ID_EDIT_COPY, &QTextEdit::copy},
                 {ID_EDIT_PASTE, &QTextEdit::paste}};
    for (const auto& e : edits)
        connect(Action(e.id), &QAction::triggered, m_pDocView, [this, edit = e.edit] {
            if (!m_pDocView->RefusedForPdf(CTallowfinView::PdfNote::Edit)) (m_pDocView->*edit)();
        });
    connect(Action(ID_DATE_TIME), &QAction::triggered, this, [this] {
        // The check comes before the insertion, as it does for the edit commands, so a refused
        // document is left unchanged.
        if (m_pDocView->RefusedForPdf(CTallowfinView::PdfNote::Edit)) return;
        m_pDocView->insertPlainText(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    });

    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, 96 dots per inch is assumed, which gives the 16-pixel glyphs.
    const int glyph = GlyphSizeForDpi(screen ? screen->logicalDotsPerInch() : 96.0);
    // The bar asks for its actions while it is being built, so MakeAction must have run for its
    // commands by now. The separator ids have no action, and the bar accepts null for them.
    m_pCommandBar = new CCommandBar([this](int id) { return Action(id); }, glyph, this);
    // The menu twins of the command bar show the same prompts.
    for (const CCommandBarEntry& entry : kCommandBarEntries)
        if (entry.m_szPrompt && Action(entry.m_nId)) {
            Action(entry.m_nId)->setStatusTip(QLatin1String(entry.m_szPrompt));
            m_pCommandBar->Button(entry.m_nId)->setWhatsThis(QLatin1String(entry.m_szPrompt));
        }
    addToolBar(Qt::TopToolBarArea, m_pCommandBar);
    // The break starts a new row, so the standard toolbar added next stands below the command bar
    // and not beside it.
    addToolBarBreak(Qt::TopToolBarArea);
    CreateStandardToolBar();
    CreateMenus();
    CreateStatusBar();

    // Both tools depend on the word processor being available. The flags are set here once, and
    // the refresh carries them over to the two actions.
    m_Flags.m_bSpelling = m_Flags.m_bSynonyms = app.m_bWordAvailable;
    LoadRecentFiles();
    // Taken once both bars are in place and named. OnBarLayoutMessage falls back on these bytes
    // for a document type with no saved layout or one that cannot be restored, so a bar added
    // after this line would be missing from that fallback.
    m_AsBuiltLayout = saveState();
    // The idle update of the command states: whenever the program is about to wait,
    // unless only mouse moves came in since the last one.
    m_pIdleUpdate = new CIdleUpdate([this] { UpdateCommandStates(); }, this);
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() = default;

// Makes the window the owner of the action and enters it in m_Actions under its id, so an id
// should be passed here once. An empty key means no shortcut. The caller connects the action to
// its handler.
QAction* CMainFrame::MakeAction(int id, const QString& text, const char* objectName, const QKeySequence& key) {
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(objectName));
    // The menus read this id back when an item is hovered, which is how F1 finds the topic of a
    // command.
    action->setData(id);
    action->setShortcut(key);
    m_Actions.insert(id, action);
    return action;
}

// Needs both bars to exist, since the View menu takes their toggle actions, and the actions of the
// constructor, which it places by id.
void CMainFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addActions({Action(ID_FILE_NEW), Action(ID_FILE_OPEN), Action(ID_FILE_SAVE), Action(ID_FILE_SAVE_AS)});
    file->addSeparator();
    file->addActions({Action(ID_FILE_PRINT), Action(ID_FILE_PRINT_PREVIEW)});
    file->addSeparator();
    file->addAction(Action(ID_SETUP));
    file->addSeparator();
    // Still empty here; LoadRecentFiles fills it through RebuildRecentMenu.
    m_pRecentMenu = file->addMenu(QStringLiteral("Recent &Files"));
    m_pRecentMenu->setObjectName(QStringLiteral("menuRecentFiles"));
    file->addSeparator();
    file->addAction(Action(ID_APP_EXIT));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    edit->addAction(Action(ID_EDIT_UNDO));
    edit->addSeparator();
    edit->addActions({Action(ID_EDIT_CUT), Action(ID_EDIT_COPY), Action(ID_EDIT_PASTE), Action(ID_EDIT_SELECT_ALL)});
    edit->addSeparator();
    edit->addActions({Action(ID_FIND), Action(ID_NEXT), Action(ID_TOP), Action(ID_BOTTOM)});
    edit->addSeparator();
    edit->addAction(Action(ID_DATE_TIME));

    QMenu* search = menuBar()->addMenu(QStringLiteral("Se&arch"));
    search->setObjectName(QStringLiteral("menuSearch"));
    search->addActions({Action(ID_LIBRARY), Action(ID_INDEX), Action(ID_SEARCH), Action(ID_REFINE)});

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("menuView"));
    // Qt keeps this action's check mark in step with the bar, also when restoreState shows or
    // hides the bar.
    QAction* toolbar = m_pStandardBar->toggleViewAction();
    toolbar->setText(QStringLiteral("&Toolbar"));
    toolbar->setData(int(ID_VIEW_TOOLBAR));
    QAction* commandBar = m_pCommandBar->toggleViewAction();
    commandBar->setText(QStringLiteral("&Command Bar"));
    commandBar->setData(int(ID_VIEW_COMMAND_BAR));
    // Kept as a member because its check mark is the record of whether the status bar shows:
    // saveState() covers toolbars and docks but not the status bar, so OnBarLayoutMessage stores
    // and restores this state by itself.
    auto* statusBarAction = m_pStatusBarAction = new QAction(QStringLiteral("&Status Bar"), this);
    statusBarAction->setObjectName(QStringLiteral("actionStatusBar"));
    statusBarAction->setData(int(ID_VIEW_STATUS_BAR));
    statusBarAction->setCheckable(true);
    statusBarAction->setChecked(true);
    connect(statusBarAction, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    view->addActions({toolbar, commandBar, statusBarAction});
    view->addSeparator();
    view->addActions({Action(ID_FILES), Action(ID_HITS), Action(ID_DOC)});

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("menuTools"));
    tools->addActions({Action(ID_SPELLING), Action(ID_SYNONYMS)});
    tools->addSeparator();
    tools->addActions({Action(ID_COPY_FILES), Action(ID_EXPORT_LIST)});
    tools->addSeparator();
    tools->addAction(Action(ID_REFUSED_DOCUMENTS));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    help->addActions({Action(ID_HELP_FINDER), Action(ID_CONTEXT_HELP), Action(ID_SHOW_TIPS)});
    help->addSeparator();
    help->addAction(Action(ID_APP_ABOUT));
    // The last menu item selected, for F1.
    for (QMenu* menu : {file, edit, search, view, tools, help, m_pRecentMenu}) {
        connect(menu, &QMenu::hovered, this, [this](QAction* a) {
            // An entry without an id, such as the one that opens the Recent Files submenu, fails
            // the conversion and resets the item to -1. Otherwise the id stays after the menu
            // closes, until another item is hovered or OnHelp uses it.
            bool ok = false;
            const int id = a->data().toInt(&ok);
            m_nLastMenuItem = ok && !a->isSeparator() ? id : -1;
        });
        // An open menu receives the key presses itself, so the window has to filter its events to
        // catch F1.
        menu->installEventFilter(this);
    }
}

void CMainFrame::CreateStandardToolBar() {
    m_pStandardBar = new QToolBar(QStringLiteral("Standard"), this);
    m_pStandardBar->setObjectName(QStringLiteral("standardBar"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int glyph = GlyphSizeForDpi(screen ? screen->logicalDotsPerInch() : 96.0);
    m_pStandardBar->setIconSize(QSize(glyph, glyph));
    // Supplies the greyed picture explicitly, so that Qt does not derive one of its own from the
    // normal picture.
    auto icon = [glyph](const char* caption) {
        QIcon i;
        i.addPixmap(ToolbarPicture(QLatin1String(caption), glyph, false), QIcon::Normal);
        i.addPixmap(ToolbarPicture(QLatin1String(caption), glyph, true), QIcon::Disabled);
        return i;
    };
    struct Entry { int id; const char* picture; };
    // A null picture marks a separator, and its id is not used.
    const Entry entries[] = {{ID_FILE_NEW, "NEW"}, {ID_FILE_OPEN, "OPEN"}, {ID_FILE_SAVE, "SAVE"}, {0, nullptr},
                             {ID_FILE_PRINT, "PRINT"}, {ID_FILE_PRINT_PREVIEW, "PREVIEW"}, {0, nullptr},
                             {ID_FIND, "FIND"}, {0, nullptr},
                             {ID_EDIT_CUT, "CUT"}, {ID_EDIT_COPY, "COPY"}, {ID_EDIT_PASTE, "PASTE"},
                             {ID_EDIT_UNDO, "UNDO"}, {0, nullptr},
                             {ID_DATE_TIME, "DATETIME"}, {0, nullptr},
                             {ID_APP_ABOUT, "ABOUT"}, {ID_CONTEXT_HELP, "WHATSTHIS"}};
    for (const Entry& e : entries) {
        if (!e.picture) {
            m_pStandardBar->addSeparator();
            continue;
        }
        QAction* a = Action(e.id);
        // The icon goes on the shared action and not just on this bar, so the menu entry of the
        // same command can show it too.
        a->setIcon(icon(e.picture));
        m_pStandardBar->addAction(a);
    }
    addToolBar(Qt::TopToolBarArea, m_pStandardBar);
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    m_pLibraryPane = new QLabel(bar);
    m_pLibraryPane->setObjectName(QStringLiteral("libraryPane"));
    // Room for about 80 average characters, so the texts that name a Library and a file seldom
    // change the width of the pane.
    m_pLibraryPane->setMinimumWidth(m_pLibraryPane->fontMetrics().averageCharWidth() * 80);
    m_pLibraryPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pFilesPane = new QLabel(bar);
    m_pFilesPane->setObjectName(QStringLiteral("filesPane"));
    // Measured for a four-digit result count and a seven-digit file count plus 8 pixels, so the
    // pane keeps its width while counts up to that size change. It is a minimum, so longer texts
    // can still widen it.
    m_pFilesPane->setMinimumWidth(
        m_pFilesPane->fontMetrics().horizontalAdvance(QStringLiteral("FILES: 0000 of 0000000")) + 8);
    m_pFilesPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pUpdatedPane = new QLabel(bar);
    m_pUpdatedPane->setObjectName(QStringLiteral("updatedPane"));
    m_pUpdatedPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Permanent widgets stay visible while a status tip is shown; ordinary ones would be covered
    // by each prompt of the command bar.
    bar->addPermanentWidget(m_pLibraryPane);
    bar->addPermanentWidget(m_pFilesPane);
    bar->addPermanentWidget(m_pUpdatedPane);
}

void CMainFrame::UpdateCommandStates() {
    // A worker is changing the state these are read from; the next refresh after it.
    if (WorkerRunning()) return;
    // The one place where the flags become enabled or disabled commands. A handler therefore sets
    // its flag and calls this method; calling setEnabled on one of these actions directly would
    // last only until the next refresh.
    const struct { int id; bool on; } states[] = {
        {ID_SETUP, m_Flags.m_bSetup},   {ID_LIBRARY, m_Flags.m_bLibrary}, {ID_SEARCH, m_Flags.m_bSearch},
        {ID_REFINE, m_Flags.m_bRefine}, {ID_INDEX, m_Flags.m_bIndex},     {ID_FILES, m_Flags.m_bFiles},
        {ID_HITS, m_Flags.m_bHits},     {ID_DOC, m_Flags.m_bDoc},         {ID_FIND, m_Flags.m_bFind},
        {ID_NEXT, m_Flags.m_bNext},     {ID_TOP, m_Flags.m_bTop},         {ID_BOTTOM, m_Flags.m_bBottom},
        {ID_COPY_FILES, m_Flags.m_bCopyFiles}, {ID_EXPORT_LIST, m_Flags.m_bExportList},
        {ID_SPELLING, m_Flags.m_bSpelling},    {ID_SYNONYMS, m_Flags.m_bSynonyms},
    };
    for (const auto& s : states)
        if (QAction* a = Action(s.id); a && a->isEnabled() != s.on) a->setEnabled(s.on);

    const QString library = LibraryPaneText(m_App, m_pDocView->ShownPath(), m_pDocView->ShownPart());
    // The three panes are compared before they are written, because this runs again and again at
    // idle time and an unchanged text should cost no new layout or painting.
    if (m_pLibraryPane->text() != library) m_pLibraryPane->setText(library);
    int results = 0, items = 0;
    // Without the callback, or when it returns false, there is no search engine to count for, and
    // the pane shows the bare "FILES:".
    const bool engine = m_fnSearchCounts && m_fnSearchCounts(results, items);
    const QString files = FilesPaneText(engine, results, items);
    if (m_pFilesPane->text() != files) m_pFilesPane->setText(files);
    const QString updated = UpdatedPaneText(m_App);
    if (m_pUpdatedPane->text() != updated) m_pUpdatedPane->setText(updated);
}

QWidget* CMainFrame::CurrentView() const { return m_pPane->currentWidget(); }

// Returns the view shown before the call. A null view or the one already shown changes nothing. On
// a real switch the focus moves as well, and keys such as Ctrl+A depend on it because they are
// bound to the view that has the focus.
QWidget* CMainFrame::ShowView(QWidget* view) {
    QWidget* previous = m_pPane->currentWidget();
    if (view && view != previous) {
        m_pPane->setCurrentWidget(view);
        view->setFocus();
        view->update();
    }
    return previous;
}

// ---- commands ------------------------------------------------------------------------

void CMainFrame::OnLibrary() {
    if (m_App.m_bFirstRun) {
        if (m_fnStartUpDialog) m_fnStartUpDialog(*this);
        else {
            CStartUpDlg dlg(m_App, this);
            dlg.exec();
        }
    }
    // Index mode may still be set from an earlier command, so it is cleared before the dialog
    // opens for a plain choice of Library.
    m_App.m_bLibraryIndexMode = false;
    m_bShowLibraryTip = true;
    OpenLibrarySelect();
    UpdateCommandStates();
}

// The common way into the Library dialog. The results arrangement is saved and set to 0 before the
// dialog runs, so that afterwards KeepResultsInView can tell whether a search set a new one. The
// callers set m_bLibraryIndexMode first, since this method leaves it alone.
void CMainFrame::OpenLibrarySelect() {
    if (m_fnHideFormatBars) m_fnHideFormatBars(*this);
    const int resultsView = m_App.m_nResultsView;
    m_App.m_nResultsView = 0;
    if (m_fnCloseExternalViewer) m_fnCloseExternalViewer(*this);
    if (!m_pDocView->NewDocument()) return;  // the user kept a modified document
    if (m_fnLibrarySelectDialog) m_fnLibrarySelectDialog(*this);
    KeepResultsInView(resultsView);
}

// Settles which view and arrangement remain after a dialog or search. The callers have set
// m_nResultsView to 0 beforehand and pass in its old value: if that was 2 and the dialog was
// cancelled, the 0 becomes 2 again, while a search that set 1 keeps its 1. With the document view
// shown there is nothing to settle.
void CMainFrame::KeepResultsInView(int resultsView) {
    if (CurrentView() != m_pFilesView) return;
    // The dialog chose another Library: its search went, and the Files view with it.
    if (!m_pFilesView->SearchEngine()) {
        ShowView(m_pDocView);
        return;
    }
    // Cancelled, or a run that left the result: the arrangement the user left.
    if (m_App.m_nResultsView == 0) m_App.m_nResultsView = resultsView;
}

void CMainFrame::OpenLibrarySetup() {
    // Leaves the Files view before the setup sheet opens, since the sheet can end with no current
    // Library behind that list.
    if (CurrentView() == m_pFilesView) ShowView(m_pDocView);
    // A callback that is not set counts like a cancelled sheet and also clears the current
    // Library.
    const bool ok = m_fnLibrarySetupSheet && m_fnLibrarySetupSheet(*this);
    if (!ok) {
        // No current Library any more. The current Library is an entry of the loaded
        // list, so its name itself must not be emptied: that would rename the Library
        // in the CFG file at the next save.
        m_App.ClearCurrentLibrary();
        return;
    }
    // Preprocessed but not yet indexed: index it at once.
    if (m_fnCheckIndexFiles && m_fnCheckIndexFiles(m_App) == 2) {
        // The mode must be set before the call, because the dialog that OpenLibrarySelect opens is
        // to start in index mode.
        m_App.m_bLibraryIndexMode = true;
        OpenLibrarySelect();
    }
}

// Saves the bars for a document type when save is 0, and restores them for any other value. The
// DocTypeChanged handler sends the two calls as a pair. kDocTypeNone does nothing, so going from
// no document to the first one only restores.
int CMainFrame::OnBarLayoutMessage(int save, int docType) {
    if (docType == kDocTypeNone) return 0;
    // Types without a section of their own, or whose section is not among the application's
    // layouts, share this one slot.
    CDocLayout* slot = &m_OtherLayout;
    if (const char* section = LayoutSection(docType))
        for (CDocLayout& l : m_App.m_Layouts)
            if (l.m_strSection == section) slot = &l;
    if (save == 0) {
        // Layout2: the docking state of the bars; LayoutAux2: whether the status bar shows.
        const QByteArray state = saveState();
        // The layout is kept as plain bytes in the application's slot. The flag set next tells a
        // saved layout from one that was never stored, for which the layout as built is used.
        slot->m_Layout2.assign(state.begin(), state.end());
        slot->m_bHasLayout2 = true;
        // A single byte, 1 for shown and 0 for hidden, read back as the first byte on restoring.
        slot->m_LayoutAux2.assign(1, m_pStatusBarAction->isChecked() ? 1 : 0);
        slot->m_bHasLayoutAux2 = true;
        return 0;
    }
    if (docType == kDocTypeWordPad && m_fnHideFormatBars) m_fnHideFormatBars(*this);
    setWindowIcon(DocTypeIcon(DocTypeIconId(docType)));
    const QByteArray state = slot->m_bHasLayout2 ? QByteArray(reinterpret_cast<const char*>(slot->m_Layout2.data()),
                                                              static_cast<qsizetype>(slot->m_Layout2.size()))
                                                 : m_AsBuiltLayout;
    if (!restoreState(state)) restoreState(m_AsBuiltLayout);  // bytes of another build: the layout as built
    // The status bar is shown unless a stored first byte is 0, so a missing or empty record leaves
    // it visible. Setting the check mark also shows or hides the bar, through the toggled
    // connection made in CreateMenus.
    m_pStatusBarAction->setChecked(!slot->m_bHasLayoutAux2 || slot->m_LayoutAux2.empty() || slot->m_LayoutAux2[0] != 0);
    return 0;
}

// Queued, so the Library dialog opens after the command that asked for it has returned to the
// event loop, and not nested inside it.
void CMainFrame::PostSelectLibrary() {
    QMetaObject::invokeMethod(this, &CMainFrame::OnSelectLibraryMessage, Qt::QueuedConnection);
}

void CMainFrame::OnSelectLibraryMessage() {
    // The opposite of OnLibrary, which sets this flag: here the program opens the dialog and not
    // the user's own command.
    m_bShowLibraryTip = false;
    m_App.m_bLibraryIndexMode = false;
    OpenLibrarySelect();
}

void CMainFrame::OnIndex() {
    if (m_App.m_pCurLibrary && m_App.m_pCurLibrary->IsNetwork() && m_App.m_nNetworkAccess != 2) {
        m_Flags.m_bIndex = false;
        UpdateCommandStates();
        m_App.Prompt().Show(std::string("You are attempting to index an Network library and you do\n") +
                            "not have the proper access permissions for this task.\n\n" +
                            "The function selected is denied!!");
    }
    // The dialog opens twice: first in index mode, then, with the mode cleared, to choose a
    // Library. OpenLibrarySelect reads no mode argument, so the flag has to change between the two
    // calls.
    m_App.m_bLibraryIndexMode = true;
    OpenLibrarySelect();
    m_App.m_bLibraryIndexMode = false;
    OpenLibrarySelect();
    UpdateCommandStates();
}

// The argument is read before RunSearchCommand sets the member to 0, so the old arrangement can be
// put back later.
void CMainFrame::OnSearch() { RunSearchCommand(m_App.m_nResultsView); }

// Shared by Search and Refine. The old arrangement comes as an argument because OnRefine has
// already set the member to 0 when it gets here.
void CMainFrame::RunSearchCommand(int resultsView) {
    m_App.LogFormat("\nOnSearch");
    m_App.m_nResultsView = 0;
    if (m_fnCloseExternalViewer) m_fnCloseExternalViewer(*this);
    if (!m_fnSearch) return;
    const int started = m_fnSearch(*this);
    KeepResultsInView(resultsView);
    // A result of 0 means that no search started, and the Library dialog is opened instead. By the
    // time that queued call runs, KeepResultsInView has put the arrangement back, which
    // OpenLibrarySelect reads and saves in its turn.
    if (started == 0) PostSelectLibrary();
    UpdateCommandStates();
}

// Saves the arrangement before clearing it. Going through OnSearch instead would pass on the 0,
// and a cancelled refinement would lose the layout of the results.
void CMainFrame::OnRefine() {
    const int resultsView = m_App.m_nResultsView;
    m_App.m_nResultsView = 0;
    m_App.m_bRefineSearch = true;
    RunSearchCommand(resultsView);
}

void CMainFrame::OnFiles() {
    if (CurrentView() == m_pFilesView) return m_pFilesView->OnFilesCommand();  // the view's own command
    // Emptying the document may be refused. The command then stops before any flag, arrangement or
    // view has changed.
    if (!m_pDocView->NewDocument()) return;
    if (m_fnHideFormatBars) m_fnHideFormatBars(*this);
    m_pDocView->m_bOpenedFromResults = true;
    m_pDocView->m_strHitPosition.clear();
    // The arrangement must be set before the Files view is shown: 1 here for the list of files, 2
    // in OnHits for the hits.
    m_App.m_nResultsView = 1;
    // ShowView acts only on a change of view. Going through the document view makes sure that the
    // second call is such a change, and so gives the list the focus and a repaint.
    ShowView(m_pDocView);
    ShowView(m_pFilesView);
    m_Flags.m_bCopyFiles = m_Flags.m_bExportList = true;
    UpdateCommandStates();
}

void CMainFrame::OnHits() {
    if (CurrentView() == m_pFilesView) return m_pFilesView->OnHitsCommand();
    if (!m_pDocView->NewDocument()) return;
    if (m_fnHideFormatBars) m_fnHideFormatBars(*this);
    m_pDocView->m_bOpenedFromResults = true;
    m_pDocView->m_strHitPosition.clear();
    m_App.m_nResultsView = 2;
    ShowView(m_pDocView);
    ShowView(m_pFilesView);
    m_Flags.m_bCopyFiles = m_Flags.m_bExportList = true;
    // Queued, so the hits are shown once this command has finished and the Files view is already
    // the current one.
    QMetaObject::invokeMethod(m_pFilesView, &CMyListView::ShowHits, Qt::QueuedConnection);
    UpdateCommandStates();
}

void CMainFrame::OnDoc() {
    // From the Files view the document is its selected row's (FilesView()->CurrentPath()).
    const bool fromList = CurrentView() == m_pFilesView;
    // When the Files view has no row to give, the command ends here and the list stays in front.
    if (fromList && !m_pFilesView->TakeDocRow()) return;
    // The callback replaces the whole command. Without it, a row of the list is opened at its hit
    // position, and from elsewhere the document view is just brought forward.
    if (m_fnDocCommand) m_fnDocCommand(*this);
    else if (fromList) OpenFileAt(m_pFilesView->CurrentPath(), m_pFilesView->CurrentHitPosition());
    else ShowView(m_pDocView);
}

// Switches to the document view before opening, and stays there even if the file cannot be opened.
// The recent list takes the path that the view reports afterwards, and a failed open adds nothing
// to it.
bool CMainFrame::OpenFileAt(const QString& path, qint64 position) {
    if (CurrentView() == m_pFilesView) ShowView(m_pDocView);
    if (!m_pDocView->OpenAtHit(path, position, QStringList())) return false;
    AddRecentFile(m_pDocView->DocPath());
    return true;
}

void CMainFrame::OnFind() {
    if (m_fnExternalNavigation && m_fnExternalNavigation(*this, ID_FIND))
        return;
    // The search words are remembered with the current Library; null is passed when there is none.
    const int found = m_pDocView->OnFind(m_App.m_pCurLibrary ? &m_App.m_pCurLibrary->m_SearchHistory : nullptr);
    // A negative result leaves the flags as they were. With 0, Next, Top and Bottom are switched
    // off; with 3, for example, they are switched on and Find with them.
    if (found < 0) return;
    m_Flags.m_bNext = m_Flags.m_bTop = m_Flags.m_bBottom = found > 0;
    if (found > 0) m_Flags.m_bFind = true;
    UpdateCommandStates();
}

void CMainFrame::OnNext() {
    // The callback is asked first, here and in the other navigation commands; a true answer means
    // it has dealt with the command and the document view must not move as well.
    if (m_fnExternalNavigation && m_fnExternalNavigation(*this, ID_NEXT))
        return;
    m_pDocView->FindNext();
}

void CMainFrame::OnTop() {
    if (m_fnExternalNavigation && m_fnExternalNavigation(*this, ID_TOP))
        return;
    // The block step comes before GoTop, so the view goes to the start of the text which that step
    // leaves in it. OnBottom keeps the same order for the last block.
    if (m_fnLargeFileBlock) m_fnLargeFileBlock(*this, BlockStep::First);
    m_pDocView->GoTop();
}

void CMainFrame::OnBottom() {
    if (m_fnExternalNavigation && m_fnExternalNavigation(*this, ID_BOTTOM))
        return;
    if (m_fnLargeFileBlock) m_fnLargeFileBlock(*this, BlockStep::Last);
    m_pDocView->GoBottom();
}

void CMainFrame::OnBlockPrev() {
    if (m_fnLargeFileBlock) m_fnLargeFileBlock(*this, BlockStep::Previous);
}

void CMainFrame::OnBlockNext() {
    if (m_fnLargeFileBlock) m_fnLargeFileBlock(*this, BlockStep::Next);
}

// Setup is followed by the Library command, so the new settings are in force when a Library is
// chosen. The log output is attached before that, so that it can take in what the choice reports.
void CMainFrame::OnSetup() {
    if (m_fnSetupDialog) m_fnSetupDialog(*this);
    else {
        CSetupDlg dlg(m_App, this);
        dlg.exec();
    }
    if (m_App.m_bCreateLogfile) m_App.AttachLibraryErrorOutput();
    OnLibrary();
}

void CMainFrame::OnShowTips() { ShowTipsCommand(m_App, this); }

void CMainFrame::OnAbout() { new CSplashWnd(CSplashWnd::Kind::About, this); }

// Uses up the remembered menu item: after Library was hovered, the first F1 asks for 0x18030 and
// the next, with no item hovered in between, for 0x20080.
void CMainFrame::OnHelp() {
    const int context = HelpContext(m_nLastMenuItem);
    m_nLastMenuItem = -1;
    ShowHelpTopic(context);
}

void CMainFrame::OnHelpContents() { ShowHelpTopic(0); }

void CMainFrame::ShowHelpTopic(int context) {
    // The help window is made at the first request and reused, so later topics appear in the same
    // window.
    if (!m_pHelpWindow) m_pHelpWindow = new CHelpWindow(this);
    static_cast<CHelpWindow*>(m_pHelpWindow.data())->ShowContext(context);
}

// ---- documents ----------------------------------------------------------------------

bool CMainFrame::OpenFile(const QString& path) {
    // The document view must be in front before the file is opened, or the text would appear
    // behind the Files list. The File menu, the recent files and dropped files come through here.
    if (CurrentView() == m_pFilesView) ShowView(m_pDocView);
    if (!m_pDocView->OpenDocument(path)) return false;
    AddRecentFile(m_pDocView->DocPath());
    return true;
}

void CMainFrame::OnFileNew() { m_pDocView->NewDocument(); }

void CMainFrame::OnFileOpen() {
    // The callback takes over the whole command, including the entry in the recent list that
    // OpenFile would make.
    if (m_fnFileOpen) return m_fnFileOpen(*this);
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"));
    if (!path.isEmpty()) OpenFile(path);
}

void CMainFrame::OnFileSave() {
    if (m_pDocView->Save()) AddRecentFile(m_pDocView->DocPath());
}

void CMainFrame::OnFileSaveAs() {
    // The path is read after saving, because Save As gives the document a new one, and that is the
    // name to remember.
    if (m_pDocView->SaveAs()) AddRecentFile(m_pDocView->DocPath());
}

// The Exit command calls close(), so it arrives here just like the window's own close button, and
// both get the question about a modified document.
void CMainFrame::closeEvent(QCloseEvent* event) {
    // Exit never loses a modified document silently.
    if (!m_pDocView->SaveModified()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Compares exact text, so the caller must pass a path already in canonical form. Links are
// resolved on the document's side: one opened as /docs/a.txt that links to /data/a.txt matches
// only "/data/a.txt".
bool CMainFrame::HoldsFile(const QString& comparedPath) const {
    const QString doc = m_pDocView->DocPath();
    if (comparedPath.isEmpty() || doc.isEmpty()) return false;
    const QFileInfo info(doc);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a file that no longer exists on disk; the absolute path then
    // stands in for it.
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical) == comparedPath;
}

void CMainFrame::BringToFront() {
    // Raising and activating do not bring a window back from its minimised state, so that is
    // undone first.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void CMainFrame::LoadRecentFiles() {
    m_RecentFiles.clear();
    // The keys count from 1. Empty entries are skipped, so values under File1 and File3 alone
    // become the first and second items of the menu.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const std::string value = m_App.Settings().GetString(kRecentSection, "File" + std::to_string(i));
        if (!value.empty()) m_RecentFiles << QString::fromStdString(value);
    }
    RebuildRecentMenu();
}

// AddRecentFile changes only the list in memory, so this must be called to keep it. All four keys
// are written: with two files, File3 and File4 become empty, and older entries cannot come back at
// the next start.
void CMainFrame::SaveRecentFiles() {
    m_App.Settings().BeginBatch();
    for (int i = 0; i < kRecentFileCount; ++i)
        m_App.Settings().WriteString(kRecentSection, "File" + std::to_string(i + 1),
                                     i < m_RecentFiles.size() ? m_RecentFiles[i].toStdString() : std::string());
    m_App.Settings().EndBatch();
}

namespace {
const char* const kCurrentLibrarySection = "Current Library";
}  // namespace

void CMainFrame::SaveCurrentLibrary() {
    // With no current Library an empty name is stored, which RestoreCurrentLibrary takes as
    // nothing to restore.
    const std::string name = m_App.m_pCurLibrary ? m_App.m_pCurLibrary->m_strName : std::string();
    m_App.Settings().WriteString(kCurrentLibrarySection, "Name", name);
    SaveLibraryChoice(m_App);
}

bool CMainFrame::RestoreCurrentLibrary() {
    const std::string name = m_App.Settings().GetString(kCurrentLibrarySection, "Name");
    if (name.empty() || m_App.m_bFirstRun) return false;
    // The Library list is reloaded only when the stored name is not in it. The name is then looked
    // up afresh below, since it may still be missing.
    if (!m_App.FindLibrary(name) && !m_App.ReloadLibraries()) return false;
    const CLibrary* lib = m_App.FindLibrary(name);
    if (!lib || lib->m_Folders.empty()) return false;
    // The Library is made current before its saved choice is restored, and the flags follow last,
    // so the refresh at the end shows the finished state.
    m_App.SelectCurrentLibrary(name);
    RestoreLibraryChoice(m_App);
    m_Flags.m_bSearch = true;
    m_Flags.m_bIndex = !(lib->IsNetwork() && m_App.m_nNetworkAccess == 1);
    UpdateCommandStates();
    return true;
}

// Moves a known path to the front instead of listing it twice. From A, B, C, D, opening C gives C,
// A, B, D, and opening E instead gives E, A, B, C.
void CMainFrame::AddRecentFile(const QString& path) {
    m_RecentFiles.removeAll(path);
    m_RecentFiles.prepend(path);
    while (m_RecentFiles.size() > kRecentFileCount) m_RecentFiles.removeLast();
    RebuildRecentMenu();
}

void CMainFrame::RebuildRecentMenu() {
    if (!m_pRecentMenu) return;
    m_pRecentMenu->clear();
    for (int i = 0; i < m_RecentFiles.size(); ++i) {
        const QString path = m_RecentFiles[i];
        // The digit after the ampersand is the item's access key. The path is filled in last, so a
        // "%1" inside a file name is not taken for a placeholder.
        QAction* a = m_pRecentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        a->setData(ID_FILE_MRU_FILE1 + i);
        // The handler keeps its own copy of the path, because opening the file reorders
        // m_RecentFiles and rebuilds this menu while the handler is still running.
        connect(a, &QAction::triggered, this, [this, path] { OpenFile(path); });
    }
    m_pRecentMenu->setEnabled(!m_RecentFiles.isEmpty());
}

// ---- window placement, splash, events ------------------------------------------------

void CMainFrame::PlaceFromSettings() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect display = screen ? screen->geometry() : QRect();
    // The rectangle is in client coordinates, as RememberPlacement stores geometry(). One that
    // does not fit the present screen gives way to 960 x 680, limited to nine tenths of the
    // display: on 1280 x 720 the limit is 1152 x 648, so the window becomes 960 x 648.
    const CRect& r = m_App.m_rcFrame;
    if (FrameRectUsable(r, display.width(), display.height())) setGeometry(r.left, r.top, r.Width(), r.Height());
    else if (display.isValid()) resize(QSize(960, 680).boundedTo(display.size() * 9 / 10));
}

void CMainFrame::RememberPlacement() {
    // Moves and resizes that arrive while the window is still hidden must not overwrite the
    // placement loaded from the settings.
    if (!isVisible()) return;
    m_App.m_bMaximized = isMaximized();
    // The rectangle is stored only in the normal state. A maximised window thus records the flag
    // alone and keeps the size it had before.
    if (!isMaximized() && !isMinimized() && !isFullScreen()) m_App.m_rcFrame = ToCRect(geometry());
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    RememberPlacement();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    RememberPlacement();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Maximising and restoring change m_bMaximized, so the change of state is recorded here as
    // well as in the move and resize handlers.
    if (event->type() == QEvent::WindowStateChange) RememberPlacement();
    // A font change tells the frames that the printer selection may have changed.
    if (event->type() == QEvent::ApplicationFontChange) emit PrinterChanged();
    // On coming to the front the window refreshes at once, since another window may have changed
    // the state meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        UpdateCommandStates();
        update();
    }
}

CSplashWnd* CMainFrame::ShowSplash() {
    m_pSplash = new CSplashWnd(CSplashWnd::Kind::Splash, this);
    // The start-up tips wait for the splash window's Closed signal, so the two are not on the
    // screen together.
    connect(m_pSplash, &CSplashWnd::Closed, this, [this] {
        update();
        ShowStartupTips(m_App, this);
    });
    return m_pSplash;
}

CSplashWnd* CMainFrame::Splash() const { return m_pSplash; }

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted here, web addresses too; OpenDroppedFiles picks out
    // the local files at the drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    OpenDroppedFiles(urls);
}

// URLs that are not local files are passed over: a web link followed by /a.txt and /b.txt opens
// /a.txt. If that file fails to open, the answer is false and /b.txt is not tried.
bool CMainFrame::OpenDroppedFiles(const QList<QUrl>& urls) {
    // Only the first dropped file is opened.
    for (const QUrl& url : urls)
        if (url.isLocalFile()) return OpenFile(url.toLocalFile());
    return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // F1 while a menu is open asks for the help of the item under the pointer.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        qobject_cast<QMenu*>(watched)) {
        // Closing the menu leaves m_nLastMenuItem as it is, so OnHelp still finds the hovered
        // item. The timer of 0 ms lets the menu finish closing before the help window appears.
        static_cast<QMenu*>(watched)->close();
        QTimer::singleShot(0, this, &CMainFrame::OnHelp);
        // The key press ends here; passed on, it would still go to the menu that is being closed.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tallowfin::gui
