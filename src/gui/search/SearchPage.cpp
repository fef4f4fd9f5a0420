/*
 * Keeps the expression box, the shared search state and the criteria box in step, and turns them
 * into a search on OK. The box's text is split into a full-text and a document part in the state;
 * the pages change the parts, and the joined parts are written back to the box. On OK a full-text
 * page refreshes the parts from the box, closes the full-text part with the typed term and runs
 * the joined expression. Text set by the program is written under the sheet's typing guard, which
 * the pages can test through Guarded().
 */
#include "gui/search/SearchPage.h"

#include "core/app/TallowfinApp.h"
#include "core/search/SearchExpression.h"
#include "core/search/SearchStart.h"
#include "gui/search/SearchRun.h"
#include "gui/search/SearchSetupSheet.h"
#include "gui/search/Spelling.h"
#include "gui/search/SpellingDlg.h"
#include "gui/search/SynonymsDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace tallowfin::gui {

// The match is case-sensitive and needs the spaces: " OR " is not found in "ORANGE", nor " NOT "
// in an expression that begins with "NOT ". PROX is followed by its bracket, so it needs only the
// leading space.
bool HasOperator(const std::string& expression) {
    for (const char* op : {" AND ", " OR ", " NOT ", " PROX["})
        if (expression.find(op) != std::string::npos) return true;
    return false;
}

// ---- CSearchPage -----------------------------------------------------------------------

CSearchPage::CSearchPage(CSearchSetupSheet& sheet, int number) : QWidget(nullptr), m_Sheet(sheet), m_nNumber(number) {}

CTallowfinApp& CSearchPage::App() const { return m_Sheet.App(); }
CSearchState& CSearchPage::State() const { return m_Sheet.App().m_Search; }
IPrompt& CSearchPage::Prompt() const { return m_Sheet.App().Prompt(); }

void CSearchPage::RequestPage(int n) {
    // The page number changes at once but the tab only after the current event, so until then the
    // state can name a page that is not yet shown.
    State().m_nActivePage = n;
    m_Sheet.PostSwitch(n);
}

bool CSearchPage::Guarded() const { return m_Sheet.m_bTypingGuard; }

void CSearchPage::SetGuarded(QLineEdit* box, const QString& text) {
    // The earlier value is put back rather than false, so a call made while the guard is already
    // up does not lower it for the outer caller. The guard must be up before setText, which sends
    // its change signal before it returns.
    const bool was = m_Sheet.m_bTypingGuard;
    m_Sheet.m_bTypingGuard = true;
    box->setText(text);
    box->selectAll();  // what the program shows is replaced by the next typing
    m_Sheet.m_bTypingGuard = was;
}

void CSearchPage::SetExpressionText(const std::string& text) {
    m_pExpression->setEditText(QString::fromStdString(text));
}

std::string CSearchPage::ExpressionText() const { return m_pExpression->currentText().toStdString(); }

void CSearchPage::RefreshParts() {
    const std::string text = ExpressionText();
    State().m_strFullText = FullTextPartOf(text);
    State().m_strDocument = DocumentPartOf(text);
}

void CSearchPage::ShowParts() {
    const CSearchState& s = State();
    // "FullText(cat)" ends with ")" and goes first; "FullText(cat AND " is still open and goes
    // last. An empty part takes the first branch too.
    SetExpressionText(s.m_strFullText.empty() || PartComplete(s.m_strFullText)
                          ? JoinExpressionParts(s.m_strFullText, s.m_strDocument)
                          : JoinExpressionParts(s.m_strDocument, s.m_strFullText));
}

void CSearchPage::RunSearch(const std::string& expression) {
    // The full-text part is read from the state, not from the expression, so the caller must have
    // brought the state up to date.
    RunPageSearch(m_Sheet.Context(), m_nNumber, State().m_strFullText, expression, &m_Sheet);
}

void CSearchPage::RunJoinedParts() {
    CSearchState& s = State();
    const std::string expression = JoinExpressionParts(s.m_strFullText, s.m_strDocument);
    SetExpressionText(expression);
    m_pApply->setEnabled(false);
    s.m_bExpressionComplete = false;
    RunSearch(expression);
}

QPushButton* CSearchPage::MakeButton(const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // The "&" marks the shortcut letter and is removed for screen readers: "&Check Spelling" is
    // announced as "Check Spelling".
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    // Keeps a page's button from becoming the dialog's default button, which Enter presses.
    b->setAutoDefault(false);
    return b;
}

QComboBox* CSearchPage::MakeExpressionBox(const char* name) {
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(420);
    const QString caption =
        QStringLiteral("The complete search expression for this search and a dropdown list of previous searches");
    box->setToolTip(caption);
    box->setAccessibleName(caption);
    if (App().m_pCurLibrary)
        for (const std::string& entry : App().m_pCurLibrary->m_SearchHistory)
            box->addItem(QString::fromStdString(entry));
    // Adding the first item to an empty combo box selects it; this clears the selection so that
    // the box starts blank.
    box->setCurrentIndex(-1);
    connect(box, &QComboBox::activated, this, [this](int index) {
        // The slot reads m_pExpression, so the page must store the returned box there. The entry
        // is set again after ChooseHistory, so it is what the box shows whatever that call wrote.
        ChooseHistory(m_pExpression->itemText(index).toStdString());
        SetExpressionText(m_pExpression->itemText(index).toStdString());
    });
    return box;
}

// ---- CFullTextPage ----------------------------------------------------------------------

