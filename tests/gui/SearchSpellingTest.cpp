// The spelling dialog, the walk over a text's misspelled words and the Synonyms dialog,
// driven as a user would with the system's U.S. English dictionary and thesaurus.
#include "GuiTestSupport.h"

#include "core/platform/Prompt.h"
#include "core/results/SpellingService.h"
#include "gui/search/SpellingDlg.h"
#include "gui/search/SynonymsDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::Find;
using tallowfin::testing::WhenModal;

namespace {

// The service is built on the first call and that same const object is returned afterwards, so the
// dictionary and thesaurus lookup runs once for the whole test program.
const CSpellingService& Service() {
    static const CSpellingService service(FindDictionary("en_US", {"/usr/share/hunspell"}, {"/usr/share/mythes"}));
    return service;
}

// Goes through mouse press and release events, so the button is reached the way a user reaches it
// rather than by calling its slot.
void Click(QDialog* dlg, const char* button) { QTest::mouseClick(Find<QPushButton>(dlg, button), Qt::LeftButton); }

// Picks the suggestion text (when given) and presses the button.
void Answer(const char* button, const QString& suggestion = QString()) {
    // Call this before the code that opens the dialog, since that code blocks until the dialog
    // closes. The lambda runs after Answer has returned, hence the capture by value; button is
    // copied only as a pointer, so it must point to text that lives on, such as a string literal.
    WhenModal(QStringLiteral("spellingDialog"), [=](QDialog* dlg) {
        if (!suggestion.isEmpty()) {
            auto* list = Find<QListWidget>(dlg, "suggestionsList");
            const QList<QListWidgetItem*> items = list->findItems(suggestion, Qt::MatchExactly);
            // A suggestion that is not in the list leaves the dialog's own selection in place, and
            // the button is still pressed so that the dialog closes. The caller's comparison of
            // the result then shows the difference.
            if (!items.isEmpty()) list->setCurrentItem(items.first());
        }
        Click(dlg, button);
    });
}

}  // namespace

