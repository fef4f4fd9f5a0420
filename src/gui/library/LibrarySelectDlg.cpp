/*
 * Shows the Libraries in a list and turns the user's selection into application state: the current
 * Library, the names to search and the All Libraries flag. The list is rebuilt from the
 * application's Library vector, and every line is matched back to its Library by the name in
 * column 0. List signals are blocked while code changes lines, then ShowChoice, RecordChoice and
 * OnSelChange are called in a fixed order. Index and rename runs reload the Libraries and select
 * the line again by name. Search, Setup and Add only set an outcome and close, leaving the work to
 * the caller.
 */
#include "gui/library/LibrarySelectDlg.h"

#include "core/app/LibraryEditing.h"
#include "core/app/TallowfinApp.h"
#include "core/index/IncrementalIndex.h"
#include "core/index/IndexFolder.h"
#include "core/index/RefusedDocuments.h"
#include "core/index/IndexFolder.h"
#include "core/index/IndexRunChoice.h"
#include "core/index/LibraryChanges.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Directory.h"
#include "core/platform/Format.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/ShowTip.h"
#include "gui/library/IndexProgressDlg.h"
#include "gui/library/IndexRun.h"
#include "gui/library/LibraryChoice.h"
#include "gui/library/LibraryWidgets.h"

#include <QApplication>
#include <algorithm>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimerEvent>
#include <QTreeWidget>

namespace tallowfin::gui {

namespace {

// Gives the event loop a moment after the first show before the index run of index mode starts
// from timerEvent.
constexpr int kIndexModeDelayMs = 40;
constexpr int kTipDelayMs = 100;

// In the order of LibraryColumn, since the same number serves as header section, text column and
// sort flag index.
const char* const kColumnTitles[kLibraryColumnCount] = {"Library", "Owner", "Scope", "Date Created", "Size"};

}  // namespace

CLibrarySelectDlg::CLibrarySelectDlg(CTallowfinApp& app, CMainFrame* frame, bool indexMode, QWidget* owner)
    : QDialog(owner), m_App(app), m_pFrame(frame), m_bIndexMode(indexMode) {
    setObjectName(QStringLiteral("librarySelectDialog"));
    setWindowTitle(QStringLiteral("Tallowfin Library Select"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("libraryList"));
    m_pList->setAccessibleName(QStringLiteral("Libraries"));
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setAllColumnsShowFocus(true);
    // The view must not sort by itself: the line order is that of the application's Library
    // vector, which OnSortColumn rearranges.
    m_pList->setSortingEnabled(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QStringList titles;
    for (const char* t : kColumnTitles) titles << QLatin1String(t);
    m_pList->setHeaderLabels(titles);
    m_pList->header()->setSectionsClickable(true);
    m_pList->header()->setStretchLastSection(true);
    m_pList->header()->setObjectName(QStringLiteral("libraryColumns"));
    m_pList->setMinimumHeight(200);
    connect(m_pList->header(), &QHeaderView::sectionClicked, this, &CLibrarySelectDlg::OnSortColumn);
    // A null current item means that no line has the focus. OnSelChange would answer that by
    // choosing the first line, so it is not called here.
    connect(m_pList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current) OnSelChange();
    });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CLibrarySelectDlg::OnChoiceChanged);
    // A double click arrives whatever the button states are, so it follows the Search button: a
    // Library without document folders, for example, cannot be searched this way.
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_pSearch->isEnabled()) OnSearch();
    });

    auto* selectedLabel = NamedLabel(QStringLiteral("Selected Library"), "selectedLibraryLabel", this);
    auto* selected = new CGuardedEdit(QStringLiteral("Selected Library"), "selectedLibrary", this, [this] { OnTyping(); });
    selectedLabel->setBuddy(selected);
    m_pSelected = selected;
    m_pAll = new QCheckBox(QStringLiteral("A&ll Libraries"), this);
    m_pAll->setObjectName(QStringLiteral("allLibraries"));
    m_pAll->setAccessibleName(QStringLiteral("All Libraries"));
    // Uses clicked, which setChecked does not emit, so RecordChoice can update the box without
    // running OnAllLibraries again.
    connect(m_pAll, &QCheckBox::clicked, this, &CLibrarySelectDlg::OnAllLibraries);

    m_pSetup = NamedButton(QStringLiteral("S&etup"), "setupButton", this);
    m_pIndex = NamedButton(QStringLiteral("&Index"), "indexButton", this);
    m_pSearch = NamedButton(QStringLiteral("&Search"), "searchButton", this);
    m_pAdd = NamedButton(QStringLiteral("&Add Library"), "addLibraryButton", this);
    m_pDelete = NamedButton(QStringLiteral("&Delete Library"), "deleteLibraryButton", this);
    m_pRename = NamedButton(QStringLiteral("&Rename Library"), "renameLibraryButton", this);
    connect(m_pSetup, &QPushButton::clicked, this, &CLibrarySelectDlg::OnSetup);
    connect(m_pIndex, &QPushButton::clicked, this, &CLibrarySelectDlg::OnIndexLibrary);
    connect(m_pSearch, &QPushButton::clicked, this, &CLibrarySelectDlg::OnSearch);
    connect(m_pAdd, &QPushButton::clicked, this, &CLibrarySelectDlg::OnAddLibrary);
    connect(m_pDelete, &QPushButton::clicked, this, &CLibrarySelectDlg::OnDeleteLibrary);
    connect(m_pRename, &QPushButton::clicked, this, &CLibrarySelectDlg::OnRenameLibrary);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    box->setObjectName(QStringLiteral("buttonBox"));
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    box->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("helpButton"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box, &QDialogButtonBox::helpRequested, this, [this] {
        if (m_pFrame) m_pFrame->OnHelp();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList, 1);
    auto* selectedRow = new QHBoxLayout;
    selectedRow->addWidget(selectedLabel);
    selectedRow->addWidget(m_pSelected, 1);
    selectedRow->addWidget(m_pAll);
    layout->addLayout(selectedRow);
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {m_pSetup, m_pIndex, m_pSearch, m_pAdd, m_pDelete, m_pRename}) actions->addWidget(b);
    layout->addLayout(actions);
    layout->addWidget(box);

    // Opening: reload the Libraries, fill the list, nothing to act on yet.
    m_bLoaded = LoadLibraries();
    // Add is not among the five, so a new Library can be created even when the list is empty or
    // nothing is selected.
    EnableActions(false, false, false, false, false);
}

void CLibrarySelectDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the opening selection and the timers belong to the
    // first time only.
    if (m_bStarted) return;
    m_bStarted = true;
    if (!m_bLoaded) {
        // Queued, so the dialog is rejected from the event loop and not in the middle of being
        // shown.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // SelectLine does the selecting as part of the condition. When the current name is empty or
    // has no line, control falls to the tip branch, so index mode without a current Library starts
    // neither timer.
    if (!m_App.m_strCurLibraryName.empty() && SelectLine(m_App.m_strCurLibraryName)) {
        if (m_bIndexMode) m_nIndexTimer = startTimer(kIndexModeDelayMs);
    } else if (!m_bIndexMode && (!m_pFrame || m_pFrame->m_bShowLibraryTip)) {
        m_nTipTimer = startTimer(kTipDelayMs);
    }
}

// Both timers are used as single shots. A Qt timer repeats until it is killed, so it is stopped
// before its work, which can run a nested event loop for longer than the interval.
void CLibrarySelectDlg::timerEvent(QTimerEvent* event) {
    const int id = event->timerId();
    killTimer(id);
    if (id == m_nIndexTimer) {
        m_nIndexTimer = 0;
        OnIndexLibrary();
        // Index mode exists for this one run, so the dialog closes whatever its result. The
        // outcome is still Closed, and the caller starts no further command.
        accept();
    } else if (id == m_nTipTimer) {
        m_nTipTimer = 0;
        ShowLibrariesTip();
    }
}

