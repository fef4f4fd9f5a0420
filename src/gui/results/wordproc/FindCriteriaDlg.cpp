/*
 * Builds the Find dialog and gathers the terms it offers from earlier search expressions. The
 * terms are cut out of the expressions as plain strings, without parsing them, and fill the
 * criteria list once, in the constructor. Choosing a list entry copies it into the edit field, and
 * a double click also accepts the dialog. The caller reads the result from the widgets through the
 * getters, so the dialog must still exist then.
 */
#include "gui/results/wordproc/FindCriteriaDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace tallowfin::gui {

// Works through each expression by string search. For example, FullText("budget plan" "Bud") gives
// "budget plan" alone, since that entry already begins with "bud". In the reverse order both are
// kept, because only entries listed earlier are compared.
QStringList HistoryTerms(const std::vector<std::string>& searchHistory) {
    QStringList terms;
    for (const std::string& expression : searchHistory) {
        const size_t open = expression.find("FullText(");
        if (open == std::string::npos) continue;
        // Skips the 9 characters of "FullText(".
        const size_t begin = open + 9;
        const size_t close = expression.find(')', begin);
        // Without a closing bracket the rest of the expression is taken.
        const std::string fullText = expression.substr(begin, close == std::string::npos ? std::string::npos : close - begin);
        // Each round takes one pair of quotes; an opening quote without a partner ends the scan of
        // this expression.
        for (size_t q = fullText.find('"'); q != std::string::npos;) {
            const size_t end = fullText.find('"', q + 1);
            if (end == std::string::npos) break;
            const QString term = QString::fromStdString(fullText.substr(q + 1, end - q - 1));
            const bool listed = std::any_of(terms.begin(), terms.end(),
                                            [&](const QString& t) { return t.startsWith(term, Qt::CaseInsensitive); });
            // The empty test matters for the first term, when the list has no entry yet that an
            // empty term could match.
            if (!term.isEmpty() && !listed) terms << term;
            // Goes on after the closing quote, so that it isn't taken for the next opening one.
            q = fullText.find('"', end + 1);
        }
    }
    return terms;
}

CFindCriteriaDlg::CFindCriteriaDlg(const QString& findText, const std::vector<std::string>* searchHistory,
                                   bool matchCase, bool wholeWords, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("findCriteriaDialog"));
    setWindowTitle(QStringLiteral("Tallowfin Find"));
    auto* layout = new QGridLayout(this);
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    m_pFindEdit = new QLineEdit(this);
    m_pFindEdit->setObjectName(QStringLiteral("findWhatEdit"));
    m_pFindEdit->setAccessibleName(QStringLiteral("Find what:"));
    findLabel->setBuddy(m_pFindEdit);
    m_pWholeWords = new QCheckBox(QStringLiteral("Match &whole words only"), this);
    m_pWholeWords->setObjectName(QStringLiteral("wholeWordsCheck"));
    m_pWholeWords->setAccessibleName(QStringLiteral("Match whole words only"));
    m_pWholeWords->setChecked(wholeWords);
    m_pMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    m_pMatchCase->setObjectName(QStringLiteral("matchCaseCheck"));
    m_pMatchCase->setAccessibleName(QStringLiteral("Match case"));
    m_pMatchCase->setChecked(matchCase);
    auto* listLabel = new QLabel(QStringLiteral("Search Criteria"), this);
    m_pCriteria = new QListWidget(this);
    m_pCriteria->setObjectName(QStringLiteral("criteriaList"));
    m_pCriteria->setAccessibleName(QStringLiteral("Search Criteria"));
    listLabel->setBuddy(m_pCriteria);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    layout->addWidget(findLabel, 0, 0);
    layout->addWidget(m_pFindEdit, 0, 1);
    layout->addWidget(m_pWholeWords, 1, 1);
    layout->addWidget(m_pMatchCase, 2, 1);
    layout->addWidget(listLabel, 3, 0, 1, 2);
    layout->addWidget(m_pCriteria, 4, 0, 1, 2);
    layout->addWidget(buttons, 0, 2, 5, 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A null history leaves the list empty.
    if (searchHistory) m_pCriteria->addItems(HistoryTerms(*searchHistory));
    // The text is empty when the list has no current item; what the user typed then stays.
    connect(m_pCriteria, &QListWidget::currentTextChanged, m_pFindEdit, [this](const QString& t) {
        if (!t.isEmpty()) m_pFindEdit->setText(t);
    });
    connect(m_pCriteria, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_pFindEdit->setText(item->text());
        accept();
    });
    // The count test comes before item(0), which is null in an empty list. An empty findText with
    // no history leaves the field empty.
    m_pFindEdit->setText(findText.isEmpty() && m_pCriteria->count() > 0 ? m_pCriteria->item(0)->text() : findText);
    // With the text selected, the first key typed replaces the suggestion.
    m_pFindEdit->selectAll();
    m_pFindEdit->setFocus();
}

QString CFindCriteriaDlg::FindText() const { return m_pFindEdit->text(); }
bool CFindCriteriaDlg::MatchCase() const { return m_pMatchCase->isChecked(); }
bool CFindCriteriaDlg::WholeWords() const { return m_pWholeWords->isChecked(); }

}  // namespace tallowfin::gui
