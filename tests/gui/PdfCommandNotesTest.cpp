// The word processor's own commands while a PDF is shown over the document view: each
// answers with its note and leaves the document beneath (and its file) untouched; once
// the PDF is closed they act again.
#include "GuiTestSupport.h"

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "gui/app/FrameHooks.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/DocumentDispatch.h"
#include "gui/results/wordproc/TallowfinView.h"

#include <QAction>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QTest>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::GuiHome;

namespace {

const QString kPdf = QStringLiteral(TALLOWFIN_TEST_DATA "/gui/fixtures/viewers/harbour.pdf");
const QByteArray kLetter = "Dear harbour master,\nthe herring came in at dawn.\n";

const std::string kSaveNote = "To save the document use the Save icon on the PDF window.";
const std::string kPrintNote = "To print the document use the Print icon on the PDF window.";
const std::string kPreviewNote = "Print Preview function is not available using the PDF window.";
const std::string kEditNote = "To edit the document use the edit icons on the PDF window.";

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class PdfCommandNotesTest : public QObject {
    Q_OBJECT

private slots:
    void commandsAnswerWithNotesWhileAPdfIsShown() {
        GuiHome home;
        qputenv("TALLOWFIN_OFFICE", "0");
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        QVERIFY(app.StartUp());
        app.SetAllTips(false);
        CMainFrame frame(app);
        InstallFrameHooks(frame);
        frame.resize(800, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        // A letter open in the word processor, with its file on disk.
        const QString letter = home.Path(QStringLiteral("letter.txt"));
        {
            QFile f(letter);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kLetter);
        }
        CTallowfinView* view = frame.DocView();
        QVERIFY(view->OpenDocument(letter));
        view->selectAll();

        // The PDF shown at its hit over the document view.
        CDocumentDispatch* dispatch = DocumentDispatch(frame);
        QVERIFY(dispatch);
        dispatch->m_fnTerms = [] { return QStringList{QStringLiteral("herring")}; };
        dispatch->OpenResultDocument(kPdf, 0);
        auto* pdf = view->findChild<QPdfView*>(QStringLiteral("pdfView"));
        QVERIFY(pdf && pdf->isVisible());
        QCOMPARE(pdf->pageNavigator()->currentPage(), 1);
        QVERIFY(prompt.Texts().empty());
        const QString before = view->toPlainText();

        // Any dialog a command opened (a file, print or colour dialog) is a failure.
        QStringList dialogs;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogs << modal->metaObject()->className();
                modal->close();
            }
        });
        watch.start(5);

        const struct {
            const char* action;
            const std::string& note;
        } cases[] = {
            {"actionFileSave", kSaveNote},      {"actionFileSaveAs", kSaveNote}, {"actionFilePrint", kPrintNote},
            {"actionFilePrintPreview", kPreviewNote},
            {"actionUndo", kEditNote},          {"actionCut", kEditNote},        {"actionCopy", kEditNote},
            {"actionPaste", kEditNote},         {"actionDateTime", kEditNote},   {"actionPeriod", kEditNote},
            {"actionSpace", kEditNote},         {"actionBackspace", kEditNote},  {"actionNewLine", kEditNote},
            {"actionTab", kEditNote},           {"actionBold", kEditNote},       {"actionItalic", kEditNote},
            {"actionAlignCenter", kEditNote},   {"actionBullets", kEditNote},    {"actionColor", kEditNote},
        };
        for (const auto& c : cases) {
            auto* action = frame.findChild<QAction*>(QLatin1String(c.action));
            QVERIFY2(action, c.action);
            QVERIFY2(action->isEnabled(), c.action);
            prompt.Clear();
            action->trigger();
            QCoreApplication::processEvents();
            QVERIFY2(prompt.Texts() == std::vector<std::string>{c.note}, c.action);
            QVERIFY2(view->toPlainText() == before, c.action);
            QVERIFY2(!view->document()->isModified(), c.action);
        }
        // The format bar shows the document's format, not the refused click.
        QVERIFY(!frame.findChild<QAction*>(QStringLiteral("actionBold"))->isChecked());

        // The keyboard shortcuts, pressed in the PDF view, give the same notes; the editing
        // keys go to the PDF view, not to the document beneath.
        prompt.Clear();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(pdf, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(pdf, Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(pdf, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(prompt.Texts(), (std::vector<std::string>{kSaveNote, kPrintNote}));

        watch.stop();
        QVERIFY2(dialogs.isEmpty(), qPrintable(dialogs.join(QLatin1Char(' '))));
        QCOMPARE(ReadAll(letter), kLetter);
        QCOMPARE(view->toPlainText(), before);
        QCOMPARE(pdf->pageNavigator()->currentPage(), 1);

        // With the PDF closed the word processor's commands act again.
        dispatch->CloseExternalViewer();
        prompt.Clear();
        view->selectAll();
        frame.findChild<QAction*>(QStringLiteral("actionPeriod"))->trigger();
        QVERIFY(prompt.Texts().empty());
        QCOMPARE(view->toPlainText(), QStringLiteral("."));
        QVERIFY(!view->RefusedForPdf(CTallowfinView::PdfNote::Save));
    }
};

QTEST_MAIN(PdfCommandNotesTest)
#include "PdfCommandNotesTest.moc"
