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
        const int first = viewer.MatchIndex();
        QVERIFY(viewer.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));
        QCOMPARE(viewer.MatchPage(), 1);
        QVERIFY(viewer.MatchIndex() > first);
        QVERIFY(viewer.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));
        QCOMPARE(viewer.MatchPage(), 2);
        QCOMPARE(viewer.CurrentPage(), 2);
        QVERIFY(!viewer.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));

        viewer.Top();
        QCOMPARE(viewer.CurrentPage(), 0);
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
