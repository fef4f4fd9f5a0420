/*
 * Turns one typed word or phrase into a search expression held in the shared search state. Typing
 * only enables buttons; Apply wraps the text as a single-term expression and shows it in the
 * criteria box. Text the page puts in the box itself goes through SetGuarded, so OnTextEdited does
 * not take it for typing. Expressions with operators, refined searches and document-only history
 * entries are passed on with RequestPage.
 */
#include "gui/search/SimpleSearchPage.h"

#include "core/app/TallowfinApp.h"
#include "core/search/SearchExpression.h"
#include "core/search/SearchStart.h"
#include "gui/search/SearchSetupSheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tallowfin::gui {

CSimpleSearchPage::CSimpleSearchPage(CSearchSetupSheet& sheet) : CFullTextPage(sheet, kSimplePage) {
    setObjectName(QStringLiteral("simpleSearchPage"));
    setAccessibleName(QStringLiteral("Simple Full Text Search"));
    m_pApply = MakeButton(QStringLiteral("A&pply"), "applyButton");
    m_pClear = MakeButton(QStringLiteral("C&lear"), "clearButton");
    m_pClearAll = MakeButton(QStringLiteral("Clear &All"), "clearAllButton");
    m_pExpression = MakeExpressionBox("expressionBox");

    auto* criteriaLabel = new QLabel(QStringLiteral("Search for a &word or phrase:"), this);
    criteriaLabel->setObjectName(QStringLiteral("criteriaLabel"));
    criteriaLabel->setBuddy(m_pCriteria);
    m_pCriteria->setAccessibleName(QStringLiteral("Search for a word or phrase:"));
    auto* expressionLabel = new QLabel(QStringLiteral("Search &expression:"), this);
    expressionLabel->setObjectName(QStringLiteral("expressionLabel"));
    expressionLabel->setBuddy(m_pExpression);

    auto* grid = new QGridLayout(this);
    grid->addWidget(criteriaLabel, 0, 0, 1, 3);
    grid->addWidget(m_pCriteria, 1, 0, 1, 3);
    grid->addWidget(m_pApply, 2, 0);
    grid->addWidget(m_pClear, 2, 1);
    grid->addWidget(m_pClearAll, 2, 2);
    grid->addWidget(m_pSynonyms, 3, 0);
    grid->addWidget(m_pSpelling, 3, 1);
    grid->addWidget(expressionLabel, 4, 0, 1, 3);
    grid->addWidget(m_pExpression, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);

    connect(m_pCriteria, &QLineEdit::textChanged, this, &CSimpleSearchPage::OnTextEdited);
    connect(m_pApply, &QPushButton::clicked, this, &CSimpleSearchPage::OnApply);
    connect(m_pClear, &QPushButton::clicked, this, [this] { OnClear(false); });
    connect(m_pClearAll, &QPushButton::clicked, this, [this] { OnClear(true); });
    // Clear All is left out, so it can be used with an empty criteria box, for instance to drop a
    // document part alone.
    for (QPushButton* b : {m_pApply, m_pClear, m_pSynonyms, m_pSpelling}) b->setEnabled(false);
}

void CSimpleSearchPage::Create() {
    CFullTextPage::Create();
    CSearchState& s = State();
    if (!App().m_bRefineSearch) s.m_strFullText.clear();
    // The document part is dropped even in refine mode; only the full-text part survives.
    s.m_strDocument.clear();
    s.m_nActivePage = kSimplePage;
    // The conditional yields a temporary copy whose life the reference extends, so without a
    // current Library the history is simply an empty list.
    const auto& history = App().m_pCurLibrary ? App().m_pCurLibrary->m_SearchHistory : std::vector<std::string>{};
    if (!history.empty()) m_pExpression->setCurrentIndex(0);
    // In refine mode the previous full-text part is kept; the advanced page reopens it.
    if (!App().m_bRefineSearch) ChooseHistory(history.empty() ? std::string() : history.front());
}

// Enables buttons as the text grows and never disables them: "ab" enables Clear, Synonyms and
// Spelling, "abc" Apply as well. Deleting back to "ab" leaves Apply enabled, so OnApply checks the
// text again.
void CSimpleSearchPage::OnTextEdited(const QString& text) {
    if (Guarded()) return;
    CSearchState& s = State();
    // Typing after an applied term starts a new search, so the finished part is discarded.
    if (PartComplete(s.m_strFullText)) {
        RefreshParts();
        s.m_strFullText.clear();
        s.m_bExpressionComplete = false;
    }
    if (!CheckTyping(text)) return;
    // The length is in UTF-8 bytes, not characters: "né" counts as 3.
    const int length = static_cast<int>(m_pCriteria->text().toStdString().size());
    if (length >= 3)
        for (QPushButton* b : {m_pApply, m_pSynonyms, m_pSpelling}) b->setEnabled(true);
    if (length > 0 && length <= kMaxTermLength)
        for (QPushButton* b : {m_pClear, m_pSynonyms, m_pSpelling}) b->setEnabled(true);
}

