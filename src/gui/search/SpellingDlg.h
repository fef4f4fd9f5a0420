// The spelling dialog: one misspelled word in the text being checked, the dictionary's
// suggestions, and Change, Ignore, Change All or Cancel. RunSpellingDialogs walks every
// misspelled word of a text through it; the search pages and the word processor use both.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tallowfin {
class CSpellingService;
class IPrompt;
}

namespace tallowfin::gui {

// Result codes of the dialog.
enum : int { kSpellChange = 1, kSpellCancel = 2, kSpellChangeAll = 1216, kSpellIgnore = 1219 };

class CSpellingDlg : public QDialog {
    Q_OBJECT
public:
    // text: what is being checked; word: the misspelled word; occurrences: how often it
    // occurs (shown when Change All is offered).
    CSpellingDlg(const CSpellingService& service, const QString& text, const QString& word, int occurrences,
                 bool changeAllOffered, QWidget* parent = nullptr);

    // The chosen suggestion; empty when none was selected.
    QString Replacement() const { return m_strReplacement; }
    int ResultCode() const { return m_nResult; }

private:
    void Close(int code, bool ok);

    QPlainTextEdit* m_pText;
    QLabel* m_pOccursLabel;
    QLabel* m_pCount;
    QListWidget* m_pSuggestions;
    QPushButton* m_pChangeAll;
    QString m_strReplacement;
    int m_nResult = kSpellCancel;
};

// Shows the spelling dialog for every misspelled word of text, in text order, Change All
// not offered. A word changed with a non-empty suggestion is replaced at its first
// occurrence in the current text; Ignore and Cancel go on to the next word. When box is
// given, the replacement is made in the box (the word selected, then replaced) and text
// is read back from it. Returns the number of misspelled words, or -1 after the
// dictionary's message when no dictionary could be loaded.
int RunSpellingDialogs(IPrompt& prompt, const CSpellingService& service, QString& text, QWidget* parent,
                       QLineEdit* box = nullptr);

}  // namespace tallowfin::gui