CFullTextPage::CFullTextPage(CSearchSetupSheet& sheet, int number) : CSearchPage(sheet, number) {
    m_pCriteria = new QLineEdit(this);
    m_pCriteria->setObjectName(QStringLiteral("criteriaEdit"));
    m_pSynonyms = MakeButton(QStringLiteral("&Synonyms"), "synonymsButton");
    m_pSpelling = MakeButton(QStringLiteral("&Check Spelling"), "checkSpellingButton");
    connect(m_pSynonyms, &QPushButton::clicked, this, &CFullTextPage::OnSynonyms);
    connect(m_pSpelling, &QPushButton::clicked, this, [this] { CheckCriteriaSpelling(false); });
}

QWidget* CSearchPage::FirstBox() const { return m_pExpression; }

QWidget* CFullTextPage::FirstBox() const { return m_pCriteria; }

std::string CFullTextPage::TypedTerm() const { return m_pCriteria->text().toStdString(); }

bool CFullTextPage::CheckTyping(const QString& text) {
    // A whole expression shown in the box (from the history or Apply) is not a term.
    if (text.contains(QStringLiteral("FullText("))) return true;
    // The length is counted in UTF-8 bytes, so an accented letter such as "é" uses two of the
    // limit.
    if (text.toStdString().size() > static_cast<size_t>(kMaxTermLength)) {
        Prompt().Show(SearchInputMessage(SearchInputError::TooLong));
        // A pasted text is cut back to the limit as a typed character is.
        QString cut = text;
        while (cut.toStdString().size() > static_cast<size_t>(kMaxTermLength)) cut.chop(1);
        SetGuarded(m_pCriteria, cut);
        // SetGuarded leaves the whole text selected; moving to the end drops the selection, so the
        // next key does not replace the shortened text.
        m_pCriteria->end(false);
        return false;
    }
    return true;
}

bool CFullTextPage::CheckTerm(const std::string& term) {
    // This test comes first, so a term that fails both checks gets the message about too few
    // searchable characters.
    if (LongestSearchableRun(term) < kMinSearchableRun) {
        ShowSearchInputError(Prompt(), SearchInputError::TooFewSearchable);
        return false;
    }
    if (!CheckSearchCharacters(term)) {
        ShowSearchInputError(Prompt(), SearchInputError::InvalidCharacter);
        return false;
    }
    return true;
}

int CFullTextPage::CheckCriteriaSpelling(bool silent) {
    const CSpellingService& service = UserSpelling();
    // Silent calls come from AutoSpellCheck, so OK goes on without a message when no spelling
    // service is available.
    if (silent && !service.Available()) return 0;
    QString text = m_pCriteria->text();
    const bool was = Sheet().m_bTypingGuard;
    Sheet().m_bTypingGuard = true;
    const int errors = RunSpellingDialogs(Prompt(), service, text, this, m_pCriteria);
    Sheet().m_bTypingGuard = was;
    const bool autoCheck = App().m_pCurLibrary && App().m_pCurLibrary->m_strAutoSpellCheck == "Y";
    if (errors == 0 && !autoCheck) Prompt().Show("Spelling is OK!");
    return errors;
}

void CFullTextPage::AutoSpellCheck() {
    if (App().m_pCurLibrary && App().m_pCurLibrary->m_strAutoSpellCheck == "Y" && !m_pCriteria->text().isEmpty())
        CheckCriteriaSpelling(true);
}

void CFullTextPage::OnSynonyms() {
    QString selection = m_pCriteria->selectedText();
    int start = m_pCriteria->selectionStart();
    // Nothing selected and a single word in the box: that word.
    const QString typed = m_pCriteria->text().trimmed();
    if (selection.isEmpty() && !typed.isEmpty() && !typed.contains(QLatin1Char(' '))) {
        selection = typed;
        // For "  cat " the word is "cat" and start is 2, so the replacement keeps the spaces
        // around it.
        start = static_cast<int>(m_pCriteria->text().indexOf(typed));
    }
    QString result;
    if (!RunSynonymsDialog(Prompt(), UserSpelling(), selection, result, this)) return;
    const bool was = Sheet().m_bTypingGuard;
    Sheet().m_bTypingGuard = true;
    // insert() replaces the selected text, so the word has to be selected again first.
    m_pCriteria->setSelection(start, static_cast<int>(selection.size()));
    m_pCriteria->insert(result);
    Sheet().m_bTypingGuard = was;
}

bool CFullTextPage::CriteriaForOK(std::string& fullText) {
    // A complete expression shown in the box is taken as it stands, without the term checks or the
    // spell check.
    if (m_pCriteria->text().contains(QStringLiteral("FullText("))) {
        fullText = m_pCriteria->text().toStdString();
        return true;
    }
    const std::string text = TypedTerm();
    if (text.empty()) {
        Prompt().Ask(fullText.empty() ? "You are exiting without entering any Search criteria."
                                      : "You are exiting with incomplete Search criteria.",
                     Buttons::OkCancel);
        return false;
    }
    if (LongestSearchableRun(text) < kMinSearchableRun) {
        ShowSearchInputError(Prompt(), SearchInputError::TooFewSearchable);
        fullText.clear();
        return false;
    }
    if (!CheckSearchCharacters(text)) {
        ShowSearchInputError(Prompt(), SearchInputError::InvalidCharacter);
        return false;
    }
    AutoSpellCheck();
    // The term is read again, because the spelling dialog may have changed the box since the
    // checks above.
    fullText = CloseWithTerm(TypedTerm());
    return true;
}

bool CFullTextPage::OnOK() {
    // The expression box can be edited by hand, so its text is split again before the typed term
    // closes the full-text part.
    RefreshParts();
    if (!CriteriaForOK(State().m_strFullText)) return true;
    RunJoinedParts();
    return true;
}

}  // namespace tallowfin::gui
