// The Find dialog (208, "Tallowfin Find"): the text to find, whole words and match
// case, and a list of the terms of the current Library's search history.
#pragma once

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace tallowfin::gui {

// The quoted terms of the full-text parts ("FullText(" to the first ")") of the search
// expressions, in order; a term is left out when an entry listed already begins with
// it (ignoring case).
QStringList HistoryTerms(const std::vector<std::string>& searchHistory);

class CFindCriteriaDlg : public QDialog {
    Q_OBJECT
public:
    // findText is shown, or the first history term when it is empty.
    CFindCriteriaDlg(const QString& findText, const std::vector<std::string>* searchHistory, bool matchCase,
                     bool wholeWords, QWidget* parent = nullptr);

    QString FindText() const;
    bool MatchCase() const;
    bool WholeWords() const;

private:
    QLineEdit* m_pFindEdit;
    QCheckBox* m_pWholeWords;
    QCheckBox* m_pMatchCase;
    QListWidget* m_pCriteria;
};

}  // namespace tallowfin::gui