void CLibrarySelectDlg::ShowLibrariesTip() {
    if (m_App.m_bLibraryTips)
        ShowTip(m_App, this, QStringLiteral("Libraries"), 153, 3, QStringLiteral("Close"), false, m_App.m_bLibraryTips);
}

// The list is refilled even when the reload fails, so it shows whatever Libraries the application
// holds at that point.
bool CLibrarySelectDlg::LoadLibraries() {
    const bool ok = m_App.ReloadLibraries();
    FillList();
    return ok;
}

// Rebuilds the lines in the order of the application's Library vector. Clearing the list would
// otherwise fire the selection handlers and overwrite the recorded choice with an empty one.
// Callers must therefore restore the current line and the selection themselves.
void CLibrarySelectDlg::FillList() {
    QSignalBlocker block(m_pList);
    m_pList->clear();
    for (const auto& lib : m_App.m_pLibraries) {
        QStringList texts;
        for (int c = 0; c < kLibraryColumnCount; ++c)
            texts << QString::fromStdString(LibraryColumnText(*lib, static_cast<LibraryColumn>(c)));
        auto* item = new QTreeWidgetItem(m_pList, texts);
        item->setTextAlignment(static_cast<int>(LibraryColumn::Size), Qt::AlignRight | Qt::AlignVCenter);
    }
    // Every column as wide as its widest text (the name and owner at least as wide as 24
    // characters), and the list as wide as its columns, so that no text is cut.
    const int minimum[kLibraryColumnCount] = {24, 24, 0, 0, 0};
    const int charWidth = m_pList->fontMetrics().averageCharWidth();
    int total = 0;
    for (int c = 0; c < kLibraryColumnCount; ++c) {
        m_pList->resizeColumnToContents(c);
        // With an average character width of 7, a name column whose widest text needs 100 pixels
        // gets 24 * 7 + 14 = 182, and one that needs 200 gets 214.
        const int width = std::max(m_pList->columnWidth(c), minimum[c] * charWidth) + charWidth * 2;
        m_pList->setColumnWidth(c, width);
        total += width;
    }
    // Room for the scroll bar is included, so the last column is not covered when the list grows
    // longer than its view.
    m_pList->setMinimumWidth(total + m_pList->frameWidth() * 2 + m_pList->verticalScrollBar()->sizeHint().width());
}

// Makes the named line current with signals blocked, then runs the two steps by hand. ShowChoice
// comes first, so the Libraries to search are recorded before OnSelChange calls the frame's search
// reset. The explicit call also handles a line that was current already, for which Qt sends no
// change signal.
bool CLibrarySelectDlg::SelectLine(const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        if (m_pList->topLevelItem(i)->text(0) == wanted) {
            {
                QSignalBlocker block(m_pList);
                m_pList->setCurrentItem(m_pList->topLevelItem(i));
            }
            ShowChoice();
            OnSelChange();
            return true;
        }
    return false;
}

// Looks the Library up by name on each call and keeps no pointer in the line, so a reload leaves
// nothing stale. Null when no line is current or the name is unknown.
CLibrary* CLibrarySelectDlg::Selected() const {
    QTreeWidgetItem* item = m_pList->currentItem();
    if (!item) return nullptr;
    return m_App.FindLibrary(item->text(0).toStdString());
}

void CLibrarySelectDlg::EnableActions(bool setup, bool index, bool search, bool remove, bool rename) {
    m_pSetup->setEnabled(setup);
    m_pIndex->setEnabled(index);
    m_pSearch->setEnabled(search);
    m_pDelete->setEnabled(remove);
    m_pRename->setEnabled(rename);
}

