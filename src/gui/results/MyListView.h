// The Files view: the files of the current search result, ranked by their hits, and
// the hits arrangement that lists the hits of chosen files with the search terms
// painted white on black. It shares the main window's pane with the Doc view and
// stays empty until a search exists. The rows are painted by the view itself.
#pragma once

#include <QTreeWidget>
#include <array>
#include <string>
#include <vector>

#include "core/results/FileEntry.h"
#include "core/results/ResultList.h"

class QLabel;
class QPainter;

namespace tallowfin {
class CSearchEngine;
class CTallowfinApp;
struct CLibrariesResult;
}  // namespace tallowfin

namespace tallowfin::gui {

class CMainFrame;

// The column positions; a column switched off is present with an empty heading and width 0.
enum FilesColumn {
    kColDummy = 0, kColRank, kColPath, kColTitle, kColSize, kColModified, kColTextArea, kColHitPos, kColHitPath,
    kFilesColumnCount
};

// Shortens text to width pixels: unchanged when it fits in width - 4; otherwise cut from
// the end until the rest and "..." fit, then "..." appended. Unchanged when nothing fits
// or width is below 4.
QString FitTextToWidth(const QFontMetrics& metrics, const QString& text, int width);

// The date cell: "MM/dd/yyyy", two blanks, "hh:mm:ss" and the locale's AM/PM designator.
QString DateCellText(FileTime ft);

// The state the view keeps for the life of the window.
struct CFilesViewState {
    static constexpr std::array<int, 7> kDefaultWidths{0, 60, 150, 150, 50, 140, 850};
    bool m_bHitsShown = false;
    std::array<int, 7> m_Widths = kDefaultWidths;  // slot 3 is the title form's copy of slot 2
    std::array<int, 7> m_SortKeys{};
    int m_nLastHitsRow = -1;
};

class CMyListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CMyListView(CTallowfinApp& app, QWidget* parent = nullptr);
    ~CMyListView() override;

    // The engine whose result list the view shows from now on (kept, not owned); null
    // clears the view.
    void SetSearchEngine(tallowfin::CSearchEngine* engine);
    tallowfin::CSearchEngine* SearchEngine() const { return m_pEngine; }
    // The result of a search of several Libraries (kept, not owned): its merged list, each
    // file's hits and document through the engine of the Library that found it, and the
    // Library named in the path's tip. SearchEngine() is then the first engine that found
    // files (every engine has the same terms).
    void SetLibrariesResult(const tallowfin::CLibrariesResult* result);
    // The engine that reads the hits of the listed file at path, or null.
    tallowfin::CSearchEngine* EngineOfPath(const std::string& path) const;

    // The show-hits message of the main frame's Hits command.
    void ShowHits();
    // The hits arrangement is on.
    bool HitsShown() const { return m_State.m_bHitsShown; }
    // How long finding the hits runs before its progress comes up (500 ms unless set).
    void SetHitsProgressDelay(int ms) { m_nHitsProgressDelayMs = ms; }

    // The document of the last selected row: its file, and its hit position (0 for a
    // file row). Empty while no row is selected.
    QString CurrentPath() const;
    qint64 CurrentHitPosition() const;

    // ---- commands ----------------------------------------------------------------
    void Rebuild();
    void OnFilesCommand();
    void OnHitsCommand();
    // The Doc command's row: false after "No items selected. Try again."; otherwise the
    // row's path and position are CurrentPath() and CurrentHitPosition().
    bool TakeDocRow();
    void SelectAllRows();
    void OnExportList();
    void OnCopyFiles();
    void OnFormat();
    void OnPrint();
    void OnPrintPreview();
    void SortByColumn(int column);

    const std::vector<FileEntry>& Entries() const { return m_Entries.Entries(); }
    const CFilesViewState& State() const { return m_State; }
    CTallowfinApp& App() const { return m_App; }
    // The search's terms as the user typed them.
    const std::vector<std::string>& Terms() const { return m_Terms; }
    // The texts of a row's nine cells.
    QString CellText(int row, int column) const;
    // The text pieces of a text-area cell after shortening to width: (text, highlighted).
    std::vector<std::pair<QString, bool>> HighlightPieces(const QString& text) const;

signals:
    // The row the user chose to open (double-click); the frame's Doc command follows.
    void OpenRequested();

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CMainFrame* Frame() const;
    void Activate();
    void BuildColumns(bool textArea);
    void BuildEntries();
    void InsertRows();
    void InsertFileRow(const FileEntry& entry);
    void AddRow(const QStringList& cells);
    void SelectFirstRowIfNone();
    void SetReadTexts(QTreeWidgetItem* item) const;
    void ShowSortIndicator();
    void FitColumns();
    void SortByShownName(bool ascending);
    // The file name (path form) or the document title that the Path column shows.
    QString ShownName(const FileEntry& entry) const;
    void StoreColumnWidth(int logical, int width);
    bool Shown(int column) const;
    QStringList SelectedColumnTexts(int column) const;
    int LastSelectedRow() const;
    void PaintTextArea(QPainter* painter, const QRect& cell, const QString& text) const;
    void UpdateTip(const QPoint& pos);

    CTallowfinApp& m_App;
    tallowfin::CSearchEngine* m_pEngine = nullptr;
    const tallowfin::CLibrariesResult* m_pSeveral = nullptr;
    CFilesViewState m_State;
    CResultList m_Entries;
    int m_nSortColumn = kColRank;  // the column the list is sorted by, and which way
    bool m_bSortAscending = false;
    bool m_bBuilding = false;
    bool m_bFindingHits = false;  // the hits' progress is up; its event loop runs
    int m_nHitsProgressDelayMs = 500;
    bool m_bJustActivated = false;
    bool m_bNewResult = false;  // the next rebuild shows a result given since the last one
    QString m_strCurrentPath;
    qint64 m_nCurrentHitPosition = 0;
    std::vector<std::string> m_Terms;  // the search's terms, as typed
    // The tooltip with the full path.
    QLabel* m_pTip = nullptr;
    QString m_strLastTip;
    int m_nTipTimer = 0;

protected:
    void timerEvent(QTimerEvent* event) override;
};

}  // namespace tallowfin::gui
