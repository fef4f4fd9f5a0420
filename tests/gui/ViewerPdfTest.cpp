// The PDF viewer: a PDF opens inside its host window at the page of the term, Next
// walks the occurrences, Top and Bottom go to the first and last page, and match case,
// whole words and wildcards follow the term's find flags.
#include "GuiTestSupport.h"

#include "core/results/DocumentKind.h"
#include "gui/viewers/PdfViewer.h"

#include <QPdfDocument>
#include <QPdfView>
#include <QTest>

using namespace tallowfin;
using namespace tallowfin::gui;

namespace {

const QString kPdf = QStringLiteral(TALLOWFIN_TEST_DATA "/gui/fixtures/viewers/harbour.pdf");

CFindFlags Flags(const QString& term) { return TermFindFlags(term.toStdString()); }

// The occurrence is marked where the page shows it: the view as drawn has its page
// where the mark is computed from (white paper inside, the dark backdrop just left of
// it), and the mark, inside the window, holds the highlight colour and dark letters.
void VerifyMarkShown(CPdfPageView* view) {
    QTRY_VERIFY(view->isVisible());
    const QRect page = view->PageRect(view->MarkPage());
    const QRect mark = view->MarkRect().toAlignedRect();
    QVERIFY(!mark.isEmpty());
    QVERIFY2(view->viewport()->rect().contains(mark), "the mark is scrolled into the window");
    QVERIFY(page.contains(mark));
    // The pages are drawn in the background: the letters come when they are ready.
    QImage shot;
    auto darkInMark = [&] {
        shot = view->viewport()->grab().toImage();
        int dark = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x) dark += QColor(shot.pixel(x, y)).lightness() < 90;
        return dark;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(darkInMark() > 0, "the word's letters lie under the mark", tallowfin::testing::kWindowWaitMs);
    const QPoint inside = page.topLeft() + QPoint(3, std::max(3, -page.top() + 3));
    QCOMPARE(QColor(shot.pixel(inside)), QColor(Qt::white));
    QVERIFY(QColor(shot.pixel(page.left() - 2, inside.y())) != QColor(Qt::white));
    int highlight = 0;
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x) {
            const QColor c(shot.pixel(x, y));
            highlight += c.red() > 200 && c.green() > 170 && c.blue() < 80;
        }
    QVERIFY2(highlight > mark.width() * mark.height() / 4, "the mark's paper is highlighted");
}

}  // namespace

class ViewerPdfTest : public QObject {
    Q_OBJECT

private slots:
    void opensAtTheTermAndWalksToTheEnd() {
        QWidget host;
        host.resize(600, 500);
        host.show();
        CPdfViewer viewer(&host);
        QCOMPARE(viewer.OpenAndFind(kPdf, QStringLiteral("herring"), Flags(QStringLiteral("herring"))),
                 OpenResult::Found);
        QCOMPARE(viewer.PageCount(), 3);
        // The view covers the host window and follows its size.
        QVERIFY(viewer.View()->isVisible());
        QCOMPARE(viewer.View()->geometry(), host.rect());
        host.resize(700, 400);
        QCOMPARE(viewer.View()->geometry(), host.rect());

        // Page 1 has "herring", "Herrings" (not a whole word) and "herring-boat"; page 2 one more.
        QCOMPARE(viewer.MatchPage(), 1);
        QCOMPARE(viewer.CurrentPage(), 1);
        VerifyMarkShown(viewer.View());
        if (QTest::currentTestFailed()) return;
        const int first = viewer.MatchIndex();
        const QRectF firstMark = viewer.View()->MarkRect();
        QVERIFY(viewer.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));
        QCOMPARE(viewer.MatchPage(), 1);
        QVERIFY(viewer.MatchIndex() > first);
        VerifyMarkShown(viewer.View());
        if (QTest::currentTestFailed()) return;
        QVERIFY(viewer.View()->MarkRect() != firstMark);
        QVERIFY(viewer.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));
        QCOMPARE(viewer.MatchPage(), 2);
        QCOMPARE(viewer.CurrentPage(), 2);
        VerifyMarkShown(viewer.View());
        if (QTest::currentTestFailed()) return;
        QVERIFY(!viewer.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));

        viewer.Top();
        QCOMPARE(viewer.CurrentPage(), 0);
        QCOMPARE(viewer.View()->MarkPage(), -1);
        // After Top, Next starts again from the first page.
        QVERIFY(viewer.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));
        QCOMPARE(viewer.MatchPage(), 1);
        viewer.Bottom();
        QCOMPARE(viewer.CurrentPage(), 2);

        viewer.Close();
        QVERIFY(!viewer.View());
        QCOMPARE(viewer.PageCount(), 0);
    }

    void caseWholeWordsAndWildcards() {
        QWidget host;
        host.resize(600, 500);
        CPdfViewer viewer(&host);
        struct Case {
            const char* term;
            OpenResult result;
            int page;
        } cases[] = {
            {"Herring", OpenResult::NotFound, 0},   // match case, and "Herrings" is no whole word
            {"HERRINGS", OpenResult::NotFound, 0},  // match case
            {"herrings", OpenResult::Found, 1},     // no capital: any case
            {"herr", OpenResult::NotFound, 0},      // whole words
            {"herr*", OpenResult::Found, 1},        // a wildcard: parts of words, any case
            {"h?rring", OpenResult::Found, 1},
            {"noon", OpenResult::Found, 1},
            {"landed", OpenResult::Found, 2},
            {"weather", OpenResult::Found, 0},
        };
        for (const Case& c : cases) {
            const QString term = QLatin1String(c.term);
            QCOMPARE(viewer.OpenAndFind(kPdf, term, Flags(term)), c.result);
            QCOMPARE(viewer.CurrentPage(), c.page);
        }
    }

    void aFileThatIsNoPdfIsNotOpened() {
        QWidget host;
        CPdfViewer viewer(&host);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("fake.pdf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a PDF at all");
        f.close();
        QCOMPARE(viewer.OpenAndFind(f.fileName(), QStringLiteral("x"), Flags(QStringLiteral("x"))), OpenResult::NotOpened);
        QVERIFY(!viewer.View());
        QCOMPARE(viewer.OpenAndFind(dir.filePath(QStringLiteral("missing.pdf")), QString(), CFindFlags()),
                 OpenResult::NotOpened);
    }

    void termPatternEscapesEverythingButWildcards() {
        const QRegularExpression p = PdfTermPattern(QStringLiteral("a.b(c"), Flags(QStringLiteral("a.b(c")));
        QVERIFY(p.isValid());
        QVERIFY(p.match(QStringLiteral("x a.b(c y")).hasMatch());
        QVERIFY(!p.match(QStringLiteral("x aXb(c y")).hasMatch());
    }
};

QTEST_MAIN(ViewerPdfTest)
#include "ViewerPdfTest.moc"