// Makes the focused line the current Library and sets the buttons and the frame's commands to what
// that Library allows. It may ask the user about a missing disk and start over after a reload.
void CLibrarySelectDlg::OnSelChange() {
    if (m_pList->topLevelItemCount() == 0) return;
    // With lines but no current one, the first is taken, so the code below can rely on a current
    // item. Signals are blocked because this would run the same method again.
    if (!m_pList->currentItem()) {
        QSignalBlocker block(m_pList);
        m_pList->setCurrentItem(m_pList->topLevelItem(0));
    }
    const std::string name = m_pList->currentItem()->text(0).toStdString();
    m_pSelected->setText(QString::fromStdString(name));
    m_App.SelectCurrentLibrary(name);
    // The state for a Library that cannot be used yet. It remains when one of the early returns
    // below is taken: such a Library can be set up or deleted, but not indexed, searched or
    // renamed.
    EnableActions(true, false, false, true, false);
    CLibrary* lib = m_App.m_pCurLibrary;
    if (!lib) return;

    IPrompt& prompt = m_App.Prompt();
    if (lib->m_Folders.empty()) {
        if (lib->m_strScope == kScopeRemovable) {
            const int answer = prompt.Ask(
                Format("The library files for the selected library cannot be found.\n\nLibrary:\t%s\nLabel:\t%s\n\n",
                       lib->m_strName.c_str(), lib->m_strVolumnLabel.c_str()) +
                    "Mount the removable disk with the printed label shown above,\n" +
                    "allow the new drive to become ready, then try again.",
                Buttons::OkCancel);
            // OK tries again: the Libraries are reloaded and SelectLine runs this method anew, so
            // the question returns until the folders are found or the user cancels. The name is a
            // copy taken before the reload, and lib must not be used after it.
            if (answer == IDOK) {
                m_bLoaded = LoadLibraries();
                SelectLine(name);
            }
            return;
        }
        prompt.Show(Format("There are no document folders assigned to the Library:\n      \"%s\"\n", name.c_str()) +
                    "Correct the problem or delete the Library and recreate it.");
        return;
    }

    // Network access 1 allows searching a network Library and nothing else. Local Libraries are
    // not affected by the setting.
    const bool readOnly = lib->IsNetwork() && m_App.m_nNetworkAccess == 1;
    if (readOnly) EnableActions(false, false, true, false, false);
    else EnableActions(true, true, true, true, true);

    // SEARCH and INDEX apply to the chosen Library. Other Libraries than the ones searched
    // last: that search and its results are gone. The same ones: they stay.
    if (m_pFrame) {
        // Without a reset callback the old search counts as dropped, so the commands that need its
        // results are switched off.
        const bool dropped = !m_pFrame->m_fnResetSearch || m_pFrame->m_fnResetSearch(*m_pFrame);
        CCommandFlags& flags = m_pFrame->m_Flags;
        flags.m_bSearch = true;
        flags.m_bIndex = !readOnly;
        if (dropped) flags.m_bRefine = flags.m_bFiles = flags.m_bHits = flags.m_bDoc = false;
        // Cleared even when the search results stay, unlike the four flags above.
        flags.m_bFind = flags.m_bNext = flags.m_bTop = flags.m_bBottom = false;
        m_pFrame->UpdateCommandStates();
    }
}

// Runs on each change of the selected lines. It keeps the focused line among the selected ones,
// records the choice and tells the frame only when the choice differs from before.
void CLibrarySelectDlg::OnChoiceChanged() {
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    QTreeWidgetItem* current = m_pList->currentItem();
    // The current Library is one of those searched: a line taken out of the selection
    // hands the focus to the first selected line.
    if (!selected.isEmpty() && (!current || !current->isSelected())) {
        QTreeWidgetItem* first = nullptr;
        for (int i = 0; i < m_pList->topLevelItemCount() && !first; ++i)
            if (m_pList->topLevelItem(i)->isSelected()) first = m_pList->topLevelItem(i);
        // Recorded before the focus moves, because moving it runs OnSelChange, which calls the
        // frame's search reset and must find the new choice in place.
        RecordChoice();
        // NoUpdate moves the focus and leaves the selection alone. Example: A and C are selected
        // with the focus on A, and Ctrl takes A out. C becomes current and stays selected; with B
        // selected as well, B would become current and C would stay selected.
        m_pList->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);  // runs the selection handling
        return;
    }
    const std::vector<std::string> before = ChosenLibraryNames(m_App);
    const bool allBefore = m_App.m_bAllLibraries;
    RecordChoice();
    // Selection signals that leave the choice as it was stop here, so they cannot cost the user
    // the current search results.
    if (ChosenLibraryNames(m_App) != before || m_App.m_bAllLibraries != allBefore) TellFrameOfChoice();
}

