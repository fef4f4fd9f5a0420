// The Files view over a real index of temp files: ranks and stars, path and title
// forms, the sorts, the date text, shortening, Select All, export and copy through
// their dialogs, Format Files View, the hits arrangement and its highlighting, and a
// printed page read back from PDF.
#include "GuiTestSupport.h"

#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "gui/app/FrameHooks.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/FilesViewFormatDlg.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/results/ListPrintJob.h"
#include "gui/results/MyFilDlg.h"
#include "gui/results/MyListView.h"

#include <set>

#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::Find;
using tallowfin::testing::GuiHome;
using tallowfin::testing::WhenModal;
using tallowfin::testing::WhenShown;

namespace {

// Text of about n records of 256 characters, each holding the given words once.
std::string Records(int n, const std::string& words) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        std::string record = words + " ";
        while (record.size() < 250) record += "lorem ";
        record.resize(255, ' ');  // blanks: a NUL would make the file binary
        text += record + "\n";
    }
    return text;
}

// A one-page PDF that reads "the plan" and whose information dictionary holds the title
// as it is given (a literal "(...)" or a hexadecimal "<...>" string).
std::string Pdf(const std::string& title) {
    const std::string content = "BT /F1 12 Tf 72 700 Td (the plan) Tj ET";
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> "
        ">>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Title " + title + " >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// A Library of documents in a private home, indexed by the indexer, and a search over it.
struct Results {
    // extra: that many more files of ten records, each naming the plan once.
    explicit Results(int extra = 0) {
        qputenv("TALLOWFIN_OFFICE", "0");
        app.m_strLocalIndexRoot = home.Path("index").toStdString();
        app.m_strLocalCFGLocation = home.Path("tallowfin.cfg").toStdString();
        app.m_bFilesViewTips = false;
        docs = home.Path("docs");
        Write("big.txt", Records(3, "the plan and the pear"));
        Write("same.txt", Records(3, "a plan"));
        Write("small.txt", Records(1, "one plan only"));
        Write("report.final.txt", Records(1, "plan"));
        Write("page.htm", "<html><head><title>Annual Report</title></head><body>plan</body></html>");
        Write("literal.pdf", Pdf("(Annual Plan)"));
        Write("ref.pdf", Pdf("7 0 R"));  // a title the engine cannot read
        for (int i = 0; i < extra; ++i) Write(QStringLiteral("many/%1.txt").arg(i, 4, 10, QLatin1Char('0')), Records(10, "plan"));
        auto lib = std::make_unique<CLibrary>();
        lib->m_strName = "Lib";
        lib->m_strScope = "2";
        lib->m_strOwner = "o";
        lib->m_strDateCreated = "01/02/2003";
        lib->m_strIndexUpdate = "M";
        lib->m_strRefineType = "N";
        lib->m_strReorgPercent = "99";
        CLibraryFolder folder;
        folder.m_strPath = docs.toStdString();
        folder.m_bSubDirs = extra > 0;
        folder.m_Extensions = {{"*.TXT"}, {"*.HTM"}, {"*.PDF"}};
        lib->m_Folders.push_back(folder);
        app.m_pLibraries.push_back(std::move(lib));
        app.m_pCurLibrary = app.m_pLibraries.back().get();
        {
            CSilentProgress progress;
            CLibraryIndexer pre(app, progress);
            indexed = pre.PreprocessLibrary() == 0;
        }
        CSilentProgress progress;
        indexed = indexed && RunFullIndex(app, progress) == 0;
        prompt.Clear();
        app.m_nResultsView = 1;
    }

    void Write(const QString& name, const std::string& bytes) {
        QDir().mkpath(docs);
        QFile f(docs + QLatin1Char('/') + name);
        QDir().mkpath(QFileInfo(f).path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // Runs the search and shows its result in the view.
    bool Search(const std::string& expression) {
        view.SetSearchEngine(nullptr);
        engine = std::make_unique<CSearchEngine>(app);
        if (engine->Create() != 1 || !engine->ParseSearchExpression(expression) ||
            engine->Run(SearchMode::Verify) != 1)
            return false;
        view.SetSearchEngine(engine.get());
        view.Rebuild();
        return true;
    }

    // Indexes the Library's folder again with the files written since.
    bool Reindex() {
        CSilentProgress progress;
        return RunFullIndex(app, progress) == 0;
    }

    int RowOf(const QString& name) const {
        for (int r = 0; r < view.topLevelItemCount(); ++r)
            if (view.CellText(r, kColPath).endsWith(QLatin1Char('/') + name)) return r;
        return -1;
    }
    QStringList Names() const {
        QStringList names;
        for (int r = 0; r < view.topLevelItemCount(); ++r) {
            const QString path = view.CellText(r, kColPath);
            names << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        }
        return names;
    }
    void Select(std::initializer_list<int> rows) {
        view.clearSelection();
        for (int r : rows) view.topLevelItem(r)->setSelected(true);
    }
    void ClickHeader(int column) {
        QHeaderView* header = view.header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }

    GuiHome home;
    CScriptedPrompt prompt;
    CTallowfinApp app{prompt};
    QString docs;
    bool indexed = false;
    std::unique_ptr<CSearchEngine> engine;
    CMyListView view{app};
};

const std::string kPlan = "FullText(\"plan\")";
// A result whose hits take the view a while to step through.
constexpr int kManyFiles = 2000;

}  // namespace

class FilesViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void ranksAndStars() {
        Results r;
        QVERIFY(r.indexed);
        QVERIFY(r.Search(kPlan));
        QCOMPARE(r.view.topLevelItemCount(), 7);
        // Three hit records for big and same (equal counts: both 100), one for the others (33).
        QCOMPARE(QSet<QString>({r.Names()[0], r.Names()[1]}), QSet<QString>({"big.txt", "same.txt"}));
        QCOMPARE(r.view.CellText(0, kColRank), QStringLiteral("100"));
        QCOMPARE(r.view.CellText(1, kColRank), QStringLiteral("100"));
        for (int row = 2; row < 7; ++row) QCOMPARE(r.view.CellText(row, kColRank), QStringLiteral("33"));
        QCOMPARE(StarsText(100), std::string("    *****"));
        QCOMPARE(StarsText(33), std::string("    *"));
        QCOMPARE(r.view.CellText(0, kColDummy), QStringLiteral("Dummy"));
        QCOMPARE(r.view.CellText(r.RowOf("small.txt"), kColSize), QString::number(256));
        QVERIFY(r.prompt.Texts().empty());

        // The stars as painted: text pixels in the Rank cell of the top row.
        r.view.resize(900, 400);
        r.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        const auto rankInk = [&r] {
            const QImage shot = r.view.viewport()->grab().toImage();
            const QRect row = r.view.visualItemRect(r.view.topLevelItem(0));
            const int left = r.view.header()->sectionViewportPosition(kColRank);
            int ink = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = left; x < left + r.view.header()->sectionSize(kColRank); ++x)
                    if (qGray(shot.pixel(x, y)) < 128) ++ink;
            return ink;
        };
        r.view.clearSelection();
        QVERIFY(rankInk() > 0);

        // A search made only of NOT terms: every file without the pear, no hit counted in
        // any of them, every Rank cell empty and painted blank.
        QVERIFY(r.Search("FullText(NOT \"pear\")"));
        QCOMPARE(r.view.topLevelItemCount(), 6);
        QCOMPARE(r.RowOf("big.txt"), -1);
        for (int row = 0; row < 6; ++row) QCOMPARE(r.view.CellText(row, kColRank), QString());
        r.view.clearSelection();
        QCOMPARE(rankInk(), 0);
    }

    void pathAndTitleFormsAndTheTooltip() {
        Results r;
        QVERIFY(r.Search(kPlan));
        QCOMPARE(r.view.headerItem()->text(kColPath), QStringLiteral("Path"));
        // Path form: the painted cell is the file name; the tooltip names the full path.
        r.view.resize(800, 400);
        r.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        const int row = r.RowOf("report.final.txt");
        const QRect rect = r.view.visualItemRect(r.view.topLevelItem(row));
        const int x = r.view.header()->sectionViewportPosition(kColPath) + 20;
        QTest::mouseMove(r.view.viewport(), QPoint(x, rect.center().y()));
        auto* tip = r.view.findChild<QLabel*>(QStringLiteral("filesViewTip"));
        QTRY_VERIFY(tip->isVisible());
        QCOMPARE(tip->text(), r.docs + QStringLiteral("/report.final.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), tallowfin::testing::kWindowWaitMs);  // hidden by its timer

        r.app.m_strPathTitle = "T";
        r.view.Rebuild();
        QCOMPARE(r.view.headerItem()->text(kColPath), QStringLiteral("Document Title"));
        QCOMPARE(r.view.CellText(r.RowOf("literal.pdf"), kColTitle), QStringLiteral("Annual Plan"));
        QCOMPARE(r.view.CellText(r.RowOf("ref.pdf"), kColTitle), QStringLiteral("ref"));  // falls back to the name
        QCOMPARE(r.view.CellText(r.RowOf("page.htm"), kColTitle), QStringLiteral("Annual Report"));
        QCOMPARE(r.view.CellText(r.RowOf("report.final.txt"), kColTitle), QStringLiteral("report.final"));
        QCOMPARE(r.view.CellText(r.RowOf("page.htm"), kColPath), r.docs + QStringLiteral("/page.htm"));
    }

    // A header click sorts by what the column shows, with the arrow on that column: Rank
    // best first, the others ascending; a second click on the same column turns the order.
    // Path sorts by the file names it shows, not by the folders.
    void sortsByWhatTheColumnsShow() {
        Results r(1);  // many/0000.txt beside the others
        r.Write("zz/aardvark.txt", Records(1, "plan"));
        QVERIFY(r.Reindex());
        QVERIFY(r.Search(kPlan));
        r.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        QHeaderView* header = r.view.header();
        auto arrow = [header] { return std::pair{header->sortIndicatorSection(), header->sortIndicatorOrder()}; };
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(arrow(), std::pair(int(kColRank), Qt::DescendingOrder));  // as built: best first

        r.ClickHeader(kColPath);
        QCOMPARE(r.Names(), QStringList({"0000.txt", "aardvark.txt", "big.txt", "literal.pdf", "page.htm", "ref.pdf",
                                         "report.final.txt", "same.txt", "small.txt"}));
        QCOMPARE(arrow(), std::pair(int(kColPath), Qt::AscendingOrder));
        r.ClickHeader(kColPath);
        QCOMPARE(r.Names().first(), QStringLiteral("small.txt"));
        QCOMPARE(r.Names().last(), QStringLiteral("0000.txt"));
        QCOMPARE(arrow(), std::pair(int(kColPath), Qt::DescendingOrder));

        r.ClickHeader(kColRank);  // from another column: best first
        QCOMPARE(r.view.CellText(0, kColRank), QStringLiteral("100"));
        QCOMPARE(arrow(), std::pair(int(kColRank), Qt::DescendingOrder));
        r.ClickHeader(kColRank);
        QVERIFY(r.view.CellText(0, kColRank).toInt() < 100);
        QCOMPARE(arrow(), std::pair(int(kColRank), Qt::AscendingOrder));

        r.ClickHeader(kColSize);
        QCOMPARE(r.Names().first(), QStringLiteral("page.htm"));
        QCOMPARE(arrow(), std::pair(int(kColSize), Qt::AscendingOrder));
        r.ClickHeader(kColModified);
        QCOMPARE(arrow(), std::pair(int(kColModified), Qt::AscendingOrder));
        r.ClickHeader(kColDummy);  // a column without a key only re-inserts the rows
        QCOMPARE(r.view.topLevelItemCount(), 9);
        r.view.Rebuild();  // rank order again, best first
        QCOMPARE(r.view.CellText(0, kColRank), QStringLiteral("100"));
        QCOMPARE(arrow(), std::pair(int(kColRank), Qt::DescendingOrder));
    }

    // Every cell's text whole, and no width left over: the columns fit their texts and the
    // Path column takes the rest of the window, at 1280 pixels as in a small window.
    void columnsFitTheirTextsAndTheWindow_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1280 px") << 1280;
        QTest::newRow("700 px") << 700;
    }
    void columnsFitTheirTextsAndTheWindow() {
        QFETCH(int, width);
        Results r;
        QVERIFY(r.Search(kPlan));
        r.view.resize(width, 400);
        r.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        QHeaderView* header = r.view.header();
        const QFontMetrics fm(r.view.font());
        for (int row = 0; row < r.view.topLevelItemCount(); ++row)
            for (int column : {int(kColSize), int(kColModified), int(kColPath)}) {
                const QString text = column == kColPath ? r.Names()[row] : r.view.CellText(row, column);
                QVERIFY2(FitTextToWidth(fm, text, header->sectionSize(column)) == text, qPrintable(text));
            }
        QCOMPARE(FitTextToWidth(fm, QString::fromStdString(StarsText(100)), header->sectionSize(kColRank)),
                 QString::fromStdString(StarsText(100)));
        int sum = 0;
        for (int c = 0; c < header->count(); ++c) sum += r.view.isColumnHidden(c) ? 0 : header->sectionSize(c);
        QCOMPARE(sum, r.view.viewport()->width());
        r.view.resize(width + 200, 400);
        QTRY_COMPARE(header->length(), r.view.viewport()->width());
    }

    // A screen reader reads a row as it is painted: the stars, the file name; the keyboard
    // and the reader never stop on the carrier columns.
    void rowsReadAsTheyArePainted() {
        Results r;
        QVERIFY(r.Search(kPlan));
        r.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        for (int column : {int(kColDummy), int(kColTitle)}) QVERIFY(r.view.isColumnHidden(column));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&r.view);
        QVERIFY(table && table->tableInterface());
        QStringList first;
        for (int c = 0; c < table->tableInterface()->columnCount(); ++c)
            if (QAccessibleInterface* cell = table->tableInterface()->cellAt(0, c)) first << cell->text(QAccessible::Name);
        QVERIFY2(first.contains(QStringLiteral("5 of 5 stars")), qPrintable(first.join('|')));
        QVERIFY2(first.contains(r.Names()[0]), qPrintable(first.join('|')));
        QVERIFY2(!first.contains(QStringLiteral("100")), qPrintable(first.join('|')));
        // The keyboard's cell, which a reader announces, is the name, also after a move.
        QCOMPARE(r.view.currentIndex(), r.view.model()->index(0, kColPath));
        r.view.setFocus();
        QTest::keyClick(&r.view, Qt::Key_Down);
        QCOMPARE(r.view.currentIndex(), r.view.model()->index(1, kColPath));
    }

    void dateTextAndShortening() {
        const FileTime t = (1138719845ULL + kFileTimeEpochOffsetSeconds) * 10000000ULL;  // 2006-01-31 15:04:05
        QCOMPARE(DateCellText(t), QStringLiteral("01/31/2006  03:04:05 PM"));

        const QFontMetrics fm(QApplication::font());
        const QString text = QStringLiteral("a rather long text for a narrow column");
        const int full = fm.horizontalAdvance(text);
        QCOMPARE(FitTextToWidth(fm, text, full + 4), text);  // fits exactly
        const QString cut = FitTextToWidth(fm, text, full / 2);
        QVERIFY(cut.endsWith(QStringLiteral("...")) && cut.size() < text.size());
        QVERIFY(fm.horizontalAdvance(cut.chopped(3)) + fm.horizontalAdvance(QStringLiteral("...")) <= full / 2 - 4);
        QCOMPARE(FitTextToWidth(fm, text, fm.horizontalAdvance(QStringLiteral("...")) + 3), text);  // nothing fits
        QCOMPARE(FitTextToWidth(fm, text, 3), text);
    }

    void selectAllTakesTheRowsAboveTheVisibleOnes() {
        Results r;
        QVERIFY(r.Search(kPlan));
        r.view.resize(400, 90);
        r.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        r.view.verticalScrollBar()->setValue(r.view.verticalScrollBar()->maximum());
        QTest::keyClick(&r.view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(r.view.selectionModel()->selectedRows().size(), 7);
        QCOMPARE(r.view.verticalScrollBar()->value(), r.view.verticalScrollBar()->maximum());
    }

    void hitsArrangement() {
        Results r;
        QVERIFY(r.Search("FullText(\"plan\" OR \"pear\")"));
        QCOMPARE(r.view.selectedItems(), QList<QTreeWidgetItem*>{r.view.topLevelItem(0)});  // a new list has its row
        r.view.clearSelection();
        r.view.OnHitsCommand();
        QCOMPARE(r.prompt.Texts(), std::vector<std::string>{"Select a file to display its hits."});
        QVERIFY(r.view.HitsShown());

        // small.txt loses its hit after the search: the hits arrangement drops it.
        r.Write("small.txt", Records(1, "nothing here"));
        const int big = r.RowOf("big.txt");
        r.Select({big});
        r.view.OnHitsCommand();
        QCOMPARE(r.RowOf("small.txt"), -1);
        QCOMPARE(r.view.topLevelItemCount(), 6 + 2);  // big has three hit rows
        const int first = r.RowOf("big.txt");
        QVERIFY(r.view.CellText(first, kColTextArea).contains(QStringLiteral("plan")));
        QCOMPARE(r.view.CellText(first + 1, kColRank), QStringLiteral("-1"));
        QCOMPARE(r.view.CellText(first + 1, kColPath), QString());
        QCOMPARE(r.view.CellText(first + 2, kColHitPath), r.docs + QStringLiteral("/big.txt"));
        // The text-area cell is painted with the terms white on black, the rest plain.
        r.view.resize(1300, 400);
        r.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        r.view.clearSelection();
        const QImage shot = r.view.viewport()->grab().toImage();
        const QRect row = r.view.visualItemRect(r.view.topLevelItem(first));
        const int left = r.view.header()->sectionViewportPosition(kColTextArea);
        // A term's box shows as a long run of black along the row's top line, which glyphs never give.
        int run = 0, longest = 0, light = 0;
        for (int x = left; x < left + 300; ++x) {
            const QColor c = shot.pixelColor(x, row.top());
            run = c == QColor(0, 0, 0) ? run + 1 : 0;
            longest = std::max(longest, run);
            if (qGray(c.rgb()) > 200) ++light;
        }
        QVERIFY2(longest > 10 && light > 50, qPrintable(QStringLiteral("%1 black %2 light").arg(longest).arg(light)));

        // HITS on a file row of the hits arrangement, below big's hit rows and where
        // small.txt's row is gone: that file's hits, whatever its row's position.
        const int lastRow = r.view.topLevelItemCount() - 1;
        const QString lastFile = r.view.CellText(lastRow, kColPath);
        QVERIFY(!lastFile.isEmpty());
        r.Select({lastRow});
        r.view.OnHitsCommand();
        QCOMPARE(r.view.topLevelItemCount(), 6);
        QCOMPARE(r.view.CellText(r.view.topLevelItemCount() - 1, kColHitPath), lastFile);
        r.Select({r.RowOf("big.txt")});
        r.view.OnHitsCommand();
        QCOMPARE(r.view.topLevelItemCount(), 6 + 2);

        // The continuing row opens its own hit; a file's only row opens at 0.
        r.Select({first + 2});
        QCOMPARE(r.view.CurrentPath(), r.docs + QStringLiteral("/big.txt"));
        QVERIFY(r.view.CurrentHitPosition() >= 2 * 256);
        const int other = first == 0 ? 3 : 0;
        r.Select({other});
        QCOMPARE(r.view.CurrentPath(), r.view.CellText(other, kColPath));
        QCOMPARE(r.view.CurrentHitPosition(), 0);

        // The terms white on black, the rest plain; an earlier start wins.
        const auto pieces = r.view.HighlightPieces(QStringLiteral("the plan and the pear"));
        const std::vector<std::pair<QString, bool>> expected{
            {"the ", false}, {"plan", true}, {" and the ", false}, {"pear", true}};
        QCOMPARE(pieces, expected);

        // The show-hits message returns to the files arrangement, then expands the last hits row.
        r.view.OnFilesCommand();
        QCOMPARE(r.view.topLevelItemCount(), 7);
        QVERIFY(!r.view.HitsShown());

        r.app.m_strCombine = "Y";
        r.view.Rebuild();
        QVERIFY(r.view.HitsShown());
        int rows = 0;
        for (int row = 0; row < r.view.topLevelItemCount(); ++row)
            if (!r.view.CellText(row, kColTextArea).isEmpty()) ++rows;
        QCOMPARE(rows, r.view.topLevelItemCount());  // every row shows a hit
        QCOMPARE(r.view.topLevelItemCount(), 3 + 3 + 4);
    }

    void overlappingTermsTheEarlierWins() {
        Results r;
        QVERIFY(r.Search("FullText(\"plan*\" OR \"planning\")"));
        const auto pieces = r.view.HighlightPieces(QStringLiteral("planning"));
        const std::vector<std::pair<QString, bool>> expected{{"plan", true}, {"ning", false}};
        QCOMPARE(pieces, expected);
    }

    void exportWritesAnEmptyLineForAContinuingRow() {
        Results r;
        QVERIFY(r.Search(kPlan));
        r.view.clearSelection();
        r.view.OnExportList();
        QCOMPARE(r.prompt.Texts(), std::vector<std::string>{"No items selected. Try again."});
        r.Select({r.RowOf("big.txt")});
        r.view.OnHitsCommand();
        const int first = r.RowOf("big.txt");
        r.Select({first, first + 1});
        const QString file = r.home.Path("list.txt");
        WhenModal(QStringLiteral("MyFilDlg"), [&](QDialog* dlg) {
            auto* files = static_cast<QFileDialog*>(dlg);
            QCOMPARE(files->windowTitle(), QStringLiteral("Select File to Receive Hits List"));
            QCOMPARE(files->directory().absolutePath(), QDir::homePath());
            // Typed as a user types it: selectFile() leaves the name box alone once the box
            // has the keyboard focus, which it gets as soon as the dialog is activated.
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(file);
            dlg->accept();
        });
        r.view.OnExportList();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), r.docs + QStringLiteral("/big.txt\n\n"));
        QCOMPARE(r.prompt.Texts().back(), "The list has been written to " + file.toStdString() + "\n");
    }

    void copyThroughTheFolderPicker() {
        Results r;
        QVERIFY(r.Search(kPlan));
        r.Select({r.RowOf("small.txt"), r.RowOf("page.htm")});
        const QString out = r.home.Path("out");
        QDir().mkpath(out);
        WhenModal(QStringLiteral("FolderDialog"), [&](QDialog* dlg) {
            auto* files = static_cast<QFileDialog*>(dlg);
            files->setDirectory(out);  // with no name typed, the dialog takes the folder it shows
            if (auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clear();
            dlg->accept();
        });
        r.view.OnCopyFiles();
        QVERIFY(QFile::exists(out + QStringLiteral("/small.txt")));
        QVERIFY(QFile::exists(out + QStringLiteral("/page.htm")));
        QCOMPARE(r.prompt.Texts(), std::vector<std::string>{"The files have been copied to " + out.toStdString() + "\n"});
    }

    void formatFilesView() {
        Results r;
        QVERIFY(r.Search(kPlan));
        const int fitted = r.view.header()->sectionSize(kColPath);
        r.view.header()->resizeSection(kColPath, 300);
        QCOMPARE(r.view.State().m_Widths[kColPath], 300);
        QCOMPARE(r.view.State().m_Widths[kColTitle], 300);
        WhenModal(QStringLiteral("FilesViewFormatDlg"), [](QDialog* dlg) {
            Find<QCheckBox>(dlg, "checkRank")->setChecked(false);
            Find<QPushButton>(dlg, "cancelButton")->click();
        });
        r.view.OnFormat();
        QCOMPARE(r.app.m_strRank, std::string("Y"));  // Cancel keeps the settings ...
        QCOMPARE(r.view.State().m_Widths[kColPath], 150);  // ... and still forgets the widths set
        QCOMPARE(r.view.header()->sectionSize(kColPath), fitted);

        WhenModal(QStringLiteral("FilesViewFormatDlg"), [](QDialog* dlg) {
            QVERIFY(Find<QCheckBox>(dlg, "checkSize")->isChecked());
            Find<QCheckBox>(dlg, "checkRank")->setChecked(false);
            Find<QRadioButton>(dlg, "radioTitle")->setChecked(true);
            Find<QPushButton>(dlg, "okButton")->click();
        });
        r.view.OnFormat();
        QCOMPARE(r.app.m_strRank, std::string("N"));
        QCOMPARE(r.app.m_strPathTitle, std::string("T"));
        QCOMPARE(r.view.header()->sectionSize(kColRank), 0);
        QCOMPARE(r.view.headerItem()->text(kColRank), QString());
        // The choice is saved with the configuration.
        QFile cfg(QString::fromStdString(r.app.m_strLocalCFGLocation));
        QVERIFY(cfg.open(QIODevice::ReadOnly));
        QVERIFY(cfg.readAll().contains("Rank=N"));
    }

    // The files arrangement printed: every column on the page, the headings apart, each
    // size and date whole on one line, each path on at most two lines.
    void printedFilesListIsReadable() {
        Results r;
        QVERIFY(r.Search(kPlan));
        r.view.resize(480, 600);  // a narrow window: the screen's widths are no guide
        r.view.Rebuild();
        const QString file = r.home.Path("files.pdf");
        {
            QPdfWriter writer(file);
            writer.setResolution(144);
            CListPrintJob(r.view).PrintTo(writer);
        }
        std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file.toStdString()));
        QVERIFY(doc);
        QCOMPARE(doc->pages(), 1);
        std::unique_ptr<poppler::page> page(doc->create_page(0));
        std::vector<std::pair<std::string, poppler::rectf>> boxes;
        for (const poppler::text_box& b : page->text_list()) boxes.emplace_back(b.text().to_latin1(), b.bbox());
        auto boxOf = [&](const std::string& word) {
            for (const auto& [text, box] : boxes)
                if (text == word) return box;
            return poppler::rectf();
        };
        // The headings, left to right without overlapping.
        const std::vector<std::string> headings{"Rank", "Path", "File", "Size", "Last"};  // "Modified" has a ligature
        for (size_t i = 0; i + 1 < headings.size(); ++i) {
            const poppler::rectf a = boxOf(headings[i]), b = boxOf(headings[i + 1]);
            QVERIFY2(a.width() > 0 && b.width() > 0, headings[i].c_str());
            QVERIFY2(a.right() <= b.left(), headings[i].c_str());
        }
        for (int row = 0; row < r.view.topLevelItemCount(); ++row) {
            const std::string size = r.view.CellText(row, kColSize).toStdString();
            QVERIFY2(boxOf(size).width() > 0, size.c_str());  // printed whole
            const std::string date = r.view.CellText(row, kColModified).section(QLatin1Char(' '), 0, 0).toStdString();
            QVERIFY2(boxOf(date).width() > 0, date.c_str());
        }
        // A path's lines: the boxes of the Path column between its heading and File's.
        const poppler::rectf path = boxOf("Path"), size = boxOf("File");
        std::set<int> lines;
        for (const auto& [text, box] : boxes)
            if (box.left() >= path.left() - 1 && box.right() <= size.left() && box.top() > path.bottom())
                lines.insert(int(box.top()));
        QVERIFY2(int(lines.size()) <= 2 * r.view.topLevelItemCount(), qPrintable(QString::number(lines.size())));
    }

    void printedPageShowsTheHeaderAndAHighlightedRow() {
        Results r;
        QVERIFY(r.Search(kPlan));
        r.Select({r.RowOf("small.txt")});
        r.view.OnHitsCommand();
        r.app.m_nResultsView = 2;
        r.Select({r.RowOf("small.txt")});
        const QString file = r.home.Path("page.pdf");
        {
            QPdfWriter writer(file);
            writer.setResolution(144);
            CListPrintJob(r.view).PrintTo(writer);
        }
        std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file.toStdString()));
        QVERIFY(doc);
        std::unique_ptr<poppler::page> page(doc->create_page(0));
        const QByteArray utf8(page->text().to_utf8().data(), static_cast<qsizetype>(page->text().to_utf8().size()));
        const std::string text = QString::fromUtf8(utf8).replace(QChar(0xFB01), QStringLiteral("fi")).toStdString();
        QVERIFY2(text.find("Tallowfin Hits View") != std::string::npos, text.c_str());
        QVERIFY(text.find("Page 1") != std::string::npos);
        QVERIFY(text.find("small.txt") != std::string::npos);  // the centred title: the current file
        QVERIFY(text.find("Text area containing Search hit") != std::string::npos);

        // The term "plan" of the row is printed white on black.
        poppler::rectf box;
        for (const poppler::text_box& b : page->text_list())
            if (b.text().to_latin1() == "plan") box = b.bbox();
        QVERIFY(box.width() > 0);
        poppler::page_renderer renderer;
        const poppler::image image = renderer.render_page(page.get(), 72, 72);
        QVERIFY(image.is_valid());
        const QImage rendered(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                              image.bytes_per_row(), QImage::Format_ARGB32);
        int dark = 0, total = 0;
        for (int y = int(box.top()) + 1; y < int(box.bottom()); ++y)
            for (int x = int(box.left()) + 1; x < int(box.right()); ++x, ++total)
                if (qGray(rendered.pixel(x, y)) < 64) ++dark;
        QVERIFY2(dark * 2 > total, qPrintable(QStringLiteral("%1 of %2 dark").arg(dark).arg(total)));
    }

    // The road in the main window: FILES shows the result, HITS expands the selected top
    // file, and a double-click on one of its hits opens the document at that hit.
    void filesHitsAndDoubleClickInTheMainWindow() {
        Results r;
        QVERIFY(r.Search(kPlan));
        CMainFrame frame(r.app);
        InstallFrameHooks(frame);
        CMyListView* view = frame.FilesView();
        view->SetSearchEngine(r.engine.get());
        frame.resize(900, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.OnFiles();
        QTRY_COMPARE(view->topLevelItemCount(), 7);
        QVERIFY(frame.Action(32862)->isEnabled());  // Copy Files to Folder
        QCOMPARE(view->selectedItems(), QList<QTreeWidgetItem*>{view->topLevelItem(0)});  // the top file, at once
        // Ctrl+A, the Edit menu's Select All, takes every row; a click takes one again.
        QTest::keyClick(&frame, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->selectionModel()->selectedRows().size(), 7);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->topLevelItem(0)).center());
        QCOMPARE(view->selectedItems(), QList<QTreeWidgetItem*>{view->topLevelItem(0)});
        const QString top = view->CellText(0, kColPath);
        frame.OnHits();  // given in the Files view: the view's own Hits command
        QVERIFY(view->HitsShown());
        QCOMPARE(view->topLevelItemCount(), 7 + 2);
        QCOMPARE(view->CellText(2, kColRank), QStringLiteral("-1"));
        const qint64 position = view->CellText(2, kColHitPos).toLongLong();
        QVERIFY(position > 0);
        view->scrollToItem(view->topLevelItem(2));
        const QRect rect = view->visualItemRect(view->topLevelItem(2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_COMPARE(frame.CurrentView(), static_cast<QWidget*>(frame.DocView()));
        QCOMPARE(frame.DocView()->DocPath(), top);
        // The document is shown with the term of that hit selected.
        QVERIFY(frame.DocView()->textCursor().selectionStart() >= position);
        QCOMPARE(frame.DocView()->textCursor().selectedText().toLower(), QStringLiteral("plan"));
        QVERIFY(r.prompt.Texts().empty());
    }

    // Combine over a large result: the progress of finding the hits comes up; Cancel from
    // it stops the build after the file in hand, the rows found so far stay, and the
    // view takes clicks again.
    void cancelWhileCombiningHits() {
        Results r(kManyFiles);
        QVERIFY(r.indexed);
        QVERIFY(r.Search(kPlan));
        QCOMPARE(r.view.topLevelItemCount(), kManyFiles + 7);
        r.view.resize(900, 500);
        r.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));

        // The progress comes up at once here, so that the test does not hang on the
        // speed of the machine; the click lands while the build is still running.
        r.view.SetHitsProgressDelay(0);
        bool cancelled = false;
        WhenShown(QStringLiteral("hitsProgress"), [&cancelled](QWidget* d) {
            QTest::mouseClick(Find<QPushButton>(d, "cancelButton"), Qt::LeftButton);
            cancelled = true;
        });
        r.app.m_strCombine = "Y";
        r.view.Rebuild();
        QVERIFY(cancelled);
        QVERIFY(r.view.HitsShown());
        const int rows = r.view.topLevelItemCount();
        // The files listed before the Cancel, each with its ten hits; none after it.
        QVERIFY2(rows >= 10 && rows < kManyFiles * 10 && rows % 10 == 0, qPrintable(QString::number(rows)));
        for (int row = 0; row < rows; row += 10) {
            QVERIFY(!r.view.CellText(row, kColPath).isEmpty());
            QCOMPARE(r.view.CellText(row + 9, kColHitPath), r.view.CellText(row, kColPath));
        }
        QVERIFY(!QApplication::activeModalWidget());
        const QRect second = r.view.visualItemRect(r.view.topLevelItem(1));
        QTest::mouseClick(r.view.viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(r.view.CurrentPath(), r.view.CellText(0, kColPath));
        QCOMPARE(r.view.CurrentHitPosition(), r.view.CellText(1, kColHitPos).toLongLong());
    }

    // The view is shown again while the progress of a Combine build is up (the main
    // window restored from the task bar): the rebuild that a show asks for waits until
    // the list in hand is done, instead of starting over inside it.
    void showDuringTheHitsBuildWaitsForIt() {
        Results r(kManyFiles);
        QVERIFY(r.indexed);
        QVERIFY(r.Search(kPlan));
        r.view.resize(900, 500);
        r.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        const int all = kManyFiles * 10 + 3 + 3 + 5;  // every hit of the result, one row each

        r.view.SetHitsProgressDelay(0);
        int shows = 0;
        WhenShown(QStringLiteral("hitsProgress"), [&r, &shows](QWidget*) {
            r.view.hide();
            r.view.show();
            ++shows;
        });
        r.app.m_strCombine = "Y";
        r.view.Rebuild();
        QCOMPARE(shows, 1);
        QCOMPARE(r.view.topLevelItemCount(), all);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 60000);  // the waiting rebuild
        QTest::qWait(50);
        QCOMPARE(r.view.topLevelItemCount(), all);
        QCOMPARE(r.view.CellText(9, kColHitPath), r.view.CellText(0, kColPath));
    }

    void printPreviewAnswersWithItsMessage() {
        Results r;
        r.view.OnPrintPreview();
        QCOMPARE(r.prompt.Texts(), std::vector<std::string>{"Print preview not supported for this view."});
    }
};

QTEST_MAIN(FilesViewTest)
#include "FilesViewTest.moc"
