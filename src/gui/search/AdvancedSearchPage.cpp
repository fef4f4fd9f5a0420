/*
 * Builds a full-text search expression one term at a time, keeping it in m_strFullText of the
 * shared search state rather than in the criteria box. An operator button checks the typed term,
 * adds it with its operator and empties the box; Apply adds the last term and marks the expression
 * complete. The operators already in the text decide which ones OnTextEdited offers next. A refine
 * search starts from the old expression instead, with the criteria box disabled until AND or NOT
 * is chosen. Changes the code itself makes to the box go through SetGuarded, so that OnTextEdited
 * does not take them for typing.
 */
#include "gui/search/AdvancedSearchPage.h"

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

namespace {

const QString kHint = QStringLiteral("Select AND, OR, NOT or Proximity to add the next term, or Apply to end the search");
const QString kRefineHint = QStringLiteral("Select AND or NOT to refine the search");

// The match is case-sensitive, and callers pass AND, OR and NOT with a space on both sides, so a
// term such as BRAND does not count as AND.
bool Holds(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

}  // namespace

CAdvancedSearchPage::CAdvancedSearchPage(CSearchSetupSheet& sheet) : CFullTextPage(sheet, kAdvancedPage) {
    setObjectName(QStringLiteral("advancedSearchPage"));
    setAccessibleName(QStringLiteral("Advanced Full Text Search"));
    m_pAnd = MakeButton(QStringLiteral("&AND"), "andButton");
    m_pOr = MakeButton(QStringLiteral("O&R"), "orButton");
    m_pNot = MakeButton(QStringLiteral("&NOT"), "notButton");
    m_pProx = MakeButton(QStringLiteral("&Proximity"), "proximityButton");
    m_pDistance = new QComboBox(this);
    m_pDistance->setObjectName(QStringLiteral("distanceBox"));
    m_pDistance->setAccessibleName(QStringLiteral("words"));
    m_pDistance->setEditable(true);
    m_pDistance->addItems({"1", "2", "3", "4", "5", "10", "15", "20", "30", "50"});
    m_pDistance->setCurrentText(QStringLiteral("10"));
    auto* words = new QLabel(QStringLiteral("words"), this);
    words->setObjectName(QStringLiteral("wordsLabel"));
    m_pApply = MakeButton(QStringLiteral("A&pply"), "applyButton");
    m_pClear = MakeButton(QStringLiteral("C&lear"), "clearButton");
    m_pClearAll = MakeButton(QStringLiteral("Clear &All"), "clearAllButton");
    m_pExpression = MakeExpressionBox("expressionBox");
    m_pHint = new QLabel(kHint, this);
    m_pHint->setObjectName(QStringLiteral("hintText"));
    m_pHint->setAccessibleName(QStringLiteral("Hint"));

    auto* criteriaLabel = new QLabel(QStringLiteral("Search for a &word or phrase:"), this);
    criteriaLabel->setObjectName(QStringLiteral("criteriaLabel"));
    // m_pCriteria, m_pSynonyms and m_pSpelling are not created here; they must already exist when
    // this constructor body runs.
    criteriaLabel->setBuddy(m_pCriteria);
    m_pCriteria->setAccessibleName(QStringLiteral("Search for a word or phrase:"));
    auto* expressionLabel = new QLabel(QStringLiteral("Search &expression:"), this);
    expressionLabel->setObjectName(QStringLiteral("expressionLabel"));
    expressionLabel->setBuddy(m_pExpression);

    auto* grid = new QGridLayout(this);
    grid->addWidget(criteriaLabel, 0, 0, 1, 4);
    grid->addWidget(m_pCriteria, 1, 0, 1, 4);
    grid->addWidget(m_pAnd, 2, 0);
    grid->addWidget(m_pOr, 2, 1);
    grid->addWidget(m_pNot, 2, 2);
    grid->addWidget(m_pProx, 3, 0);
    grid->addWidget(m_pDistance, 3, 1);
    grid->addWidget(words, 3, 2);
    grid->addWidget(m_pApply, 4, 0);
    grid->addWidget(m_pClear, 4, 1);
    grid->addWidget(m_pClearAll, 4, 2);
    grid->addWidget(m_pSynonyms, 5, 0);
    grid->addWidget(m_pSpelling, 5, 1);
    grid->addWidget(m_pHint, 6, 0, 1, 4);
    grid->addWidget(expressionLabel, 7, 0, 1, 4);
    grid->addWidget(m_pExpression, 8, 0, 1, 4);
    grid->setRowStretch(9, 1);

    connect(m_pCriteria, &QLineEdit::textChanged, this, &CAdvancedSearchPage::OnTextEdited);
    connect(m_pAnd, &QPushButton::clicked, this, [this] { OnOperator("AND"); });
    connect(m_pOr, &QPushButton::clicked, this, [this] { OnOperator("OR"); });
    connect(m_pNot, &QPushButton::clicked, this, [this] { OnOperator("NOT"); });
    connect(m_pProx, &QPushButton::clicked, this, &CAdvancedSearchPage::OnProximity);
    connect(m_pApply, &QPushButton::clicked, this, &CAdvancedSearchPage::OnApply);
    connect(m_pClear, &QPushButton::clicked, this, [this] { OnClear(false); });
    connect(m_pClearAll, &QPushButton::clicked, this, [this] { OnClear(true); });
    // With no term typed there is nothing to join, apply or check, so the page starts with Clear
    // All as its one enabled button.
    SetOperators(false, false, false);
    for (QPushButton* b : {m_pApply, m_pClear, m_pSynonyms, m_pSpelling}) b->setEnabled(false);
    m_pHint->setEnabled(false);
}

// AND and NOT share one flag because an expression that accepts one accepts the other; the
// distance box follows the Proximity button.
void CAdvancedSearchPage::SetOperators(bool andNot, bool orOn, bool prox) {
    m_pAnd->setEnabled(andNot);
    m_pNot->setEnabled(andNot);
    m_pOr->setEnabled(orOn);
    m_pProx->setEnabled(prox);
    m_pDistance->setEnabled(prox);
    // Switching proximity off also puts the distance back to 10, so a caller that needs the chosen
    // distance must read it first, as OnProximity does.
    if (!prox) m_pDistance->setCurrentText(QStringLiteral("10"));
}

// Runs on each text change, including those made by code, hence the guard test. It may start a new
// expression, then enables the buttons that suit the text so far.
void CAdvancedSearchPage::OnTextEdited(const QString& text) {
    if (Guarded()) return;
    CSearchState& s = State();
    // Typing after a finished expression begins a new one, so the old text is dropped. A refine
    // search extends that same text and therefore keeps it.
    if (PartComplete(s.m_strFullText) && !App().m_bRefineSearch) {
        RefreshParts();
        s.m_strFullText.clear();
        s.m_bExpressionComplete = false;
    }
    if (!CheckTyping(text)) return;
    // The buttons come on with the third character: "ta" changes nothing, "tax" goes on to the
    // lines below.
    if (m_pCriteria->text().size() <= 2) return;
    // The casts give the braced list a single element type, which the range-for needs because a
    // label and buttons are mixed.
    for (QWidget* w : {static_cast<QWidget*>(m_pApply), static_cast<QWidget*>(m_pClear),
                       static_cast<QWidget*>(m_pSynonyms), static_cast<QWidget*>(m_pSpelling),
                       static_cast<QWidget*>(m_pHint)})
        w->setEnabled(true);
    const std::string& f = s.m_strFullText;
    // One kind of operator per expression: after a proximity no other may follow, after AND or NOT
    // only those two, after OR only OR. An expression without operators offers all four. PROX is
    // matched without a trailing space, so whatever ProxDistanceText adds behind it does not
    // matter.
    if (Holds(f, " PROX")) SetOperators(false, false, false);
    else if (Holds(f, " AND ") || Holds(f, " NOT ")) SetOperators(true, false, false);
    else if (Holds(f, " OR ")) SetOperators(false, true, false);
    else SetOperators(true, true, true);
}

// Serves two cases. While the refine form waits, the click only adds the operator and unlocks the
// criteria box; otherwise the typed term is checked and stored together with the operator that
// follows it.
void CAdvancedSearchPage::OnOperator(const std::string& word) {
    CSearchState& s = State();
    if (m_bRefineOperatorWanted) {
        // The refine form: the reopened expression gets the operator, then the next term.
        const std::string& f = s.m_strFullText;
        // Text that already ends in an open operator gets no second one. With AND, text ending in
        // "tax" and its closing quote gets " AND " added, ready for the next term.
        const bool open = f.size() >= 4 && (f.compare(f.size() - 4, 4, "AND ") == 0 || f.compare(f.size() - 4, 4, "NOT ") == 0);
        if (!open) s.m_strFullText += " " + word + " ";
        m_bRefineOperatorWanted = false;
        m_pCriteria->setEnabled(true);
        m_pCriteria->setFocus();
        ShowParts();
        SetOperators(false, false, false);
        return;
    }
    RefreshParts();
    if (word == "OR" && Holds(s.m_strFullText, " AND ")) {
        ShowSearchInputError(Prompt(), SearchInputError::MixOr);
        return;
    }
    AutoSpellCheck();
    // Read after AutoSpellCheck, so that a correction made in the box is the text that gets
    // checked and stored.
    const std::string term = m_pCriteria->text().toStdString();
    if (!CheckTerm(term)) return;
    // A complete expression cannot take another term outside a refine search, so the term starts a
    // new one. Empty text then selects FirstTermText below instead of FurtherTermText.
    if (PartComplete(s.m_strFullText) && !App().m_bRefineSearch) s.m_strFullText.clear();
    if (s.m_strFullText.empty()) s.m_strFullText = FirstTermText(term, word);
    else s.m_strFullText += FurtherTermText(term, word);
    s.m_bExpressionComplete = false;
    ShowParts();
    SetGuarded(m_pCriteria, QString());
    m_pCriteria->setFocus();
    m_pClear->setEnabled(true);
    m_pApply->setEnabled(true);
}

// Starts a proximity expression, which must be the first operator: text with AND, OR or NOT is
// refused as a mix, and other non-empty text as a second proximity. The state gets the new text
// only after the distance and the term have passed their checks.
void CAdvancedSearchPage::OnProximity() {
    RefreshParts();
    CSearchState& s = State();
    if (PartComplete(s.m_strFullText) && !App().m_bRefineSearch) s.m_strFullText.clear();
    const std::string& f = s.m_strFullText;
    if (Holds(f, " AND ") || Holds(f, " OR ") || Holds(f, " NOT ")) {
        ShowSearchInputError(Prompt(), SearchInputError::MixProx);
        return;
    }
    const std::string distance = m_pDistance->currentText().toStdString();
    if (CheckProxValue(distance) != SearchInputError::None) {
        ShowSearchInputError(Prompt(), SearchInputError::NoProxValue);
        return;
    }
    // f is a reference to m_strFullText, so it already shows the clearing of a complete expression
    // above; only an unfinished one is refused here.
    if (!f.empty()) {
        ShowSearchInputError(Prompt(), SearchInputError::SecondProx);
        return;
    }
    AutoSpellCheck();
    const std::string term = m_pCriteria->text().toStdString();
    if (!CheckTerm(term)) return;
    s.m_strFullText = FirstTermText(term, "PROX") + ProxDistanceText(distance);
    s.m_bExpressionComplete = false;
    ShowParts();
    SetGuarded(m_pCriteria, QString());
    m_pCriteria->setFocus();
    SetOperators(false, false, false);
    m_pClear->setEnabled(true);
    m_pApply->setEnabled(true);
}

// Ends the expression with the term in the box and then shows the whole expression there,
// selected, so that the next typing replaces it.
void CAdvancedSearchPage::OnApply() {
    const std::string text = m_pCriteria->text().toStdString();
    if (text.empty()) {
        ShowSearchInputError(Prompt(), SearchInputError::EmptyCriteria);
        return;
    }
    CSearchState& s = State();
    // Text with a ')' is not treated as a new term: m_strFullText stays as it is and is written
    // back to the box.
    if (text.find(')') == std::string::npos) {
        if (!CheckTerm(text)) return;
        s.m_strFullText = CloseWithTerm(text);
    }
    ShowParts();
    SetGuarded(m_pCriteria, QString::fromStdString(s.m_strFullText));
    m_pCriteria->selectAll();
    for (QPushButton* b : {m_pClear, m_pApply, m_pSynonyms, m_pSpelling}) b->setEnabled(false);
    SetOperators(false, false, false);
    s.m_bExpressionComplete = true;
}

// Works on a copy and returns the result, so the state does not change until the caller stores it.
// With no open expression the term stands alone; otherwise it closes the text built so far.
std::string CAdvancedSearchPage::CloseWithTerm(const std::string& term) {
    std::string fullText = State().m_strFullText;
    if (PartComplete(fullText) && !App().m_bRefineSearch) fullText.clear();
    return fullText.empty() ? SingleTermExpression(term) : fullText + ClosingTermText(term);
}

// Both forms drop the full-text part and end a refine search, unlocking the box that
// ShowRefineForm may have disabled. Clear keeps the document part and shows it; Clear All drops
// that as well.
void CAdvancedSearchPage::OnClear(bool all) {
    CSearchState& s = State();
    SetGuarded(m_pCriteria, QString());
    m_pCriteria->setEnabled(true);
    s.m_strFullText.clear();
    SetOperators(false, false, false);
    for (QPushButton* b : {m_pApply, m_pClear, m_pSynonyms, m_pSpelling}) b->setEnabled(false);
    App().m_bRefineSearch = false;
    m_bRefineOperatorWanted = false;
    m_pHint->setText(kHint);
    m_pHint->setEnabled(false);
    if (all) s.m_strDocument.clear();
    SetExpressionText(all ? std::string() : s.m_strDocument);
}

// Reopens the finished expression and waits for AND or NOT; the criteria box stays disabled until
// OnOperator has added one.
void CAdvancedSearchPage::ShowRefineForm() {
    m_bRefineFormShown = true;
    m_bRefineOperatorWanted = true;
    CSearchState& s = State();
    SetGuarded(m_pCriteria, QString());
    m_pCriteria->setEnabled(false);
    // Cuts off what follows the last quote, which is the closing text. For example, ("tax" AND
    // "levy") becomes ("tax" AND "levy" and can take another operator.
    const size_t quote = s.m_strFullText.rfind('"');
    if (quote != std::string::npos) s.m_strFullText.erase(quote + 1);
    s.m_bExpressionComplete = false;
    ShowParts();
    SetOperators(true, false, false);
    m_pHint->setText(kRefineHint);
    m_pHint->setEnabled(true);
}

void CAdvancedSearchPage::OnSetActive() {
    CSearchState& s = State();
    ShowParts();
    // The m_bRefineFormShown test keeps a later return to the page from reopening the expression
    // again.
    if (App().m_bRefineSearch && !s.m_strFullText.empty() && !m_bRefineFormShown) {
        ShowRefineForm();
    } else {
        SetGuarded(m_pCriteria, s.m_bFirstDisplay ? QString::fromStdString(s.m_strFullText) : QString());
        SetOperators(false, false, false);
    }
    for (QPushButton* b : {m_pApply, m_pSynonyms, m_pSpelling}) b->setEnabled(false);
    s.m_bSearchPerformed = false;
}

// Ends any refine search and splits the entry into its parts. The state is filled before
// RequestPage, because a page reads its part from there when it becomes active.
void CAdvancedSearchPage::ChooseHistory(const std::string& entry) {
    CSearchState& s = State();
    App().m_bRefineSearch = false;
    m_bRefineOperatorWanted = false;
    m_pCriteria->setEnabled(true);
    s.m_strExpression = entry;
    s.m_strFullText = FullTextPartOf(entry);
    s.m_strDocument = DocumentPartOf(entry);
    s.m_bExpressionComplete = true;
    // An entry with only a document part goes to the document page, and a full text without
    // operators to the simple page. The others stay here.
    if (s.m_strFullText.empty() && !s.m_strDocument.empty()) {
        RequestPage(kDocumentPage);
    } else if (!s.m_strFullText.empty() && !HasOperator(s.m_strFullText)) {
        RequestPage(kSimplePage);
    } else if (s.m_bFirstDisplay) {
        SetGuarded(m_pCriteria, QString::fromStdString(s.m_strFullText));
    } else {
        SetGuarded(m_pCriteria, QString());
        SetExpressionText(std::string());
    }
}

}  // namespace tallowfin::gui
