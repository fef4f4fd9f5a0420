// The word processor view: a document opened at its hit, Next over the terms, Find,
// the term marks drawn over the visible lines, and the save question.
#include "core/platform/Prompt.h"
#include "gui/results/wordproc/FindCriteriaDlg.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "GuiTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tallowfin;
using namespace tallowfin::gui;

namespace {

// Opens small files and plain texts in the word processor view and checks where the selection
// lands, what the prompt is told and which pixels the term marks change. OpenAtHit and
// SetSearchTerms put the view in a search over several terms, which FindNext walks in document
// order; Find replaces it with one typed text and its own case and whole-word choices. Marks are
// checked twice, as boxes from VisibleMarkBoxes and as colours in an image of the viewport. Modal
// dialogs and questions get their handler or answer before the call that brings them up, since
// that call does not return until they are done.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return f.fileName();
}

// Pixels of the rendered viewport.
QImage Render(CTallowfinView& view) {
    // The image shows the viewport alone, so the mark boxes and cursor rectangles, which are in
    // viewport coordinates too, index its pixels without an offset.
    view.viewport()->repaint();
    return view.viewport()->grab().toImage();
}

}  // namespace

class WordProcViewTest : public QObject {
    Q_OBJECT
private slots:
    void openAtHitSelectsTheFirstTermAfterItAndNextWalksAllTerms() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QTemporaryDir dir;
        //                          0         1         2         3         4         5
        //                          0123456789012345678901234567890123456789012345678901234
        const QByteArray text = "pear early. plan one\nthe pear and the plan\nPlan pear end\n";
        const QString path = WriteFile(dir, QStringLiteral("fruit.txt"), text);
        // The hit is the second line: the terms before it are passed over.
        QVERIFY(view.OpenAtHit(path, text.indexOf("the pear"), {QStringLiteral("plan*"), QStringLiteral("pear")}));
        QVERIFY(view.TermMode());
        // The hit is at 21, so "pear" at 0 and "plan" at 12 are passed over and "pear" at 25 is
        // taken. The nearest occurrence wins, not the order of the list, where "plan*" comes
        // first.
        QCOMPARE(view.textCursor().selectionStart(), text.indexOf("pear and"));
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("pear"));
        QCOMPARE(view.FindText(), QStringLiteral("pear"));
        view.FindNext();  // the next occurrence of any term: plan
        QCOMPARE(view.textCursor().selectionStart(), text.indexOf("plan\nPlan"));
        // The find text is the term without its star.
        QCOMPARE(view.FindText(), QStringLiteral("plan"));
        view.FindNext();  // "Plan" differs in case from the lower-case term "plan": matched too
        QCOMPARE(view.textCursor().selectionStart(), text.indexOf("Plan pear"));
        view.FindNext();
        QCOMPARE(view.textCursor().selectionStart(), text.indexOf("pear end"));
        QVERIFY(prompt.Texts().empty());
        // "pear" at 48 was the last occurrence; the search does not wrap round but says that the
        // end is reached.
        view.FindNext();
        QCOMPARE(prompt.Texts(), std::vector<std::string>{"End of document reached.\n No other occurrences found."});
        // Top: Next starts from the beginning again.
        view.GoTop();
        view.FindNext();
        QCOMPARE(view.textCursor().selectionStart(), 0);
    }

    void hitPositionsCountBytesOfUtf8AndCrLfText() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QTemporaryDir dir;
        const QByteArray text = "caf\xc3\xa9 pear\r\nna\xc3\xafve pear\r\nlast pear\r\n";
        const QString path = WriteFile(dir, QStringLiteral("utf8.txt"), text);
        QVERIFY(view.OpenAtHit(path, text.indexOf("last"), {QStringLiteral("pear")}));
        // The offset counts bytes, the selection characters. "last" is at byte 25 but at character
        // 21, because each of the two accented letters takes one byte more and each of the two CR
        // LF pairs becomes one paragraph break. Adding 5 steps over "last " to 26.
        QCOMPARE(view.textCursor().selectionStart(), view.toPlainText().indexOf(QStringLiteral("last pear")) + 5);
        // Saved back, the bytes are the same: UTF-8 and CR LF kept.
        QVERIFY(view.SaveDocument(dir.filePath(QStringLiteral("copy.txt"))));
        QFile copy(dir.filePath(QStringLiteral("copy.txt")));
        // Opened without the Text flag, so that CR LF is not turned into LF before the comparison.
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), text);
    }

    void findMessagesAndChoices() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        view.setPlainText(QStringLiteral("one One oneself one"));
        const std::vector<std::pair<QString, std::string>> refused = {
            {QString(), "No find criteria specified!"},
            {QStringLiteral("on*"), "The Tallowfin built-in Word Processor does not support wildcards in Find criteria."},
            {QStringLiteral("o?e"), "The Tallowfin built-in Word Processor does not support wildcards in Find criteria."},
            {QStringLiteral("absent"), "Selected text not found in document!"},
        };
        for (const auto& [text, message] : refused) {
            // An empty text, the two wildcards and a text that does not occur are each answered
            // with a message.
            view.Find(text, false, false);
            QCOMPARE(prompt.Texts().back(), message);
        }
        QCOMPARE(view.Find(QString(), false, false), 0);
        // Drops the messages so far, so that the empty check at the end speaks only for the
        // searches that succeed.
        prompt.Clear();
        // Match case and whole words: only the last "one" follows the first.
        QCOMPARE(view.Find(QStringLiteral("one"), true, true), 1);
        QCOMPARE(view.textCursor().selectionStart(), 0);
        // A typed text ends the walk over the terms: FindNext now repeats "one" with match case
        // and whole words.
        QVERIFY(!view.TermMode());
        view.FindNext();
        // "One" at 4 fails on case and "oneself" at 8 on whole words, which leaves the "one" at
        // 16.
        QCOMPARE(view.textCursor().selectionStart(), 16);
        QVERIFY(prompt.Texts().empty());
    }

    void findDialogListsEachHistoryTermOnceAndNoPrefixOfAnEntry() {
        const std::vector<std::string> history = {
            "FullText(\"planning\" AND \"pear\") Document(Name=\"*.txt\")",
            "FullText(\"PLAN\" OR \"apple\" OR \"pear\")",
            "Document(Size>10)",
            "FullText(\"apple pie\")",
        };
        // Only quoted texts inside FullText count, so the file name and the size query give
        // nothing. "PLAN" is dropped as the beginning of "planning", whatever its case, and the
        // second "pear" as a repeat. "apple pie" stays although "apple" is listed: a new term is
        // dropped when it begins an earlier entry, not when it extends one.
        QCOMPARE(HistoryTerms(history),
                 (QStringList{QStringLiteral("planning"), QStringLiteral("pear"), QStringLiteral("apple"),
                              QStringLiteral("apple pie")}));

        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        view.setPlainText(QStringLiteral("an apple pie and an apple"));
        QStringList listed;
        QString shown;
        // The handler is set up first because OnFind blocks while the dialog is open. The captured
        // locals are filled by the time OnFind returns.
        tallowfin::testing::WhenModal(QStringLiteral("findCriteriaDialog"), [&](QDialog* d) {
            auto* list = tallowfin::testing::Find<QListWidget>(d, "criteriaList");
            for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
            shown = tallowfin::testing::Find<QLineEdit>(d, "findWhatEdit")->text();
            // Row 3, counted from 0, is "apple pie", which the edit field then holds in place of
            // "planning".
            list->setCurrentRow(3);  // choosing an entry copies it to the edit field
            tallowfin::testing::Find<QCheckBox>(d, "matchCaseCheck")->setChecked(true);
            tallowfin::testing::Find<QPushButton>(d, "okButton")->click();
        });
        QCOMPARE(view.OnFind(&history), 1);
        QCOMPARE(listed.size(), 4);
        QCOMPARE(shown, QStringLiteral("planning"));  // no find text yet: the first entry
        QCOMPARE(view.FindText(), QStringLiteral("apple pie"));
        QCOMPARE(view.textCursor().selectionStart(), 3);

        tallowfin::testing::WhenModal(QStringLiteral("findCriteriaDialog"), [&](QDialog* d) {
            tallowfin::testing::Find<QLineEdit>(d, "findWhatEdit")->setText(QStringLiteral("*pie"));
            tallowfin::testing::Find<QPushButton>(d, "okButton")->click();
        });
        // 1 again, though this text is refused with a message: the result does not say that
        // something was found.
        QCOMPARE(view.OnFind(&history), 1);
        QCOMPARE(prompt.Texts(),
                 std::vector<std::string>{"The Tallowfin built-in Word Processor does not support wildcards in Find criteria."});
    }

    void threeOccurrencesOnALineGiveThreeBoxes() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        view.resize(600, 200);
        view.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        view.setPlainText(QStringLiteral("pear and pear with pear\nnothing here"));
        view.show();
        // The boxes come from the laid-out lines and the pixels from painting, so the view has to
        // be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.moveCursor(QTextCursor::End);  // the caret is on the other line: no box is inverted
        QVERIFY(view.VisibleMarkBoxes().empty());  // no current search: nothing marked
        view.SetSearchTerms({QStringLiteral("pear")});
        const auto boxes = view.VisibleMarkBoxes();
        QCOMPARE(boxes.size(), size_t(3));
        const QImage image = Render(view);
        const QString line = view.toPlainText().section(QLatin1Char('\n'), 0, 0);
        QTextCursor c(view.document());
        int previousRight = -1;
        // Finds the occurrences in the text itself, at 0, 9 and 19, so the boxes are measured
        // against positions that the marking code did not supply.
        for (int k = 0, from = 0; k < 3; ++k) {
            const int at = line.indexOf(QStringLiteral("pear"), from);
            from = at + 4;
            c.setPosition(at);
            const QRect box = boxes[static_cast<size_t>(k)].m_rcBox;
            // Each box covers its occurrence exactly: from its first character to the
            // x after its last, not a pixel more.
            QVERIFY(qAbs(box.left() - view.cursorRect(c).center().x()) <= 2);
            c.setPosition(at + 4);
            // left() + width() is the edge just past the box; QRect::right() would be one pixel
            // less.
            QVERIFY(qAbs(box.left() + box.width() - view.cursorRect(c).center().x()) <= 2);
            // Boxes come from left to right and do not overlap.
            QVERIFY(box.left() > previousRight);
            previousRight = box.right();
            // The paper turns yellow inside the box; just past it, it stays white.
            const QPoint paper(box.right() - 1, box.bottom() - 1);
            // The mask removes the alpha byte before the colours are compared. The corner lies
            // beside the foot of the "r", which has no part below the line, so the paper shows
            // there.
            QCOMPARE(image.pixelColor(paper).rgb() & 0xFFFFFFu, 0xFFFF00u);
            QCOMPARE(image.pixelColor(box.right() + 2, box.bottom() - 1).rgb() & 0xFFFFFFu, 0xFFFFFFu);
        }
        // Somewhere inside the first box the letters stay dark: the mark does not change them.
        bool dark = false;
        // One dark pixel is enough. Pure yellow has a lightness of 127, well above the limit of
        // 60, so the paper cannot be taken for a letter.
        for (int x = boxes[0].m_rcBox.left(); x < boxes[0].m_rcBox.right(); ++x)
            for (int y = boxes[0].m_rcBox.top(); y < boxes[0].m_rcBox.bottom(); ++y)
                dark = dark || image.pixelColor(x, y).lightness() < 60;
        QVERIFY(dark);
    }

    void caseRuleOfTheMarks() {
        const QString line = QStringLiteral("Apple APPLE apple");
        auto starts = [&](const QString& term) {
            QList<int> s;
            // Each term goes through MarkingTerm first, which turns what was searched for into the
            // text to mark.
            for (const CTermMark& m : FindTermMarks(line, {MarkingTerm(term)})) s << m.m_nStart;
            return s;
        };
        // A capital in the term makes case count, so only the first word is marked; the lower-case
        // term in the next check marks all three.
        QCOMPARE(starts(QStringLiteral("Apple")), (QList<int>{0}));
        QCOMPARE(starts(QStringLiteral("apple")), (QList<int>{0, 6, 12}));
        QCOMPARE(starts(QStringLiteral("*ppl*")), (QList<int>{1, 7, 13}));  // stars removed, no word boundaries
        // The second occurrence starts right where the first ends, and both are marked.
        QCOMPARE(FindTermMarks(QStringLiteral("appleapple"), {QStringLiteral("apple")}).size(), size_t(2));
    }

    void aSelectedTermOnTheCaretLineIsInverted() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, QStringLiteral("a.txt"), "first pear\nsecond pear\n");
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The hit at 11 is the start of the second line, so the "pear" at 18 is selected and the
        // caret is on that line.
        QVERIFY(view.OpenAtHit(path, 11, {QStringLiteral("pear")}));
        const auto boxes = view.VisibleMarkBoxes();
        QCOMPARE(boxes.size(), size_t(2));
        // The same term on the other line is neither selected nor on the caret's line, so it keeps
        // the ordinary mark.
        QVERIFY(!boxes[0].m_bInverted);
        QVERIFY(boxes[1].m_bInverted);
        // The selected hit shows in the selection's colours, not yellow over them.
        const QImage image = Render(view);
        const QColor selection = view.palette().color(QPalette::Active, QPalette::Highlight);
        const QRect hit = boxes[1].m_rcBox;
        int yellow = 0, highlight = 0;
        for (int x = hit.left(); x < hit.right(); ++x)
            for (int y = hit.top(); y < hit.bottom(); ++y) {
                // Alpha is masked off here, and from the palette colour below, so only red, green
                // and blue are compared.
                const QRgb rgb = image.pixel(x, y) & 0xFFFFFFu;
                yellow += rgb == 0xFFFF00u;
                highlight += rgb == (selection.rgb() & 0xFFFFFFu);
            }
        QCOMPARE(yellow, 0);
        // Some pixels in the selection's colour are enough, since the letters cover part of the
        // box.
        QVERIFY(highlight > 0);
    }

    void aModifiedDocumentIsNeverLostSilently() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, QStringLiteral("keep.txt"), "original\n");
        QVERIFY(view.OpenDocument(path));
        // Opening leaves the caret at the start, so the file would read "changed original".
        view.textCursor().insertText(QStringLiteral("changed "));
        QVERIFY(view.TitleText().endsWith(QStringLiteral(" *")));
        // Cancel keeps the document; No drops the change; Yes saves it.
        prompt.Answer(IDCANCEL);
        // The cancelled question makes NewDocument return false, and nothing is replaced.
        QVERIFY(!view.NewDocument());
        QCOMPARE(view.DocPath(), path);
        QCOMPARE(prompt.Texts().back(), std::string("Save changes to keep.txt?"));
        prompt.Answer(IDCANCEL);
        // Opening another file asks the same question before it touches the document, so Cancel
        // keeps this one here too.
        QVERIFY(!view.OpenAtHit(WriteFile(dir, QStringLiteral("other.txt"), "x"), 0, {}));
        QCOMPARE(view.DocPath(), path);
        prompt.Answer(IDYES);
        // The document has a file already, so Yes writes to that path and the new document
        // follows.
        QVERIFY(view.NewDocument());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Read from the disk, not from the view, which holds a new document by now.
        QCOMPARE(saved.readAll(), QByteArray("changed original\n"));
        QVERIFY(prompt.Unexpected().empty());
    }
};

// The views and dialogs need the QApplication made here; the moc output for the class above
// follows it.
QTEST_MAIN(WordProcViewTest)
#include "WordProcViewTest.moc"
