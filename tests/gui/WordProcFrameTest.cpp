// The word processor in the main window: its format bar and ruler, the Exit question,
// and a large file walked a segment at a time with Top, Bottom and the block keys.
#include "core/platform/Prompt.h"
#include "gui/app/FrameHooks.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/DocumentDispatch.h"
#include "gui/results/wordproc/FormatBar.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "GuiTestSupport.h"
#include "support/TestLibrary.h"

#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QToolBar>

using namespace tallowfin;
using namespace tallowfin::gui;

// Drives the word processor through toolbar commands, window closing, frame calls and key presses,
// then reads back the document, the title and the prompt texts. The tests with a main window build
// the app first, then the frame, then install the frame hooks, and look up the bars or the
// dispatcher after that. CScriptedPrompt takes the place of message boxes: an answer is queued
// before the action that asks, and the texts it was given are checked afterwards.
class WordProcFrameTest : public QObject {
    Q_OBJECT
private slots:
    void formatBarAndRulerActOnTheSelection() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        CFormatBar bar(view);
        view.setPlainText(QStringLiteral("plain words here"));
        QTextCursor c(view.document());
        c.setPosition(6);
        c.setPosition(11, QTextCursor::KeepAnchor);
        view.setTextCursor(c);
        bar.Command("actionBold")->trigger();
        bar.Command("actionAlignCenter")->trigger();
        QTextCursor at(view.document());
        // charFormat() describes the character before the cursor, so position 8 reads the "o" at
        // index 7, inside the bold range 6 to 11, and position 3 below reads index 2, outside it.
        at.setPosition(8);
        QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
        at.setPosition(3);
        QCOMPARE(at.charFormat().fontWeight() == QFont::Bold, false);
        // Alignment belongs to the block, so the whole paragraph is centred though one word is
        // selected.
        QCOMPARE(view.document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(bar.Command("actionBold")->isChecked());
        bar.Command("actionBullets")->trigger();
        QVERIFY(view.textCursor().currentList());
        // A stop is added where none is near, and the list stays sorted: 150 lies 42 from its
        // closest neighbour and goes in. Below, 94 is 2 away from 96 and removes that stop
        // instead.
        QCOMPARE(ToggleTabStop({96.0, 192.0}, 150.0), (QList<qreal>{96.0, 150.0, 192.0}));
        QCOMPARE(ToggleTabStop({96.0, 192.0}, 94.0), (QList<qreal>{192.0}));
    }

    void exitAsksToSaveAModifiedDocument() {
        tallowfin::testing::GuiHome home;
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        CMainFrame frame(app);
        InstallFrameHooks(frame);
        QVERIFY(frame.findChild<QToolBar*>(QStringLiteral("formatBar")));
        QVERIFY(frame.findChild<QToolBar*>(QStringLiteral("rulerBar")));
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // textCursor() returns a copy, but the insertion goes to the document they share, which
        // puts the star in the title.
        frame.DocView()->textCursor().insertText(QStringLiteral("unsaved"));
        QVERIFY(frame.windowTitle().endsWith(QStringLiteral(" *")));
        // The answer has to be queued first, because close() asks its question and returns within
        // the one call. Cancel makes it return false.
        prompt.Answer(IDCANCEL);
        QVERIFY(!frame.close());
        QVERIFY(frame.isVisible());
        QCOMPARE(prompt.Texts().back(), std::string("Save changes to Untitled?"));
        prompt.Answer(IDNO);
        QVERIFY(frame.close());
    }
    void aLargeFileIsWalkedASegmentAtATime() {
        tallowfin::testing::GuiHome home;
        qputenv("TALLOWFIN_OFFICE", "0");
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        app.StartUp();
        CMainFrame frame(app);
        InstallFrameHooks(frame);
        app.m_strLocalIndexRoot = home.Path(QStringLiteral("index")).toStdString();
        QDir().mkpath(home.Path(QStringLiteral("index/Books")));
        app.m_pLibraries.push_back(tallowfin::testing::MakeTestLibrary("Books", home.Path().toStdString(), {"*.TXT"}));
        app.SelectCurrentLibrary("Books");
        // 25 blocks of lines, each line naming its block; the hit's block holds "needle".
        QByteArray bytes;
        for (int block = 0; block < 25; ++block) {
            QByteArray line = "block " + QByteArray::number(block) + (block == 12 ? " needle" : "") + "\n";
            QByteArray part;
            while (part.size() + line.size() <= 100'000) part += line;
            // Lines are kept whole and spaces fill the rest, so a block is exactly 100,000 bytes.
            // "block 10" with its newline is 9 bytes; 11,111 of them make 99,999, and one space is
            // added.
            part += QByteArray(100'000 - part.size(), ' ');
            bytes += part;
        }
        QFile big(home.Path(QStringLiteral("big.txt")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(bytes);
        big.close();

        CDocumentDispatch* dispatch = DocumentDispatch(frame);
        QVERIFY(dispatch);
        dispatch->m_fnTerms = [] { return QStringList{QStringLiteral("needle")}; };
        // 1,234,567 divided by 100,000 gives block 12, with 34,567 bytes left over. Lines there
        // are 16 bytes long, so the hit falls 7 bytes into a line, just before the "needle" at
        // byte 9.
        dispatch->OpenResultDocument(big.fileName(), 1'234'567);
        CTallowfinView* view = frame.DocView();
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 12 of 25 blocks from big.txt")));
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("needle"));
        QCOMPARE(view->SearchTerms(), QStringList{QStringLiteral("needle")});

        // Top leaves the loaded segment and brings in block 0; it does not stop at the start of
        // block 12.
        frame.OnTop();
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 0 of 25 blocks from big.txt")));
        QVERIFY(view->toPlainText().startsWith(QStringLiteral("block 0\n")));
        QCOMPARE(view->textCursor().position(), 0);
        frame.OnBottom();  // the block that holds the last byte
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 24 of 25 blocks from big.txt")));
        // characterCount() includes the final paragraph separator, so the last cursor position is
        // one less.
        QCOMPARE(view->textCursor().position(), view->document()->characterCount() - 1);
        // Ctrl+Home in the view is Top; Ctrl+Page Down the next block.
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 0 of 25 blocks from big.txt")));
        QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 1 of 25 blocks from big.txt")));
        QVERIFY(view->toPlainText().startsWith(QStringLiteral("block 1\n")));
        QVERIFY(prompt.Unexpected().empty());
        qunsetenv("TALLOWFIN_OFFICE");
    }
};

QTEST_MAIN(WordProcFrameTest)
#include "WordProcFrameTest.moc"
