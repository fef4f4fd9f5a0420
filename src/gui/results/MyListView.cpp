/*
 * Shows the files of a search result as rows, alone or with their hits, and carries out the
 * commands that act on the selected rows. SetSearchEngine or SetLibrariesResult stores where the
 * result comes from without making rows; showing the view queues Activate, whose Rebuild sets the
 * columns, reads m_Entries, turns them into rows and fits the widths. The order of the files lives
 * in m_Entries, so sorting reorders it and inserts the rows again. Two flags guard against
 * re-entry: m_bBuilding while the code itself sizes columns, and m_bFindingHits while the progress
 * dialog handles events.
 */
#include "gui/results/MyListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>

#include "core/app/TallowfinApp.h"
#include "core/results/FindTermInText.h"
#include "core/results/LibrariesSearch.h"
#include "core/results/ResultsExport.h"
#include "core/search/SearchEngine.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/ShowTip.h"
#include "gui/results/FilesViewFormatDlg.h"
#include "gui/results/ListPrintJob.h"
#include "gui/results/MyFilDlg.h"

namespace tallowfin::gui {
namespace {

// Bytes of a document or path as text: UTF-8 when they read as such, else Latin-1.
QString BytesToText(const std::string& bytes) {
    // fromUtf8 puts a replacement character where the bytes are not valid UTF-8, and finding one
    // is the test for falling back. Latin-1 maps every byte to a character, so the second reading
    // loses nothing.
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return text;
}

// The settings are texts; anything but "Y", the empty text included, counts as off.
bool IsOn(const std::string& setting) { return setting == "Y"; }

}  // namespace

// Four pixels of the width are kept as margin. For a width of 100 and dots 12 wide, the longest
// beginning of at most 84 pixels is kept. The text comes back uncut when it fits, when the width
// is below 4, and when not even the dots alone would fit, so callers clip their painting.
QString FitTextToWidth(const QFontMetrics& metrics, const QString& text, int width) {
    if (width < 4 || metrics.horizontalAdvance(text) <= width - 4) return text;
    const int dots = metrics.horizontalAdvance(QStringLiteral("..."));
    for (qsizetype n = text.size() - 1; n >= 0; --n) {
        const QString rest = text.left(n);
        if (metrics.horizontalAdvance(rest) + dots <= width - 4) return rest + QStringLiteral("...");
    }
    return text;
}

// The order and the separators are fixed by the quoted format, whatever the user's locale; the AM
// or PM text is the locale's. Seven minutes and nine seconds past two in the afternoon reads
// "02:07:09 PM", two spaces after the date.
QString DateCellText(FileTime ft) {
    const DateParts p = FileTimeFields(ft);
    const QDateTime dt(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
    const QLocale locale;
    return locale.toString(dt.date(), QStringLiteral("MM'/'dd'/'yyyy")) + QStringLiteral("  ") +
           locale.toString(dt.time(), QStringLiteral("hh':'mm':'ss AP"));
}

CMyListView::CMyListView(CTallowfinApp& app, QWidget* parent) : QTreeWidget(parent), m_App(app) {
    setObjectName(QStringLiteral("MyListView"));
    setWindowTitle(QStringLiteral("MyListView"));
    setAccessibleName(QStringLiteral("Files view"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    // Qt's own sorting stays off: it would order the cells as texts and pull hit rows away from
    // the file they follow. SortByColumn sorts the entries instead.
    setSortingEnabled(false);
    setMouseTracking(true);
    // Lets a section go down to 0, the width BuildColumns gives a column that is turned off.
    header()->setMinimumSectionSize(0);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setObjectName(QStringLiteral("filesViewHeader"));
    connect(header(), &QHeaderView::sectionClicked, this, &CMyListView::SortByColumn);
    // This also fires for widths set by the code; StoreColumnWidth tells them from the user's by
    // m_bBuilding.
    connect(header(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int width) { StoreColumnWidth(logical, width); });
    BuildColumns(false);

    // The tip lies over the row under the pointer: clicks go through it to the row.
    m_pTip = new QLabel(this, Qt::ToolTip | Qt::WindowTransparentForInput);
    m_pTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pTip->setObjectName(QStringLiteral("filesViewTip"));
    m_pTip->setAccessibleName(QStringLiteral("Full path"));
    m_pTip->setMargin(2);
    m_pTip->setAutoFillBackground(true);
    m_pTip->hide();
}

CMyListView::~CMyListView() = default;

// Null when the view does not stand in a main window, so callers test the result.
CMainFrame* CMyListView::Frame() const { return qobject_cast<CMainFrame*>(window()); }

// The first performed search lends its engine for the terms to highlight, and its presence is what
// lets Rebuild run. When no search was performed the view is emptied. The result is kept by
// pointer and read again by later rebuilds, sorts and tips, so it must outlive its use here.
void CMyListView::SetLibrariesResult(const CLibrariesResult* result) {
    CSearchEngine* first = nullptr;
    if (result)
        for (const CLibrarySearch& search : result->m_Searches)
            if (!first && search.m_Outcome.m_End == SearchRunEnd::Performed) first = search.m_pEngine.get();
    // Must come before m_pSeveral is set, because SetSearchEngine clears that pointer.
    SetSearchEngine(first);
    m_pSeveral = first ? result : nullptr;
}

// With several Libraries the engine is that of the entry with exactly these path bytes, and null
// when the path is not in the list. With one Library the path is not looked at.
CSearchEngine* CMyListView::EngineOfPath(const std::string& path) const {
    if (!m_pSeveral) return m_pEngine;
    for (const FileEntry& e : m_Entries)
        if (e.m_strPath == path) return m_pSeveral->EngineOf(e);
    return nullptr;
}

// Drops the rows and entries of the old result at once, so that no expand mark passes to the new
// one, and copies the term texts for highlighting. The new rows appear with the next Rebuild; null
// leaves the view empty.
void CMyListView::SetSearchEngine(tallowfin::CSearchEngine* engine) {
    m_pEngine = engine;
    m_pSeveral = nullptr;
    m_Entries = CResultList();
    m_Terms.clear();
    clear();
    // A new result opens as a list of files, at its first row and its left edge.
    m_State.m_bHitsShown = false;
    m_State.m_nLastHitsRow = -1;
    m_bNewResult = engine != nullptr;
    if (engine)
        for (int k = 0; k < engine->TermCount(); ++k) m_Terms.push_back(engine->TermText(k));
}

// The text area counts as shown when BuildColumns has made its column, not by a setting. The
// columns that merely carry data fall under default.
bool CMyListView::Shown(int column) const {
    switch (column) {
        case kColRank: return IsOn(m_App.m_strRank);
        case kColSize: return IsOn(m_App.m_strSize);
        case kColModified: return IsOn(m_App.m_strModified);
        case kColPath: return true;
        case kColTextArea: return columnCount() > kColTextArea;
        default: return false;
    }
}

// ---- building ------------------------------------------------------------------------

void CMyListView::Rebuild() {
    // Without an engine there is nothing to list, and the functions called below use m_pEngine
    // without testing it.
    if (!m_pEngine) return;
    // Asked from the event loop of the hits' progress (a show of the view, a queued
    // command): the list in hand is finished first, then built again.
    if (m_bFindingHits) {
        QMetaObject::invokeMethod(this, &CMyListView::Rebuild, Qt::QueuedConnection);
        return;
    }
    // From here to the end of the fitting, section resizes come from the code and must not be
    // stored as widths chosen by the user.
    m_bBuilding = true;
    clear();
    BuildColumns(IsOn(m_App.m_strCombine) || m_State.m_bHitsShown);
    BuildEntries();  // in rank order, largest first
    // Matches the order the entries arrive in; a sort the user had chosen does not survive a
    // rebuild.
    m_nSortColumn = kColRank;
    m_bSortAscending = false;
    ShowSortIndicator();
    InsertRows();
    FitColumns();
    m_bBuilding = false;
    // Just the first build after a new result goes back to the top left; later rebuilds leave the
    // horizontal position alone.
    if (m_bNewResult) {
        m_bNewResult = false;
        horizontalScrollBar()->setValue(0);
        scrollToTop();
    }
    SelectFirstRowIfNone();
}

// With the Rank column turned off and the list in rank order there is no heading to carry the
// arrow, so it is not shown.
void CMyListView::ShowSortIndicator() {
    const bool rankShown = Shown(kColRank);
    header()->setSortIndicatorShown(m_nSortColumn != kColRank || rankShown);
    header()->setSortIndicator(m_nSortColumn, m_bSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QString CMyListView::ShownName(const FileEntry& entry) const {
    if (m_App.m_strPathTitle != "P") return BytesToText(entry.m_strTitle);
    const QString path = BytesToText(entry.m_strPath);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void CMyListView::FitColumns() {
    // Rank, File Size and Last Modified as wide as their widest text and heading; the
    // Path or Title column as wide as its widest name and at least the rest of the
    // window; with the hits, the text area takes what is left. A column the user has
    // sized keeps its width. The widest texts are looked for in the first rows only.
    constexpr size_t kMeasuredRows = 2000;
    const QFontMetrics fm(font());
    const int pad = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    const int arrow = style()->pixelMetric(QStyle::PM_HeaderMarkSize) + 4;
    auto heading = [&](int column) { return fm.horizontalAdvance(headerItem()->text(column)) + pad + arrow; };
    int widest[kColTextArea] = {};
    // The Rank column is measured by the stars of rank 100 and not by the rows, so its width does
    // not change with the result.
    widest[kColRank] = fm.horizontalAdvance(QString::fromStdString(StarsText(100)));
    const size_t rows = std::min(m_Entries.size(), kMeasuredRows);
    for (size_t i = 0; i < rows; ++i) {
        const FileEntry& e = m_Entries[i];
        widest[kColPath] = std::max(widest[kColPath], fm.horizontalAdvance(ShownName(e)));
        widest[kColSize] = std::max(widest[kColSize], fm.horizontalAdvance(QString::number(e.m_nSize)));
        widest[kColModified] = std::max(widest[kColModified], fm.horizontalAdvance(DateCellText(e.m_ftModified)));
    }
    // FitColumns runs both inside Rebuild, where the flag is already set, and from a resize, where
    // it is not; restoring the old value suits both.
    const bool wasBuilding = m_bBuilding;
    m_bBuilding = true;
    const auto& defaults = CFilesViewState::kDefaultWidths;
    int used = header()->sectionSize(kColDummy);
    for (int column : {int(kColRank), int(kColSize), int(kColModified)}) {
        if (!Shown(column)) continue;
        // A width still equal to its default is the mark of a column the user has not sized. This
        // is why fitted widths must not reach m_State.m_Widths.
        if (m_State.m_Widths[static_cast<size_t>(column)] == defaults[static_cast<size_t>(column)])
            header()->resizeSection(column, std::max(widest[column] + pad, heading(column)));
        used += header()->sectionSize(column);
    }
    const int room = viewport()->width() - used;
    const bool textArea = Shown(kColTextArea) && m_State.m_bHitsShown;
    if (m_State.m_Widths[kColPath] == defaults[kColPath]) {
        const int name = std::max(widest[kColPath] + pad, heading(kColPath));
        // With 900 pixels of room and a longest name of 500, the text area limits the name to a
        // third, 300, and then takes the other 600 itself. Without the text area the name column
        // gets all 900. The heading always fits in either case.
        header()->resizeSection(kColPath, textArea ? std::min(name, std::max(room / 3, heading(kColPath)))
                                                   : std::max(name, room));
    }
    if (textArea && m_State.m_Widths[kColTextArea] == defaults[kColTextArea])
        header()->resizeSection(kColTextArea, std::max(room - header()->sectionSize(kColPath), heading(kColTextArea)));
    m_bBuilding = wasBuilding;
}

void CMyListView::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    // While hits are being looked for the rows are not in yet; Rebuild fits the columns after they
    // have been added.
    if (m_pEngine && !m_bFindingHits) FitColumns();
}

void CMyListView::SelectFirstRowIfNone() {
    // HITS and DOC act on the selected row: a list always has one.
    if (topLevelItemCount() == 0 || selectionModel()->hasSelection()) return;
    // The keyboard's cell is the name: the reader starts there, never on a carrier.
    selectionModel()->setCurrentIndex(model()->index(0, kColPath),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Builds the columns anew from the settings and the stored widths. Columns keep their index even
// when turned off, because rows, widths and sort keys are all addressed by it; an unwanted column
// gets an empty heading and the width 0. The text area and the two hit columns behind it exist
// just when textArea is true.
void CMyListView::BuildColumns(bool textArea) {
    const bool rank = IsOn(m_App.m_strRank), size = IsOn(m_App.m_strSize), modified = IsOn(m_App.m_strModified);
    const bool pathForm = m_App.m_strPathTitle == "P";
    setColumnCount(textArea ? kFilesColumnCount : kColTextArea);
    QStringList headings{QString(),
                         rank ? QStringLiteral("Rank") : QString(),
                         pathForm ? QStringLiteral("Path") : QStringLiteral("Document Title"),
                         QString(),
                         size ? QStringLiteral("File Size") : QString(),
                         modified ? QStringLiteral("Last Modified") : QString()};
    if (textArea) headings << QStringLiteral("Text area containing Search hit") << QString() << QString();
    setHeaderLabels(headings);
    const bool wasBuilding = m_bBuilding;
    m_bBuilding = true;
    const auto& w = m_State.m_Widths;
    // A column that is turned off is given 0 here while its stored width stays, so it returns at
    // its old width when turned on again.
    const int widths[kFilesColumnCount] = {w[0], rank ? w[1] : 0, w[2], 0, size ? w[4] : 0, modified ? w[5] : 0,
                                           w[6], w[6], w[6]};
    for (int c = 0; c < columnCount(); ++c) {
        header()->resizeSection(c, widths[c]);
        // The item text, the title and the hits' data are carriers, never drawn: hidden,
        // so that neither the keyboard nor a screen reader stops on them.
        setColumnHidden(c, c == kColDummy || c == kColTitle || c >= kColHitPos);
    }
    m_bBuilding = wasBuilding;
    // One key for each column up to the text area, read by SortByColumn. A column that is turned
    // off gets kSortNone, and the second form of the name decides between path and title.
    m_State.m_SortKeys = {kSortNone, rank ? kSortRank : kSortNone, pathForm ? kSortPath : kSortTitle, kSortNone,
                          size ? kSortSize : kSortNone, modified ? kSortModified : kSortNone,
                          textArea ? kSortTextArea : kSortNone};
}

void CMyListView::BuildEntries() {
    // The expand marks follow their files through the new list.
    std::vector<std::string> expanded;
    // Collected before m_Entries is replaced, and matched by path bytes because the new list may
    // have another order or other files.
    for (const FileEntry& e : m_Entries)
        if (e.m_bExpand) expanded.push_back(e.m_strPath);
    // Several Libraries: the list as their search merged it.
    m_Entries = m_pSeveral ? m_pSeveral->m_List : ReadResultList(*m_pEngine, m_App.m_strPathTitle != "P");
    for (FileEntry& e : m_Entries)
        e.m_bExpand = std::find(expanded.begin(), expanded.end(), e.m_strPath) != expanded.end();
}

void CMyListView::AddRow(const QStringList& cells) {
    auto* item = new QTreeWidgetItem(cells);
    // Set before the row joins the tree, so that the view has its spoken texts from the start.
    SetReadTexts(item);
    addTopLevelItem(item);
}

void CMyListView::SetReadTexts(QTreeWidgetItem* item) const {
    // What a screen reader says: the stars as painted, the name as shown.
    const QString rank = item->text(kColRank);
    // A negative rank is the mark InsertRows puts on the second and later hits of a file. An empty
    // cell reads as 0 and so does not pass for one.
    if (rank.toInt() < 0) {
        item->setData(kColRank, Qt::AccessibleTextRole, QStringLiteral("more hits of the file above"));
    } else if (!rank.isEmpty()) {
        const std::string stars = StarsText(rank.toInt());
        item->setData(kColRank, Qt::AccessibleTextRole,
                      QStringLiteral("%1 of 5 stars").arg(std::count(stars.begin(), stars.end(), '*')));
    }
    const QString path = item->text(kColPath);
    if (!path.isEmpty())
        item->setData(kColPath, Qt::AccessibleTextRole,
                      m_App.m_strPathTitle != "P" ? item->text(kColTitle) : path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

// A rank below 0 is written as an empty cell: the text "-1" is kept for rows that continue the
// hits of the file above.
void CMyListView::InsertFileRow(const FileEntry& e) {
    const int rank = RankOf(e.m_nHitCount, m_Entries.LargestHits());
    AddRow({QStringLiteral("Dummy"), rank < 0 ? QString() : QString::number(rank), BytesToText(e.m_strPath),
            BytesToText(e.m_strTitle), QString::number(e.m_nSize), DateCellText(e.m_ftModified)});
}

void CMyListView::InsertRows() {
    // Fills the rows from m_Entries in their present order and leaves that order alone, so it
    // serves both a rebuild and a sort. It needs m_pEngine to be set, which its callers have
    // checked.
    clear();
    if (!m_State.m_bHitsShown && !IsOn(m_App.m_strCombine)) {
        for (const FileEntry& e : m_Entries) InsertFileRow(e);
        return;
    }
    // Combine turns the hits arrangement on by itself and marks all files for expansion, so a
    // request for the plain list has no effect while it is on.
    if (IsOn(m_App.m_strCombine)) {
        for (FileEntry& e : m_Entries) e.m_bExpand = true;
        m_State.m_bHitsShown = true;
    }
    // Stepping through the hits opens every listed file again: long work for a large
    // result, so it shows its progress, can be cancelled and keeps the window painted.
    QProgressDialog progress(QStringLiteral("Finding the hits of the listed files..."), QString(), 0,
                             static_cast<int>(m_Entries.size()), this);
    progress.setObjectName(QStringLiteral("hitsProgress"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &progress);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    progress.setCancelButton(cancel);
    progress.setWindowTitle(QStringLiteral("Tallowfin"));
    // A window-modal progress dialog handles waiting events inside setValue, so paints, resizes
    // and commands can arrive in the middle of the loop below.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(m_nHitsProgressDelayMs);
    QList<QTreeWidgetItem*> rows;
    // Set for as long as such events may come in: Rebuild and ShowHits put themselves off, and
    // resizeEvent leaves the widths alone. Without it m_Entries could be replaced while the loop
    // walks it.
    m_bFindingHits = true;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        progress.setValue(static_cast<int>(i));
        // Cancel keeps the rows found so far; the files not yet reached have no row until the next
        // build.
        if (progress.wasCanceled()) break;
        const FileEntry& e = m_Entries[i];
        CSearchEngine* engine = m_pSeveral ? m_pSeveral->EngineOf(e) : m_pEngine;
        // PrepareHits must come before the first GetNextHitInFile for the file. A file without an
        // engine, or one that cannot be prepared, gets no row in this arrangement.
        if (!engine || engine->PrepareHits(e.m_strPath) < 0) continue;
        // The term, the text and the position go back into the engine with each call, so they
        // start fresh for every file.
        int term = -1;
        std::string hit;
        int64_t position = 0;
        // Asked even for a file that is not expanded: one without any hit is left out of the list.
        if (engine->GetNextHitInFile(term, hit, position) != 0) continue;
        const int rank = RankOf(e.m_nHitCount, m_Entries.LargestHits());
        const QString path = BytesToText(e.m_strPath);
        QStringList cells{QStringLiteral("Dummy"), rank < 0 ? QString() : QString::number(rank), path,
                          BytesToText(e.m_strTitle), QString::number(e.m_nSize), DateCellText(e.m_ftModified)};
        // A file that is not expanded gives one row with the six file columns and no hit cells, so
        // its hit path reads as empty.
        if (!e.m_bExpand) {
            rows.append(new QTreeWidgetItem(cells));
            SetReadTexts(rows.back());
            continue;
        }
        // The first row carries the file's own data and its first hit; each later one has rank
        // "-1", empty file cells and the next hit. A file with three hits gives three rows, and
        // all three hold the path in kColHitPath, which is how a later row still names its file.
        do {
            cells << BytesToText(hit) << QString::number(position) << path;
            rows.append(new QTreeWidgetItem(cells));
            SetReadTexts(rows.back());
            cells = QStringList{QStringLiteral("Dummy"), QStringLiteral("-1"), QString(), QString(), QString(),
                                QString()};
        } while (engine->GetNextHitInFile(term, hit, position) == 0);
    }
    // Cleared on the cancelled way out too, since break lands here; otherwise every later Rebuild
    // would go on putting itself off.
    m_bFindingHits = false;
    // The loop may have prepared files in any of the Libraries' engines, so each engine there is
    // lets go of its document.
    if (m_pSeveral) {
        for (const CLibrarySearch& search : m_pSeveral->m_Searches)
            if (search.m_pEngine) search.m_pEngine->ReleaseDocument();
    } else {
        m_pEngine->ReleaseDocument();
    }
    // The rows are gathered first and added in one call, so the view does not update for every
    // hit.
    addTopLevelItems(rows);
}

// ---- commands ------------------------------------------------------------------------

void CMyListView::OnFilesCommand() {
    // Rebuild chooses the arrangement by this flag; InsertRows sets it again when Combine is on.
    m_State.m_bHitsShown = false;
    Rebuild();
}

void CMyListView::OnHitsCommand() {
    m_State.m_bHitsShown = true;
    // The marks are made afresh from the selection, so a file expanded earlier and not selected
    // now closes again.
    for (FileEntry& e : m_Entries) e.m_bExpand = false;
    if (!m_pEngine) return;
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.append(index.row());
    if (rows.isEmpty()) {
        m_App.Prompt().Show("Select a file to display its hits.");
        return;
    }
    // selectedRows gives no promised order; sorted, the last file handled is the lowest one in the
    // list.
    std::sort(rows.begin(), rows.end());
    // A row names its file by path. In the hits arrangement rows and entries part ways
    // (hit rows follow their file, a file without a hit has no row), so a row's position
    // would expand another file, or none.
    QHash<QString, int> entryOfPath;
    for (size_t i = 0; i < m_Entries.size(); ++i) entryOfPath.insert(BytesToText(m_Entries[i].m_strPath), int(i));
    for (int row : rows) {
        const QString hitPath = CellText(row, kColHitPath);
        // A hit row is matched by its hit path, as its path cell may be empty, and a row without
        // hits by its path cell. A path that is not in the list gives -1 and is passed over.
        const int entry = entryOfPath.value(hitPath.isEmpty() ? CellText(row, kColPath) : hitPath, -1);
        if (entry < 0) continue;
        m_Entries[static_cast<size_t>(entry)].m_bExpand = true;
        m_State.m_nLastHitsRow = entry;  // the show-hits message selects it in the files arrangement
    }
    Rebuild();
}

void CMyListView::ShowHits() {
    if (m_bFindingHits) {  // after the list in hand, as Rebuild
        QMetaObject::invokeMethod(this, &CMyListView::ShowHits, Qt::QueuedConnection);
        return;
    }
    // Goes through the files arrangement first, because OnHitsCommand works on a selection and the
    // rebuild gives it one.
    m_State.m_bHitsShown = false;
    Rebuild();
    // After a new result the row is -1, and the list may have become shorter; in both cases the
    // selection left by Rebuild stands.
    if (m_State.m_nLastHitsRow >= 0 && m_State.m_nLastHitsRow < topLevelItemCount()) {
        QTreeWidgetItem* item = topLevelItem(m_State.m_nLastHitsRow);
        setCurrentItem(item);
        item->setSelected(true);
    }
    OnHitsCommand();
}

// The lowest selected row on the screen, not the one clicked last; -1 when nothing is selected.
// The path and the hit position are both taken from this row, so they belong together.
int CMyListView::LastSelectedRow() const {
    int last = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows()) last = std::max(last, index.row());
    return last;
}

// A row or column that does not exist gives an empty text. Callers rely on this when they ask for
// the hit columns in the files arrangement, where those columns are absent.
QString CMyListView::CellText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && column < columnCount() ? item->text(column) : QString();
}

// The hit path comes first because a continuing hit row has no path of its own; the path cell
// serves file rows.
QString CMyListView::CurrentPath() const {
    const int row = LastSelectedRow();
    if (row < 0) return QString();
    const QString hitPath = CellText(row, kColHitPath);
    return hitPath.isEmpty() ? CellText(row, kColPath) : hitPath;
}

qint64 CMyListView::CurrentHitPosition() const {
    const int row = LastSelectedRow();
    // An empty cell converts to 0, so a file row without a hit opens at the start of its document.
    return row < 0 ? 0 : CellText(row, kColHitPos).toLongLong();
}

// Answers whether there is a row to open and tells the user when there is none; the selection
// itself is not changed.
bool CMyListView::TakeDocRow() {
    if (LastSelectedRow() < 0) {
        m_App.Prompt().Show("No items selected. Try again.");
        return false;
    }
    return true;
}

void CMyListView::SelectAllRows() {
    selectAll();
    if (topLevelItemCount() > 0) {
        setCurrentIndex(model()->index(topLevelItemCount() - 1, 0));
        selectAll();  // setting the current row keeps the other rows selected only after this
        scrollToItem(topLevelItem(topLevelItemCount() - 1));
    }
    setFocus();
}

// One text for each selected row, in list order. Rows with an empty cell are included, so the
// count matches the selection.
QStringList CMyListView::SelectedColumnTexts(int column) const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (int row : rows) texts << CellText(row, column);
    return texts;
}

void CMyListView::OnExportList() {
    const QStringList texts = SelectedColumnTexts(kColPath);
    // Taken before the dialog opens, so the list written is the selection the user had when giving
    // the command.
    if (texts.isEmpty()) {
        m_App.Prompt().Show("No items selected. Try again.");
        return;
    }
    CMyFilDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    std::vector<std::string> lines;
    // encodeName gives the file name in the bytes the system uses for names, the form the export
    // function takes.
    for (const QString& t : texts) lines.push_back(QFile::encodeName(t).toStdString());
    const std::string file = QFile::encodeName(dlg.selectedFiles().first()).toStdString();
    // Written: the user is told where, as after a copy.
    if (ExportListToFile(m_App.Prompt(), lines, file) == 1)
        m_App.Prompt().Show("The list has been written to " + file + "\n");
}

void CMyListView::OnCopyFiles() {
    QStringList texts = SelectedColumnTexts(kColPath);
    if (texts.isEmpty()) {
        m_App.Prompt().Show("No items selected. Try again.");
        return;
    }
    texts.removeAll(QString());  // continuing hit rows carry no file
    const QString folder = ChooseFolder(this);
    if (folder.isEmpty()) return;
    std::vector<std::string> paths;
    for (const QString& t : texts) paths.push_back(QFile::encodeName(t).toStdString());
    // Receives the paths in list order, with the empty ones already removed.
    CopyFilesToFolder(m_App.Prompt(), paths, QFile::encodeName(folder).toStdString());
}

void CMyListView::OnFormat() {
    CFilesViewFormatDlg dlg(m_App, this);
    dlg.exec();
    // OK and Cancel alike: the configuration is saved and the view starts afresh.
    if (!m_App.m_strLocalCFGLocation.empty()) (void)m_App.SaveLibraries(m_App.m_strLocalCFGLocation, false);  // a failure has shown its message
    m_State.m_bHitsShown = false;
    // The default widths also mark every column as not sized by the user, so FitColumns measures
    // them all again in the next rebuild.
    m_State.m_Widths = CFilesViewState::kDefaultWidths;
    // Without a result there are no rows to build, but the headings must still follow the new
    // settings.
    if (m_pEngine) Rebuild();
    else BuildColumns(false);
}

void CMyListView::OnPrint() {
    CListPrintJob job(*this);
    job.Print();
}

void CMyListView::OnPrintPreview() { m_App.Prompt().Show("Print preview not supported for this view."); }

// A click on File Size while the list is in rank order sorts ascending, and a second click turns
// it to descending. A click on Rank after that starts descending, best first. A click on the text
// area changes nothing, and a column with no sort key keeps the order of the entries.
void CMyListView::SortByColumn(int column) {
    const int key = column < 7 ? m_State.m_SortKeys[static_cast<size_t>(column)] : kSortNone;
    if (key == kSortTextArea) return;
    if (key != kSortNone) {
        // The column the list is sorted by: the other way round. Another column: Rank best
        // first, the others ascending.
        m_bSortAscending = column == m_nSortColumn ? !m_bSortAscending : key != kSortRank;
        m_nSortColumn = column;
        if (key == kSortPath) SortByShownName(m_bSortAscending);
        else m_Entries.Sort(static_cast<FilesSortKey>(key), m_bSortAscending);
    }
    // Sets the arrow from the list's own state, so it shows the order the entries really have.
    ShowSortIndicator();
    if (!m_pEngine) return;
    // The rows are made again from the sorted entries, which clears the selection. In the hits
    // arrangement this also looks up the hits of the files once more.
    InsertRows();
    SelectFirstRowIfNone();
}

void CMyListView::SortByShownName(bool ascending) {
    // The Path column shows file names: it sorts by what it shows, the full path between
    // equal names.
    std::stable_sort(m_Entries.begin(), m_Entries.end(), [this, ascending](const FileEntry& a, const FileEntry& b) {
        // "a/Report.txt" and "b/report.txt" show equal names when case is ignored, so the full
        // path decides and the one in a comes first when ascending.
        const QString na = ShownName(a), nb = ShownName(b);
        const int byName = QString::compare(na, nb, Qt::CaseInsensitive);
        const int order = byName != 0 ? byName : a.m_strPath.compare(b.m_strPath);
        // Equal entries give false in both directions, as stable_sort requires; negating the
        // ascending test instead would break that.
        return ascending ? order < 0 : order > 0;
    });
}

void CMyListView::StoreColumnWidth(int logical, int width) {
    // Widths set by the code are passed over, and so are the hit columns behind the text area,
    // which have no stored width.
    if (m_bBuilding || logical < 0 || logical > kColTextArea) return;
    if (logical == kColTitle) {  // the hidden title column is read as the path column
        logical = kColPath;
        width = header()->sectionSize(kColPath);
    }
    m_State.m_Widths[static_cast<size_t>(logical)] = width;
    // Path and title share one width, so switching between the two forms keeps what the user has
    // set.
    if (logical == kColPath) m_State.m_Widths[kColTitle] = width;
    viewport()->update();
}

// ---- activation and mouse ------------------------------------------------------------------

void CMyListView::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
    // Queued so that the show is finished first: Activate may open a tip or a progress dialog,
    // which run event loops of their own.
    QMetaObject::invokeMethod(this, &CMyListView::Activate, Qt::QueuedConnection);
}

void CMyListView::hideEvent(QHideEvent* event) {
    // The tip is a window of its own and would otherwise stay on the screen after the view has
    // gone.
    m_pTip->hide();
    QTreeWidget::hideEvent(event);
}

void CMyListView::Activate() {
    // The call was queued, and the view may have been hidden again in the meantime.
    if (!isVisible()) return;
    Rebuild();
    if (m_App.m_bFilesViewTips &&
        ShowTip(m_App, this, QStringLiteral("Files View Formatting"), 159, 1, QStringLiteral("Continue"), true,
                m_App.m_bFilesViewTips) == IDCANCEL)
        return;
    if (CMainFrame* frame = Frame()) {
        // With Combine on the hits are already in the list, so the Hits command is turned off.
        frame->m_Flags.m_bHits = !IsOn(m_App.m_strCombine);
        frame->m_Flags.m_bDoc = true;
        frame->m_Flags.m_bFind = false;
        frame->UpdateCommandStates();
        // The actions are looked up by object name; one the frame does not have is passed over.
        for (const char* name : {"actionFilePrint", "actionFilePrintPreview"})
            if (auto* print = frame->findChild<QAction*>(QLatin1String(name))) print->setEnabled(true);
    }
}

void CMyListView::mousePressEvent(QMouseEvent* event) {
    // The row is looked up at a fixed x of 5 and the pointer's height, so a press anywhere across
    // the row counts, wherever the columns end.
    if (event->button() == Qt::LeftButton && m_App.m_nResultsView == 1 && itemAt(5, event->pos().y()))
        if (CMainFrame* frame = Frame()) {
            frame->m_Flags.m_bHits = !IsOn(m_App.m_strCombine);
            frame->m_Flags.m_bDoc = true;
            frame->UpdateCommandStates();
        }
    // The command states are set first; the base class then does the actual selecting.
    QTreeWidget::mousePressEvent(event);
}

void CMyListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QTreeWidget::mouseDoubleClickEvent(event);
    QTreeWidgetItem* item = itemAt(5, event->pos().y());
    if (!item) return;
    // The row is made current before the signal, because whoever opens the document asks the view
    // for its selected path and position.
    setCurrentItem(item);
    emit OpenRequested();
}

void CMyListView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(QStringLiteral("List"), this);
    menu.setObjectName(QStringLiteral("listContextMenu"));
    CMainFrame* frame = Frame();
    // Goes through the main window when there is one, and acts on the list directly when the view
    // stands alone.
    QAction* hits = menu.addAction(QStringLiteral("View &Hits"), this, [this, frame] {
        if (frame) frame->OnHits();
        else OnHitsCommand();
    });
    hits->setObjectName(QStringLiteral("actionListHits"));
    hits->setEnabled(!IsOn(m_App.m_strCombine));
    menu.addAction(QStringLiteral("View &Document"), this, &CMyListView::OpenRequested)
        ->setObjectName(QStringLiteral("actionListDoc"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Export List to File"), this, &CMyListView::OnExportList)
        ->setObjectName(QStringLiteral("actionListExport"));
    menu.addAction(QStringLiteral("&Copy Files to Folder"), this, &CMyListView::OnCopyFiles)
        ->setObjectName(QStringLiteral("actionListCopy"));
    menu.exec(event->globalPos());
}

void CMyListView::keyPressEvent(QKeyEvent* event) {
    // Taken before the base class sees the key, so that the keyboard selects all in the same way
    // as SelectAllRows does elsewhere.
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAllRows();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit OpenRequested();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CMyListView::mouseMoveEvent(QMouseEvent* event) {
    QTreeWidget::mouseMoveEvent(event);
    if (m_App.m_nResultsView == 1) UpdateTip(event->pos());
}

void CMyListView::UpdateTip(const QPoint& pos) {
    QTreeWidgetItem* item = itemAt(pos);
    const int x0 = header()->sectionViewportPosition(kColPath);
    const int x1 = x0 + header()->sectionSize(kColPath);
    // Just the inside of the Path column brings up the tip; both edges count as outside.
    if (!item || pos.x() <= x0 || pos.x() >= x1) {
        m_pTip->hide();
        return;
    }
    const QString path = item->text(kColPath);
    // The path of the last tip is remembered after the tip has gone, so moving about in the same
    // row does not bring it up again. It comes back once the tip of another path has been shown.
    if (path.isEmpty() || path == m_strLastTip) return;
    const QRect row = visualItemRect(item);
    const QPoint at(x0, row.top() - row.height() + 16);
    // Tells whether the tip's corner falls on its own row. A row 14 high with its top at 42 puts
    // the corner at 44, inside the row, and the colours are dark; a row 20 high with its top at 40
    // puts it at 36, on the row above, and they are light.
    const bool dark = itemAt(at) == item;
    QPalette pal = m_pTip->palette();
    pal.setColor(QPalette::Window, dark ? QColor(128, 128, 95) : QColor(250, 254, 218));
    pal.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    m_pTip->setPalette(pal);
    // A result of several Libraries names the Library of the file under its path.
    QString tip = path;
    if (m_pSeveral)
        for (const FileEntry& e : m_Entries)
            if (BytesToText(e.m_strPath) == path) {
                tip += QStringLiteral("\nLibrary: ") + QString::fromStdString(e.m_strLibrary);
                break;
            }
    m_pTip->setText(tip);
    m_pTip->adjustSize();
    m_pTip->move(viewport()->mapToGlobal(at));
    m_pTip->show();
    // The old timer is stopped first, or it would hide the new tip before its full second is over.
    if (m_nTipTimer) killTimer(m_nTipTimer);
    m_nTipTimer = startTimer(1000);
    m_strLastTip = path;
}

void CMyListView::timerEvent(QTimerEvent* event) {
    // The tree view has timers of its own, and these must reach the base class.
    if (event->timerId() != m_nTipTimer) return QTreeWidget::timerEvent(event);
    // startTimer repeats until it is killed, while the tip needs a single shot.
    killTimer(m_nTipTimer);
    m_nTipTimer = 0;
    m_pTip->hide();
}

// ---- painting ------------------------------------------------------------------------------

std::vector<std::pair<QString, bool>> CMyListView::HighlightPieces(const QString& text) const {
    // Takes the earliest occurrence of any term, cuts the text there and goes on with the rest.
    // For "red apple" and the terms "apple" and "red" the pieces are "red" marked, a plain space,
    // and "apple" marked. Where two terms start at the same place, the one earlier in m_Terms
    // wins. Joined together the pieces give the text again, which the layout for printing relies
    // on.
    std::vector<std::pair<QString, bool>> pieces;
    QString rest = text;
    while (!rest.isEmpty()) {
        const QByteArray bytes = rest.toUtf8();
        const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
        size_t bestStart = 0, bestEnd = 0;
        bool found = false;
        for (const std::string& term : m_Terms) {
            size_t s = 0, e = 0;
            // An empty occurrence (a term of stars only) marks nothing.
            if (FindTermInText(view, term, s, e) && e > s && (!found || s < bestStart)) {
                found = true;
                bestStart = s;
                bestEnd = e;
            }
        }
        if (!found) {
            pieces.emplace_back(rest, false);
            break;
        }
        // The search works on UTF-8 bytes, the pieces on characters. In "é tax" the term starts at
        // byte 3, and the three bytes before it decode to 2 characters, so the cut is made at 2.
        const qsizetype start = QString::fromUtf8(bytes.left(static_cast<qsizetype>(bestStart))).size();
        const qsizetype end = QString::fromUtf8(bytes.left(static_cast<qsizetype>(bestEnd))).size();
        if (start > 0) pieces.emplace_back(rest.left(start), false);
        pieces.emplace_back(rest.mid(start, end - start), true);
        // The search resumes behind the marked piece, so overlapping occurrences are not marked
        // twice.
        rest = rest.mid(end);
    }
    return pieces;
}

void CMyListView::PaintTextArea(QPainter* painter, const QRect& cell, const QString& text) const {
    const QPalette& pal = palette();
    const QFontMetrics fm = painter->fontMetrics();
    int x = cell.left() + 2;
    painter->save();
    painter->setClipRect(cell);
    painter->fillRect(cell.left(), cell.top(), 2, cell.height(), pal.color(QPalette::Base));
    // The text is shortened before the terms are looked for, so a term that the dots cut through
    // is not marked. The pieces are then painted side by side, each starting where the one before
    // ended.
    for (const auto& [piece, marked] : HighlightPieces(FitTextToWidth(fm, text, cell.width()))) {
        const int w = fm.horizontalAdvance(piece);
        const QRect r(x, cell.top(), w, cell.height());
        // Plain pieces use the ordinary background even in a selected row; the selection shows in
        // the other columns.
        painter->fillRect(r, marked ? QColor(0, 0, 0) : pal.color(QPalette::Base));
        painter->setPen(marked ? QColor(255, 255, 255) : pal.color(QPalette::Text));
        painter->drawText(QRect(x, cell.top() + 1, w, cell.height() - 1), Qt::AlignLeft | Qt::AlignTop, piece);
        x += w;
    }
    // Fills the rest of the cell behind the last piece, so no part keeps the row colour drawRow
    // has painted.
    if (x < cell.right()) painter->fillRect(QRect(x, cell.top(), cell.right() - x + 1, cell.height()),
                                            pal.color(QPalette::Base));
    painter->restore();
}

// Paints the whole row without calling the base class, so what appears is decided here and not by
// the item texts alone: stars for the rank, and a file name or a title for the path.
void CMyListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (!item) return;
    const bool selected = selectionModel()->isSelected(index);
    const QPalette& pal = palette();
    const QColor fg = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor bg = pal.color(selected ? QPalette::Highlight : QPalette::Base);
    // The whole row is filled first, so the space behind the last column has the selection colour
    // too.
    painter->fillRect(option.rect, bg);
    const QFontMetrics fm(option.font);
    painter->setFont(option.font);
    const bool titleForm = m_App.m_strPathTitle != "P";
    for (int column : {int(kColRank), int(kColPath), int(kColSize), int(kColModified), int(kColTextArea)}) {
        if (!Shown(column)) continue;
        const QRect cell(header()->sectionViewportPosition(column), option.rect.top(), header()->sectionSize(column),
                         option.rect.height());
        if (cell.width() <= 0) continue;
        if (column == kColTextArea) {
            // The column can exist while the hits are not shown; its cell then keeps just the
            // row's background.
            if (m_State.m_bHitsShown) PaintTextArea(painter, cell, item->text(kColTextArea));
            continue;
        }
        QString text;
        if (column == kColRank) {
            const QString rank = item->text(kColRank);
            text = rank.isEmpty() ? QString() : QString::fromStdString(StarsText(rank.toInt()));
        } else if (column == kColPath) {
            // The path cell keeps the full path for the commands and the tip; the title or the
            // bare file name is chosen at painting time.
            text = titleForm ? item->text(kColTitle)
                             : item->text(kColPath).mid(item->text(kColPath).lastIndexOf(QLatin1Char('/')) + 1);
        } else {
            text = item->text(column);
        }
        painter->fillRect(cell, bg);
        painter->save();
        // FitTextToWidth returns the text uncut in a very narrow column, and the clip keeps it out
        // of the next cell.
        painter->setClipRect(cell);
        painter->setPen(fg);
        painter->drawText(QRect(cell.left() + 2, cell.top() + 1, cell.width() - 2, cell.height() - 1),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FitTextToWidth(fm, text, cell.width()));
        painter->restore();
    }
}

}  // namespace tallowfin::gui