void CLibrarySelectDlg::OnAllLibraries(bool on) {
    {
        // Selecting or clearing lines would call OnChoiceChanged halfway, before the flag is set.
        // It is called once at the end instead.
        QSignalBlocker block(m_pList);
        if (on) {
            m_pList->selectAll();
        } else if (QTreeWidgetItem* current = m_pList->currentItem()) {
            // Unticking the box falls back to the current Library alone and not to the selection
            // that was there before the box was ticked.
            m_pList->clearSelection();
            current->setSelected(true);
        }
    }
    // Must be set before OnChoiceChanged, because RecordChoice can clear this flag but never sets
    // it.
    m_App.m_bAllLibraries = on;
    OnChoiceChanged();
}

// Stores the selected names for the search. With 5 lines, 3 selected give 3 names and clear All
// Libraries; 5 selected give 5 names and leave the flag as it was. One selected line gives an
// empty list.
void CLibrarySelectDlg::RecordChoice() {
    const int lines = m_pList->topLevelItemCount();
    std::vector<std::string> names;
    for (int i = 0; i < lines; ++i)
        if (m_pList->topLevelItem(i)->isSelected()) names.push_back(m_pList->topLevelItem(i)->text(0).toStdString());
    if (lines == 0 || static_cast<int>(names.size()) < lines) m_App.m_bAllLibraries = false;
    // Fewer than two names means no list at all: the single Library searched is then the current
    // one, which the application already knows.
    if (names.size() < 2) names.clear();
    m_App.m_SearchLibraryNames = std::move(names);
    QSignalBlocker block(m_pAll);
    m_pAll->setChecked(m_App.m_bAllLibraries);
}

// Carries the recorded choice back into a rebuilt list. It only adds lines to the selection, so
// the current line must be set first. The closing RecordChoice drops names that no longer have a
// line.
void CLibrarySelectDlg::ShowChoice() {
    {
        QSignalBlocker block(m_pList);
        const auto& names = m_App.m_SearchLibraryNames;
        for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_pList->topLevelItem(i);
            const std::string name = item->text(0).toStdString();
            if (item == m_pList->currentItem() || m_App.m_bAllLibraries ||
                std::find(names.begin(), names.end(), name) != names.end())
                item->setSelected(true);
        }
    }
    RecordChoice();
}

// Clears the result commands only when the callback reports that the search was dropped. Without a
// callback the flags stay as they are, which differs from OnSelChange.
void CLibrarySelectDlg::TellFrameOfChoice() {
    if (!m_pFrame) return;
    if (m_pFrame->m_fnResetSearch && m_pFrame->m_fnResetSearch(*m_pFrame)) {
        CCommandFlags& flags = m_pFrame->m_Flags;
        flags.m_bRefine = flags.m_bFiles = flags.m_bHits = flags.m_bDoc = false;
    }
    m_pFrame->UpdateCommandStates();
}

// Sorts the application's vector itself and rebuilds the list from it. Each column has its own
// flag, initially false, so its first click sorts descending, the second ascending, and clicks on
// other columns do not disturb that turn.
void CLibrarySelectDlg::OnSortColumn(int column) {
    if (column < 0 || column >= kLibraryColumnCount) return;
    bool& flag = m_SortFlags[static_cast<size_t>(column)];
    SortLibraries(m_App.m_pLibraries, static_cast<LibraryColumn>(column), !flag);
    flag = !flag;
    const std::string current = m_App.m_strCurLibraryName;
    FillList();
    if (!current.empty()) {
        for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
            if (m_pList->topLevelItem(i)->text(0).toStdString() == current) {
                // Blocked, so sorting does not run OnSelChange: the current Library has not
                // changed, and neither a prompt nor a search reset is due.
                QSignalBlocker block(m_pList);
                m_pList->setCurrentItem(m_pList->topLevelItem(i));
            }
        ShowChoice();
    }
}

