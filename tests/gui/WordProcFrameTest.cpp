// The word processor in the main window: its format bar and ruler, the Exit question,
// a large file walked a segment at a time with Top, Bottom and the block keys, and a
// large file opened from the Files view at its hit with Next into the next segment.
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "gui/frame/CommandBar.h"
#include "gui/results/MyListView.h"
#include "gui/app/FrameHooks.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/DocumentDispatch.h"
#include "gui/results/wordproc/FormatBar.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "GuiTestSupport.h"
#include "support/TestLibrary.h"

#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QToolBar>

using namespace tallowfin;
using namespace tallowfin::gui;

// Drives the word processor mostly through the main window, with button clicks, keys and frame
// calls, and reads back the view's path, selection, titles and prompts. The first slot needs only
// a view and its format bar; the others build the home, the app and the frame in that order and
// call InstallFrameHooks before they look up the tool bars or the document dispatch. A result goes
// in as a path and a byte offset: the dispatch loads the file, or the block around the hit, into
// the frame's DocView and selects the term there. Large files are made of blocks of exactly
// 100'000 bytes, so the block number expected for an offset follows by division.
class WordProcFrameTest : public QObject {
    Q_OBJECT
private slots:
    void formatBarAndRulerActOnTheSelection() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        CFormatBar bar(view);
        view.setPlainText(QStringLiteral("plain words here"));
        QTextCursor c(view.document());
        // The first call sets anchor and position together, the second moves only the position: 6
        // to 11 selects "words" in "plain words here".
        c.setPosition(6);
        c.setPosition(11, QTextCursor::KeepAnchor);
        view.setTextCursor(c);
        bar.Command("actionBold")->trigger();
        bar.Command("actionAlignCenter")->trigger();
        QTextCursor at(view.document());
        // The format read is that of the character before the cursor: 8 looks at the "o" of
        // "words", inside the selection, and 3 below at the "a" of "plain", outside it.
        at.setPosition(8);
        QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
        at.setPosition(3);
        QCOMPARE(at.charFormat().fontWeight() == QFont::Bold, false);
        // Alignment belongs to the paragraph, so the whole block is centred though only one word
        // is selected. The mask leaves out the vertical alignment bits.
        QCOMPARE(view.document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // The button also has to show the state of the selection, not just change it.
        QVERIFY(bar.Command("actionBold")->isChecked());
        bar.Command("actionBullets")->trigger();
        QVERIFY(view.textCursor().currentList());
        // 150 lies 54 from one stop and 42 from the other, so a new stop is added, and the list
        // stays sorted.
        QCOMPARE(ToggleTabStop({96.0, 192.0}, 150.0), (QList<qreal>{96.0, 150.0, 192.0}));
        // 94 is only 2 away from the stop at 96, which counts as hitting it, so that stop is
        // removed and none is added.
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
        // textCursor() returns a copy, but the copy edits the same document, so the view's text
        // changes and becomes modified.
        frame.DocView()->textCursor().insertText(QStringLiteral("unsaved"));
        QVERIFY(frame.windowTitle().endsWith(QStringLiteral(" *")));
        // The answer is set before close(), because the question is asked and answered inside that
        // call.
        prompt.Answer(IDCANCEL);
        QVERIFY(!frame.close());
        QVERIFY(frame.isVisible());
        // A document that has no file yet is called "Untitled" in the question.
        QCOMPARE(prompt.Texts().back(), std::string("Save changes to Untitled?"));
        // No closes the window without saving; the cancelled attempt before has left the document
        // modified, so the question comes again.
        prompt.Answer(IDNO);
        QVERIFY(frame.close());
    }
    // A rich-text result opens in the word processor at its hit, the terms marked, and
    // NEXT walks them; no other program is asked for it.
    void aRichTextResultOpensInTheWordProcessorAtItsHit() {
        tallowfin::testing::GuiHome home;
        qputenv("TALLOWFIN_OFFICE", "0");
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        // Without a started app no later step means anything, so qFatal ends the whole test
        // program here.
        if (!app.StartUp()) qFatal("StartUp failed");
        CMainFrame frame(app);
        InstallFrameHooks(frame);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QFile rtf(home.Path(QStringLiteral("notes.rtf")));
        QVERIFY(rtf.open(QIODevice::WriteOnly));
        rtf.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The {\\b herring} fleet\\par and a second herring\\par}");
        // Closed before the dispatch opens it, so that the buffered bytes are on the disk.
        rtf.close();
        CDocumentDispatch* dispatch = DocumentDispatch(frame);
        // No search runs in this slot; the terms that a search would supply come from this
        // function.
        dispatch->m_fnTerms = [] { return QStringList{QStringLiteral("herring")}; };
        app.m_nResultsView = 1;
        // With offset 0 the first occurrence in the file is the one to select, in the bold run of
        // the first paragraph.
        dispatch->OpenResultDocument(rtf.fileName(), 0);
        CTallowfinView* view = frame.DocView();
        QCOMPARE(view->DocPath(), rtf.fileName());
        QCOMPARE(view->toPlainText(), QStringLiteral("The herring fleet\nand a second herring"));
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("herring"));
        QCOMPARE(view->textCursor().block().blockNumber(), 0);
        // One box for each occurrence. QTRY_COMPARE keeps the event loop running until both are
        // there or its time is up.
        QTRY_COMPARE(view->VisibleMarkBoxes().size(), size_t(2));
        // A click on a disabled button does nothing, so the state of NEXT is checked before it is
        // clicked.
        for (int id : {ID_FIND, ID_NEXT, ID_TOP, ID_BOTTOM}) QVERIFY(frame.Action(id)->isEnabled());
        QTest::mouseClick(frame.CommandBar()->Button(ID_NEXT), Qt::LeftButton);
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("herring"));
        // The selected word reads the same before and after NEXT; only the block number shows that
        // the selection has moved.
        QCOMPARE(view->textCursor().block().blockNumber(), 1);
        QVERIFY(prompt.Texts().empty());
        // The setting holds for the whole process, so it is removed before the next slot runs.
        qunsetenv("TALLOWFIN_OFFICE");
    }

    void aLargeFileIsWalkedASegmentAtATime() {
        tallowfin::testing::GuiHome home;
        qputenv("TALLOWFIN_OFFICE", "0");
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        if (!app.StartUp()) qFatal("StartUp failed");
        CMainFrame frame(app);
        InstallFrameHooks(frame);
        app.m_strLocalIndexRoot = home.Path(QStringLiteral("index")).toStdString();
        QDir().mkpath(home.Path(QStringLiteral("index/Books")));
        // The library is only registered and made current. No index is built, since the hit is
        // handed straight to the dispatch.
        app.m_pLibraries.push_back(tallowfin::testing::MakeTestLibrary("Books", home.Path().toStdString(), {"*.TXT"}));
        app.SelectCurrentLibrary("Books");
        // 25 blocks of lines, each line naming its block; the hit's block holds "needle".
        QByteArray bytes;
        for (int block = 0; block < 25; ++block) {
            QByteArray line = "block " + QByteArray::number(block) + (block == 12 ? " needle" : "") + "\n";
            QByteArray part;
            while (part.size() + line.size() <= 100'000) part += line;
            // Fills the block up to exactly 100'000 bytes, so that the next one starts with its
            // own line. "block 10" and its line feed take 9 bytes: 11'111 lines make 99'999, and
            // one space is added. With 8 bytes a line, block 0 needs none.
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
        // 1'234'567 / 100'000 gives block 12, with the hit 34'567 bytes into it. Blocks count from
        // 0, so the last of the 25 is block 24.
        dispatch->OpenResultDocument(big.fileName(), 1'234'567);
        CTallowfinView* view = frame.DocView();
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 12 of 25 blocks from big.txt")));
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("needle"));
        QCOMPARE(view->SearchTerms(), QStringList{QStringLiteral("needle")});

        frame.OnTop();
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 0 of 25 blocks from big.txt")));
        QVERIFY(view->toPlainText().startsWith(QStringLiteral("block 0\n")));
        QCOMPARE(view->textCursor().position(), 0);
        frame.OnBottom();  // the block that holds the last byte
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 24 of 25 blocks from big.txt")));
        // characterCount includes the paragraph separator that ends each QTextDocument, so the
        // last caret position is one less.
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

    // A ship register of 25 blocks, indexed and searched: DOC on its row in the Files
    // view shows the block of the first hit with the term selected and the register's
    // own path in the title; NEXT walks the block's occurrences, then goes on to the
    // block of the next hit, and after the last says the end is reached.
    void aLargeFileOpensAtItsHitAndNextGoesOnIntoTheNextSegment() {
        tallowfin::testing::GuiHome home;
        qputenv("TALLOWFIN_OFFICE", "0");
        QByteArray bytes;
        for (int block = 0; block < 25; ++block) {
            QByteArray part;
            const QByteArray line = "ship " + QByteArray::number(block) + "\n";
            while (part.size() < 50'000) part += line;
            // The sentence stands in the middle of its block. "ship 12" and its line feed take 8
            // bytes, so 6'250 lines come first and the sentence starts at byte 1'250'000 of the
            // file; the one in block 18 starts at 1'850'000.
            if (block == 12) part += "the needle of the compass, and a needle for sails\n";
            if (block == 18) part += "a third needle in the rigging\n";
            while (part.size() + line.size() <= 100'000) part += line;
            bytes += part + QByteArray(100'000 - part.size(), ' ');
        }
        QDir().mkpath(home.Path(QStringLiteral("docs")));
        QFile big(home.Path(QStringLiteral("docs/register.txt")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(bytes);
        big.close();

        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        if (!app.StartUp()) qFatal("StartUp failed");
        app.m_bFilesViewTips = false;
        app.m_strLocalIndexRoot = home.Path(QStringLiteral("index")).toStdString();
        app.m_strLocalCFGLocation = home.Path(QStringLiteral("tallowfin.cfg")).toStdString();
        app.m_pLibraries.push_back(
            tallowfin::testing::MakeTestLibrary("Ships", home.Path(QStringLiteral("docs")).toStdString(), {"*.TXT"}));
        // A plain pointer into the entry that m_pLibraries owns, valid only as long as that entry
        // stays in the list.
        app.m_pCurLibrary = app.m_pLibraries.back().get();
        {
            // The preprocessing pass runs to its end, and its indexer is gone, before the full
            // index is built. Both report success as 0.
            CSilentProgress progress;
            CLibraryIndexer pre(app, progress);
            QCOMPARE(pre.PreprocessLibrary(), 0);
        }
        CSilentProgress progress;
        QCOMPARE(RunFullIndex(app, progress), 0);
        CMainFrame frame(app);
        InstallFrameHooks(frame);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CSearchEngine engine(app);
        QCOMPARE(engine.Create(), 1);
        QVERIFY(engine.ParseSearchExpression("FullText(\"needle\")"));
        QCOMPARE(engine.Run(SearchMode::Verify), 1);
        frame.m_Flags.m_bFiles = true;
        // The flag and the engine are set by hand here, so the command states are refreshed by
        // hand as well before FILES is clicked.
        frame.FilesView()->SetSearchEngine(&engine);
        frame.UpdateCommandStates();

        QTest::mouseClick(frame.CommandBar()->Button(ID_FILES), Qt::LeftButton);
        // The register is the only file in the library's folder, so the result has a single row.
        QTRY_COMPARE(frame.FilesView()->topLevelItemCount(), 1);
        QTest::mouseClick(frame.CommandBar()->Button(ID_DOC), Qt::LeftButton);
        CTallowfinView* view = frame.DocView();
        QTRY_COMPARE(frame.CurrentView(), static_cast<QWidget*>(view));
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 12 of 25 blocks from register.txt")));
        // The title keeps the register's real path and adds the block after it, while DocPath ends
        // with the block's own name.
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tallowfin - ") + big.fileName() + QStringLiteral(" - Block 12 of 25 blocks"));
        QCOMPARE(frame.LibraryPane()->text(), QStringLiteral("LIBRARY:  Ships  |  FILE:  register  (Block 12 of 25 blocks)"));
        auto selectedLine = [view] { return view->textCursor().block().text(); };
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("needle"));
        QCOMPARE(selectedLine(), QStringLiteral("the needle of the compass, and a needle for sails"));
        // The word occurs twice in this line, so the selected text alone cannot tell the two
        // apart; the start position can.
        const int first = view->textCursor().selectionStart();

        QTest::mouseClick(frame.CommandBar()->Button(ID_NEXT), Qt::LeftButton);
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("needle"));
        QVERIFY(view->textCursor().selectionStart() > first);
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 12 of 25 blocks from register.txt")));

        // Block 12 has no third occurrence, so NEXT loads the block of the next hit and passes
        // over 13 to 17, which hold none.
        QTest::mouseClick(frame.CommandBar()->Button(ID_NEXT), Qt::LeftButton);
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 18 of 25 blocks from register.txt")));
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tallowfin - ") + big.fileName() + QStringLiteral(" - Block 18 of 25 blocks"));
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("needle"));
        QCOMPARE(selectedLine(), QStringLiteral("a third needle in the rigging"));
        QVERIFY(prompt.Texts().empty());

        // Nothing follows in block 18 or after it: NEXT tells so once, does not wrap round, and
        // leaves the block shown.
        QTest::mouseClick(frame.CommandBar()->Button(ID_NEXT), Qt::LeftButton);
        QCOMPARE(prompt.Texts(), std::vector<std::string>{"End of document reached.\n No other occurrences found."});
        QVERIFY(view->DocPath().endsWith(QStringLiteral("Block 18 of 25 blocks from register.txt")));
        // The Files view was given a pointer to a local engine. The engine is declared after the
        // frame and so destroyed before it, which is why the view has to let go of it first.
        frame.FilesView()->SetSearchEngine(nullptr);
        qunsetenv("TALLOWFIN_OFFICE");
    }
};

// Creates the QApplication that the frame and its widgets need and runs the slots in the order
// they are declared.
QTEST_MAIN(WordProcFrameTest)
#include "WordProcFrameTest.moc"
