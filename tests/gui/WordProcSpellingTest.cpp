// The word processor's Spell Checker and Synonyms, with the spelling dialogs driven as a
// user would.
#include "core/platform/Prompt.h"
#include "core/results/SpellingService.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/results/wordproc/WordProcSpelling.h"
#include "GuiTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::Find;
using tallowfin::testing::WhenModal;

namespace {

// Runs the spelling and synonym commands on small texts and checks the resulting text, the dialogs
// and the messages. The spelling service is built on the first call and shared by the tests. The
// commands open modal dialogs and return when the work is finished, so a test arms its handler
// first and calls the command second; the spelling handler records what the dialog shows and then
// presses a button. Where several dialogs follow one another, timers arm the later answers while
// the command is still running.
const CSpellingService& Service() {
    static const CSpellingService service(FindDictionary("en_US", {"/usr/share/hunspell"}, {"/usr/share/mythes"}));
    return service;
}

// Returns the full path, or a null string if the file cannot be opened. The QFile closes on
// leaving the function, so the bytes are written out before the caller opens the path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return f.fileName();
}

// A copy of what one dialog showed, taken before the button is pressed, so a test can still
// inspect it after the dialog has closed.
struct SeenDialog {
    QString count;
    bool changeAllVisible = false;
    QString text;
};

// Answers the next spelling dialog with a button, picking a suggestion first.
void Answer(std::vector<SeenDialog>& seen, const char* button, const QString& suggestion = QString()) {
    // The handler runs after this function has returned. The vector is held by reference and must
    // outlive the command, while the suggestion is copied. For the button name just the pointer is
    // copied, so its characters must stay alive, as those of a string literal do.
    WhenModal(QStringLiteral("spellingDialog"), [&seen, button, suggestion](QDialog* dlg) {
        SeenDialog s;
        s.count = Find<QLabel>(dlg, "occursCountLabel")->text();
        // isVisibleTo() tells whether the button is hidden within the dialog, whether or not the
        // dialog itself is on screen yet.
        s.changeAllVisible = Find<QPushButton>(dlg, "changeAllButton")->isVisibleTo(dlg);
        s.text = Find<QPlainTextEdit>(dlg, "spellingErrorEdit")->toPlainText();
        seen.push_back(s);
        if (!suggestion.isEmpty()) {
            auto* list = Find<QListWidget>(dlg, "suggestionsList");
            // If the wanted word is not listed, the current row stays as it was and the button is
            // pressed anyway, so the failure shows up later in the test's text comparison.
            const QList<QListWidgetItem*> items = list->findItems(suggestion, Qt::MatchExactly);
            if (!items.isEmpty()) list->setCurrentItem(items.first());
        }
        QTest::mouseClick(Find<QPushButton>(dlg, button), Qt::LeftButton);
    });
}

}  // namespace

class WordProcSpellingTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the tests and runs none of them if it fails, so a missing
    // dictionary is reported once, here.
    void initTestCase() { QVERIFY(Service().Available()); }

    void wholeDocumentOffersThreeTimesAndChangeAll() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QTemporaryDir dir;
        const QString path =
            WriteFile(dir, QStringLiteral("orchard.txt"), "The orchad has pears.\nAn orchad needs care; every orchad.\nA tre.\n");
        QVERIFY(view.OpenAtHit(path, 0, {QStringLiteral("pears")}));
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("pears"));  // the opened term: the whole document
        std::vector<SeenDialog> seen;
        Answer(seen, "changeAllButton", QStringLiteral("orchard"));
        // Both handlers wait for the same dialog name, so the second is armed 300 ms later. The
        // timer fires from the event loop that runs while the command has a dialog open.
        QTimer::singleShot(300, [&] { Answer(seen, "cancelButton"); });
        SpellCheckCommand(view, Service(), prompt);
        // After Change All the later entries of the word are skipped; "tre" is cancelled.
        QCOMPARE(seen.size(), size_t(2));
        // The size check leaves the test on a mismatch, so index 1 exists here. "tre" occurs once,
        // which gives the singular count text and no Change All button.
        QCOMPARE(seen[1].text, QStringLiteral("tre"));
        QCOMPARE(seen[1].count, QStringLiteral("1 Time"));
        QVERIFY(!seen[1].changeAllVisible);
        QCOMPARE(seen[0].count, QStringLiteral("3 Times"));
        QVERIFY(seen[0].changeAllVisible);
        QCOMPARE(seen[0].text, QStringLiteral("orchad"));
        // The trailing space matches the first two places, but the third is followed by a full
        // stop. The count of three on the next line covers that one.
        QVERIFY(!view.toPlainText().contains(QStringLiteral("orchad ")));
        QCOMPARE(view.toPlainText().count(QStringLiteral("orchard")), 3);
        QCOMPARE(prompt.Texts().back(), std::string("Spell check completed."));
    }

    void changeAllSkipsTheLaterEntriesAndChangeReplacesOne() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, QStringLiteral("b.txt"), "pear tre and tre, orchad, orchad.\n");
        QVERIFY(view.OpenAtHit(path, 0, {QStringLiteral("pear")}));
        std::vector<SeenDialog> seen;
        // Four misspellings take three dialogs: Change All settles both "tre", Change replaces the
        // first "orchad", and Ignore leaves the second as it is.
        Answer(seen, "changeAllButton", QStringLiteral("tree"));
        QTimer::singleShot(300, [&] { Answer(seen, "changeButton", QStringLiteral("orchard")); });
        QTimer::singleShot(600, [&] { Answer(seen, "ignoreButton"); });
        SpellCheckCommand(view, Service(), prompt);
        QCOMPARE(seen.size(), size_t(3));
        QCOMPARE(seen[0].count, QStringLiteral("2 Times"));
        QCOMPARE(seen[1].text, QStringLiteral("orchad"));
        QCOMPARE(view.toPlainText(), QStringLiteral("pear tree and tree, orchard, orchad.\n"));
    }

    void aSelectionIsCheckedAlone() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        view.setPlainText(QStringLiteral("good tre words"));
        // setPlainText() leaves no selection and no term was opened, so the command refuses with a
        // message. No handler is armed because no dialog is expected.
        SpellCheckCommand(view, Service(), prompt);
        QCOMPARE(prompt.Texts().back(), std::string("No selection has been made.\nSelect a word and try again."));
        QTextCursor c(view.document());
        c.setPosition(0);
        c.setPosition(4, QTextCursor::KeepAnchor);
        view.setTextCursor(c);
        SpellCheckCommand(view, Service(), prompt);
        QCOMPARE(prompt.Texts().back(), std::string("Selection is spelled correctly."));
        // A selection of two words: only the misspelled one is replaced.
        c.setPosition(0);
        // Characters 0 to 8 are "good tre". The setPosition(0) before this drops the old anchor,
        // and the view needs the cursor set again because it keeps its own copy.
        c.setPosition(8, QTextCursor::KeepAnchor);
        view.setTextCursor(c);
        std::vector<SeenDialog> seen;
        Answer(seen, "changeButton", QStringLiteral("tree"));
        SpellCheckCommand(view, Service(), prompt);
        QCOMPARE(seen.size(), size_t(1));
        QVERIFY(!seen[0].changeAllVisible);
        QCOMPARE(view.toPlainText(), QStringLiteral("good tree words"));
    }

    void synonymsReplaceTheSelectedWord() {
        // The thesaurus is optional, so its absence skips the test, whereas a missing dictionary
        // fails initTestCase().
        if (!Service().ThesaurusAvailable()) QSKIP("no thesaurus installed");
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        view.setPlainText(QStringLiteral("a big house"));
        QTextCursor c(view.document());
        c.setPosition(2);
        c.setPosition(5, QTextCursor::KeepAnchor);
        view.setTextCursor(c);
        WhenModal(QStringLiteral("synonymsDialog"), [](QDialog* dlg) {
            // The replacement is typed, not picked, so the result does not depend on which
            // synonyms the installed thesaurus offers.
            Find<QLineEdit>(dlg, "replacementEdit")->setText(QStringLiteral("large"));
            QTest::mouseClick(Find<QPushButton>(dlg, "replaceButton"), Qt::LeftButton);
        });
        SynonymsCommand(view, Service(), prompt);
        QCOMPARE(view.toPlainText(), QStringLiteral("a large house"));
    }
};

QTEST_MAIN(WordProcSpellingTest)
#include "WordProcSpellingTest.moc"