void CLibrarySelectDlg::OnTyping() {
    // The focus leaves the box before the message opens, so typing does not continue there once it
    // is closed.
    m_pList->setFocus();
    m_App.Prompt().Show(std::string("You cannot type directly into this box. Select one of the\n") +
                        "available Libraries or select the Add Library to create a\n" + "new Library.");
}

// ---- Index -----------------------------------------------------------------------------

void CLibrarySelectDlg::OnIndexLibrary() {
    // The current Library can be missing although the list has lines, for example before a line is
    // chosen.
    if (m_pList->topLevelItemCount() == 0 || !m_App.m_pCurLibrary) {
        m_App.Prompt().Show("No Library selected to index!!");
        return;
    }
    CLibrary& lib = *m_App.m_pCurLibrary;
    const IndexStart start = CheckIndexStart(m_App, lib);
    // Only a denial disables the button. For other refusals it stays enabled, so the user can try
    // again.
    if (start == IndexStart::Denied) m_pIndex->setEnabled(false);
    if (start != IndexStart::Ok) return;
    if (m_App.m_bIndexTips)
        ShowTip(m_App, this, QStringLiteral("Index"), 154, 3, QStringLiteral("Close"), false, m_App.m_bIndexTips);

    // A copy, so the line can be found again after the reload below without going through lib.
    const std::string name = lib.m_strName;
    const CIndexRunChoice choice = ChooseIndexRun(m_App, lib);
    if (choice.m_Kind == IndexRunKind::Full) {
        RunFullIndex();
    } else if (choice.m_Kind == IndexRunKind::Incremental) {
        m_App.LogWrite("\nIncrementalIndex called from select OnIndexLibrary");
        int result;
        {
            // The block ends the guard and closes the progress dialog's lifetime before the list
            // is reloaded and prompts can appear.
            CRunWindowGuard guard;
            CIncrementalDlg dialog(this);
            result = RunIndexWork(m_App, dialog, [this](IProgress& worker) { return IncrementalIndex(m_App, worker); });
        }
        // The run saved the Library's new size text: show it.
        m_bLoaded = LoadLibraries();
        SelectLine(name);
        // Result 1 asks for a full index instead. SelectLine has to run first, because
        // RunFullIndex takes its Library from the current name.
        if (result == 1) RunFullIndex();
    }
}

// Runs the index in its own block, reloads the Libraries and then shows a summary. The reload
// comes first so that the summary carries the size text the run has saved.
int CLibrarySelectDlg::RunFullIndex() {
    const std::string name = m_App.m_strCurLibraryName;
    int result;
    CIndexTally tally;
    {
        CRunWindowGuard guard;
        CIndexProgressDlg progress(CIndexProgressDlg::Mode::Index, QString::fromStdString(name), QString(), this);
        // The namespace is spelled out because the plain name would find this member function
        // first.
        result = RunIndexWork(
            m_App, progress, [this](IProgress& worker) { return tallowfin::RunFullIndex(m_App, worker); }, &tally);
        if (progress.Exists()) progress.Destroy();
    }
    m_bLoaded = LoadLibraries();
    SelectLine(name);
    // The summary is for a run that ended with 0. The name is compared as well, since after the
    // reload another Library, or none, may be current.
    if (result == 0 && m_App.m_pCurLibrary && m_App.m_pCurLibrary->m_strName == name) {
        std::vector<std::pair<std::string, std::string>> refused;
        for (const CRefusedDocument& d : ReadRefusedDocuments(IndexFolderPath(m_App, *m_App.m_pCurLibrary)))
            refused.emplace_back(d.m_strPath, d.m_strReason);
        m_App.Prompt().Show(IndexSummaryText(name, tally, m_App.m_pCurLibrary->m_strLibrarySize, refused));
    }
    return result;
}