class SearchSpellingTest : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the remaining test functions, so a machine without the
    // dictionary or thesaurus reports one clear failure.
    void initTestCase() { QVERIFY(Service().Available() && Service().ThesaurusAvailable()); }

    void dialogShowsWordSuggestionsAndOccurrences() {
        // The last two arguments are the occurrence count and whether the count is shown. With
        // false the labels and Change All stay hidden; with true a count of 1 gives "1 Time"
        // without Change All, and 3 gives "3 Times" with it.
        CSpellingDlg once(Service(), QStringLiteral("the wrold turns"), QStringLiteral("wrold"), 1, false);
        auto* text = Find<QPlainTextEdit>(&once, "spellingErrorEdit");
        QCOMPARE(text->textCursor().selectedText(), QStringLiteral("wrold"));
        auto* list = Find<QListWidget>(&once, "suggestionsList");
        QVERIFY(!list->findItems(QStringLiteral("world"), Qt::MatchExactly).isEmpty());
        // The top suggestion is already selected, so Change has a replacement even if the user
        // picks nothing.
        QCOMPARE(list->currentRow(), 0);
        // None of these dialogs is shown, so isVisible() would be false for all their children.
        // isHidden() still tells which widgets were hidden explicitly.
        QVERIFY(Find<QLabel>(&once, "occursLabel")->isHidden());
        QVERIFY(Find<QLabel>(&once, "occursCountLabel")->isHidden());
        QVERIFY(Find<QPushButton>(&once, "changeAllButton")->isHidden());

        CSpellingDlg thrice(Service(), QStringLiteral("wrold"), QStringLiteral("wrold"), 3, true);
        QCOMPARE(Find<QLabel>(&thrice, "occursCountLabel")->text(), QStringLiteral("3 Times"));
        QVERIFY(!Find<QPushButton>(&thrice, "changeAllButton")->isHidden());

        CSpellingDlg single(Service(), QStringLiteral("wrold"), QStringLiteral("wrold"), 1, true);
        QCOMPARE(Find<QLabel>(&single, "occursCountLabel")->text(), QStringLiteral("1 Time"));
        QVERIFY(!Find<QLabel>(&single, "occursCountLabel")->isHidden());
        QVERIFY(Find<QPushButton>(&single, "changeAllButton")->isHidden());
    }

    void buttonsGiveTheirResultCodes() {
        // Ignore and Cancel both reject the dialog, so the value from exec() cannot tell them
        // apart; only ResultCode() can.
        const struct {
            const char* button;
            int code;
            bool accepted;
        } cases[] = {{"changeButton", kSpellChange, true},
                     {"changeAllButton", kSpellChangeAll, true},
                     {"ignoreButton", kSpellIgnore, false},
                     {"cancelButton", kSpellCancel, false}};
        for (const auto& c : cases) {
            // Two occurrences with the count shown make Change All available, so the same setup
            // serves all four buttons.
            CSpellingDlg dlg(Service(), QStringLiteral("wrold wrold"), QStringLiteral("wrold"), 2, true);
            Answer(c.button, QStringLiteral("world"));
            QCOMPARE(dlg.exec() == QDialog::Accepted, c.accepted);
            QCOMPARE(dlg.ResultCode(), c.code);
            // "world" is picked in each case, yet Ignore and Cancel must still give an empty
            // replacement.
            QCOMPARE(dlg.Replacement(), c.accepted ? QStringLiteral("world") : QString());
        }
    }

    // Two misspellings: the first ignored, the second changed at its first occurrence.
    void firstIgnoredSecondChanged() {
        CScriptedPrompt prompt;
        QString text = QStringLiteral("teh old wrold, the end");
        QStringList shown;
        // Both dialogs have the same object name, so the handler for the second is set up only
        // after the first has been answered. Capturing by reference works because the handlers run
        // inside RunSpellingDialogs below, while shown is still alive.
        WhenModal(QStringLiteral("spellingDialog"), [&](QDialog* first) {
            shown << Find<QPlainTextEdit>(first, "spellingErrorEdit")->textCursor().selectedText();
            Click(first, "ignoreButton");
            WhenModal(QStringLiteral("spellingDialog"), [&](QDialog* second) {
                shown << Find<QPlainTextEdit>(second, "spellingErrorEdit")->textCursor().selectedText();
                auto* list = Find<QListWidget>(second, "suggestionsList");
                // value(0) gives a null item when "world" is missing, where first() on an empty
                // list would be invalid.
                list->setCurrentItem(list->findItems(QStringLiteral("world"), Qt::MatchExactly).value(0));
                Click(second, "changeButton");
            });
        });
        // The result counts the misspelled words met, not the changes made: "teh" was ignored and
        // "wrold" changed, which gives 2.
        QCOMPARE(RunSpellingDialogs(prompt, Service(), text, nullptr), 2);
        QCOMPARE(shown, QStringList({QStringLiteral("teh"), QStringLiteral("wrold")}));
        QCOMPARE(text, QStringLiteral("teh old world, the end"));
        QVERIFY(prompt.Texts().empty());
    }

    void changesAreMadeInTheCriteriaBox() {
        CScriptedPrompt prompt;
        QLineEdit box;
        box.setText(QStringLiteral("brwn fox"));
        // The walk receives the text and the box separately, so both must start out equal; the
        // change has to reach each of them.
        QString text = box.text();
        Answer("changeButton", QStringLiteral("brown"));
        QCOMPARE(RunSpellingDialogs(prompt, Service(), text, nullptr, &box), 1);
        QCOMPARE(box.text(), QStringLiteral("brown fox"));
        QCOMPARE(text, box.text());

        QString correct = QStringLiteral("brown fox");
        // No handler is waiting here, so the call must return 0 without opening a dialog.
        QCOMPARE(RunSpellingDialogs(prompt, Service(), correct, nullptr), 0);
        // With no dictionary files the result is -1, which keeps "could not check" apart from 0,
        // "nothing misspelled". The text itself is correct, so the message can only come from the
        // missing dictionary.
        CSpellingService none{SDictionaryFiles{}};
        QCOMPARE(RunSpellingDialogs(prompt, none, correct, nullptr), -1);
        QCOMPARE(prompt.Texts(), std::vector<std::string>{"Attempt to load the spelling dictionary failed!"});
    }

    void synonymReplacesTheSelectionsFirstWord() {
        CScriptedPrompt prompt;
        WhenModal(QStringLiteral("synonymsDialog"), [](QDialog* dlg) {
            auto* meanings = Find<QListWidget>(dlg, "meaningsList");
            QVERIFY(meanings->count() > 1);
            QVERIFY(meanings->item(0)->text().contains(QStringLiteral("(adj)")));
            auto* synonyms = Find<QListWidget>(dlg, "synonymsList");
            const QList<QListWidgetItem*> glad = synonyms->findItems(QStringLiteral("glad"), Qt::MatchExactly);
            QVERIFY(!glad.isEmpty());
            // Selecting a synonym copies it into the replacement edit, which is checked before
            // Replace is pressed.
            synonyms->setCurrentItem(glad.first());
            QCOMPARE(Find<QLineEdit>(dlg, "replacementEdit")->text(), QStringLiteral("glad"));
            Click(dlg, "replaceButton");
        });
        QString result;
        QVERIFY(RunSynonymsDialog(prompt, Service(), QStringLiteral("happy days"), result, nullptr));
        // Only the first word is looked up and replaced; the rest of the selection is kept, so
        // "happy days" becomes "glad days".
        QCOMPARE(result, QStringLiteral("glad days"));

        WhenModal(QStringLiteral("synonymsDialog"), [](QDialog* dlg) { Click(dlg, "cancelButton"); });
        QVERIFY(!RunSynonymsDialog(prompt, Service(), QStringLiteral("happy"), result, nullptr));
        // An empty selection returns false with a message and no dialog. The comparison below
        // expects just that one text, which also proves that neither the replacement nor the
        // cancelled dialog prompted.
        QVERIFY(!RunSynonymsDialog(prompt, Service(), QString(), result, nullptr));
        QCOMPARE(prompt.Texts(), std::vector<std::string>{"No selection has been made.\nSelect a word and try again."});
    }
};

// Creates the application object and runs the private slots as tests. The .moc file is included
// below because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// source.
QTEST_MAIN(SearchSpellingTest)
#include "SearchSpellingTest.moc"
