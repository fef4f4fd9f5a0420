// The Synonyms dialog: the word looked up, its meanings in the thesaurus, the synonyms
// of the chosen meaning and a replacement field; Replace or Cancel. RunSynonymsDialog
// applies it to a selected text for the search pages and the word processor.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

#include "core/results/SpellingService.h"

class QLineEdit;
class QListWidget;

namespace tallowfin {
class IPrompt;
}

namespace tallowfin::gui {

class CSynonymsDlg : public QDialog {
    Q_OBJECT
public:
    CSynonymsDlg(const CSpellingService& service, const QString& word, QWidget* parent = nullptr);
    // The text of the replacement field when Replace closed the dialog.
    QString Replacement() const;

private:
    void ShowMeaning(int row);

    std::vector<SMeaning> m_Meanings;
    QListWidget* m_pMeanings;
    QListWidget* m_pSynonyms;
    QLineEdit* m_pReplacement;
};

// The first word of a selection, and where it ends (the rest is kept as it stands).
QString FirstWord(const QString& selection, int* end = nullptr);

// Looks up the selection's first word in the Synonyms dialog. On Replace, result is the
// selection with that word replaced, and the function returns true. An empty selection
// shows "No selection has been made." and a missing thesaurus its message; both, and
// Cancel, return false.
bool RunSynonymsDialog(IPrompt& prompt, const CSpellingService& service, const QString& selection, QString& result,
                       QWidget* parent);

}  // namespace tallowfin::gui