// ---- Search, Setup, Add ------------------------------------------------------------------

void CLibrarySelectDlg::OnSearch() {
    m_Outcome = Outcome::Search;
    accept();
}

void CLibrarySelectDlg::OnSetup() {
    CLibrary* lib = Selected();
    // The selection may be absent, in which case the check is skipped and the name shown in the
    // edit decides below.
    if (lib && NetworkActionDenied(m_App, *lib)) {
        m_pSetup->setEnabled(false);
        m_App.Prompt().Show(NetworkDeniedMessage("setup"));
        return;
    }
    m_App.SelectCurrentLibrary(m_pSelected->text().toStdString());
    m_Outcome = Outcome::Setup;
    accept();
}

void CLibrarySelectDlg::OnAddLibrary() {
    // The setup sheet treats having no current Library as the request for a new one, so the
    // current one is cleared before the dialog closes.
    m_App.ClearCurrentLibrary();
    m_Outcome = Outcome::Add;
    accept();
}

// ---- Delete and Rename -------------------------------------------------------------------

void CLibrarySelectDlg::OnDeleteLibrary() {
    CLibrary* lib = Selected();
    const LibraryChangeEnd end = DeleteLibraryWithIndex(m_App, lib ? lib->m_strName : std::string());
    if (end == LibraryChangeEnd::Denied) m_pDelete->setEnabled(false);
    // A failed deletion refreshes the list like a completed one, so it shows what is there now.
    // The other results leave the list and the selection untouched.
    if (end != LibraryChangeEnd::Done && end != LibraryChangeEnd::Failed) return;
    m_pSelected->clear();
    m_bLoaded = LoadLibraries();
    // Refilling the list sends no signals and leaves no line current, so the buttons and the
    // frame's commands have to be switched off by hand.
    EnableActions(false, false, false, false, false);
    if (m_pFrame) {
        m_pFrame->m_Flags.m_bSearch = m_pFrame->m_Flags.m_bIndex = false;
        m_pFrame->UpdateCommandStates();
    }
}

void CLibrarySelectDlg::OnRenameLibrary() {
    CLibrary* lib = Selected();
    if (!lib) return;
    const LibraryChangeEnd start = CheckRenameStart(m_App, *lib);
    if (start == LibraryChangeEnd::Denied) m_pRename->setEnabled(false);
    // Done from this check means only that the rename may start; the rename itself follows below.
    if (start != LibraryChangeEnd::Done) return;
    // Copied before the name dialog runs its event loop, so the rename does not depend on lib
    // afterwards.
    const std::string oldName = lib->m_strName;
    bool accepted = false;
    const std::string newName = AskNewLibraryName(this, accepted).toStdString();
    if (!accepted) return;
    if (RenameLibraryWithIndex(m_App, oldName, newName) != LibraryChangeEnd::Done) return;
    m_bLoaded = LoadLibraries();
    // Makes the renamed Library current again under its new name, which also sets the buttons
    // afresh.
    SelectLine(newName);
}

QString AskNewLibraryName(QWidget* owner, bool& accepted) {
    QDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("libraryNameChangeDialog"));
    dlg.setWindowTitle(QStringLiteral("Library Name Change"));
    auto* label = NamedLabel(QStringLiteral("New Library Name"), "newLibraryNameLabel", &dlg);
    QLineEdit* edit = NamedEdit(QStringLiteral("New Library Name"), "newLibraryName", &dlg);
    edit->setMaxLength(255);
    label->setBuddy(edit);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(box);
    dlg.setMinimumWidth(320);
    accepted = dlg.exec() == QDialog::Accepted;
    // Spaces at both ends are removed, so "  Tax  " gives "Tax". OK on an empty box also gives an
    // empty string, and only accepted tells that from Cancel.
    return accepted ? edit->text().trimmed() : QString();
}

}  // namespace tallowfin::gui