std::string CSimpleSearchPage::TypedTerm() const {
    // A term holds no double quote: typed around a phrase, they only say what the page
    // searches anyway, the words in that order.
    QString text = m_pCriteria->text();
    // After Apply the box holds the expression itself, which is returned untouched, quotes and
    // outer blanks included.
    if (text.contains(QStringLiteral("FullText("))) return text.toStdString();
    return text.remove(QLatin1Char('"')).trimmed().toStdString();
}

void CSimpleSearchPage::OnApply() {
    const std::string text = TypedTerm();
    if (text.empty()) {
        ShowSearchInputError(Prompt(), SearchInputError::EmptyCriteria);
        return;
    }
    // Text with a closing parenthesis may be an expression already applied, so it skips the check
    // meant for plain terms.
    if (text.find(')') == std::string::npos && !CheckTerm(text)) return;
    CSearchState& s = State();
    // A part that is already complete is kept, so a second Apply does not wrap it again.
    if (!PartComplete(s.m_strFullText)) s.m_strFullText = SingleTermExpression(text);
    ShowParts();
    // Unguarded, this change would reach OnTextEdited, which would clear the part just built.
    SetGuarded(m_pCriteria, QString::fromStdString(s.m_strFullText));
    // With everything selected, the next key typed replaces the expression instead of adding to
    // it.
    m_pCriteria->selectAll();
    s.m_bExpressionComplete = true;
}

// Clear removes the full-text part and shows what remains, such as a document part; Clear All
// removes that too. Both end refine mode.
void CSimpleSearchPage::OnClear(bool all) {
    SetGuarded(m_pCriteria, QString());
    State().m_strFullText.clear();
    for (QPushButton* b : {m_pApply, m_pClear, m_pSynonyms, m_pSpelling}) b->setEnabled(false);
    App().m_bRefineSearch = false;
    if (all) {
        State().m_strDocument.clear();
        SetExpressionText(std::string());
    } else {
        ShowParts();
    }
}

void CSimpleSearchPage::OnSetActive() {
    // Returns before the state is touched, so the full-text part being refined is still there for
    // the advanced page.
    if (App().m_bRefineSearch) {
        RequestPage(kAdvancedPage);
        return;
    }
    CSearchState& s = State();
    // The simple page cannot show an expression with operators: it starts a new one.
    if (HasOperator(s.m_strExpression) || HasOperator(s.m_strFullText)) s.m_strFullText.clear();
    ShowParts();
    // Only the first display fills the box from the state; on later ones it starts empty even if a
    // full-text part is kept.
    SetGuarded(m_pCriteria, s.m_bFirstDisplay ? QString::fromStdString(s.m_strFullText) : QString());
    for (QPushButton* b : {m_pApply, m_pSynonyms, m_pSpelling}) b->setEnabled(false);
    s.m_bSearchPerformed = false;
}

// Loads a history entry into the state, split into its full-text and document parts, then picks
// the page that can show it. Create passes an empty string when there is no history, which resets
// the state the same way.
void CSimpleSearchPage::ChooseHistory(const std::string& entry) {
    CSearchState& s = State();
    App().m_bRefineSearch = false;
    s.m_strExpression = entry;
    s.m_strFullText = FullTextPartOf(entry);
    s.m_strDocument = DocumentPartOf(entry);
    s.m_bExpressionComplete = true;
    // A document part alone goes to the document page and a full-text part with operators to the
    // advanced page; anything else stays here.
    if (s.m_strFullText.empty() && !s.m_strDocument.empty()) {
        RequestPage(kDocumentPage);
    } else if (HasOperator(s.m_strFullText)) {
        RequestPage(kAdvancedPage);
    } else if (s.m_bFirstDisplay) {
        SetGuarded(m_pCriteria, QString::fromStdString(s.m_strFullText));
    } else {
        SetGuarded(m_pCriteria, QString());
        SetExpressionText(std::string());
    }
}

// This page has no operators to join terms with, so closing a term is the same wrapping that Apply
// does.
std::string CSimpleSearchPage::CloseWithTerm(const std::string& term) { return SingleTermExpression(term); }

}  // namespace tallowfin::gui
