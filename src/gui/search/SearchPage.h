// What the three search pages share: the expression box with the Library's history,
// the parts of the shared search state, the page switch and the OK hand-over; and for
// the two full-text pages the criteria box with its typing rules, Check Spelling,
// Synonyms and the silent spell check of Auto Spell Check.
#pragma once

#include <QWidget>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tallowfin {
class CTallowfinApp;
class IPrompt;
struct CSearchState;
}  // namespace tallowfin

namespace tallowfin::gui {

class CSearchSetupSheet;

enum : int { kSimplePage = 0, kAdvancedPage = 1, kDocumentPage = 2 };

// A part is complete when it ends with ")".
inline bool PartComplete(const std::string& part) { return !part.empty() && part.back() == ')'; }
// Whether an expression holds " AND ", " OR ", " NOT " or " PROX[".
bool HasOperator(const std::string& expression);

class CSearchPage : public QWidget {
    Q_OBJECT
public:
    CSearchPage(CSearchSetupSheet& sheet, int number);

    int Number() const { return m_nNumber; }
    bool Created() const { return m_bCreated; }
    // The page's first activation (the simple page is created when the sheet opens).
    virtual void Create() { m_bCreated = true; }
    virtual void OnSetActive() = 0;
    // Leaving the page normally; false keeps the page active.
    virtual bool OnKillActive() { return true; }
    // OK on the sheet while this is the page of the active page number; false keeps
    // the sheet open.
    virtual bool OnOK() = 0;
    // A history entry chosen in the expression box (or the most recent one at creation).
    virtual void ChooseHistory(const std::string& entry) = 0;
    QComboBox* ExpressionBox() const { return m_pExpression; }
    // The box the keyboard goes to when the page comes up.
    virtual QWidget* FirstBox() const;

protected:
    CTallowfinApp& App() const;
    CSearchState& State() const;
    IPrompt& Prompt() const;
    CSearchSetupSheet& Sheet() const { return m_Sheet; }
    // Asks the sheet to make page n active (after the current event).
    void RequestPage(int n);

    // Sets a box's text as the program, not the user.
    void SetGuarded(QLineEdit* box, const QString& text);
    void SetExpressionText(const std::string& text);
    std::string ExpressionText() const;
    // The full-text and document parts taken from the expression box.
    void RefreshParts();
    // The expression box shows the full-text part, ", " and the document part; an open
    // full-text part goes last, so that the first ")" after it is not the document's.
    void ShowParts();
    // Runs the search of the expression (OK steps 4 to 10).
    void RunSearch(const std::string& expression);
    // OK's end on every page: the expression box shows the joined parts, Apply is off,
    // the next expression starts over, and the search runs.
    void RunJoinedParts();

    QPushButton* MakeButton(const QString& text, const char* name);
    QComboBox* MakeExpressionBox(const char* name);
    bool Guarded() const;

    bool m_bCreated = false;
    QComboBox* m_pExpression = nullptr;
    QPushButton* m_pApply = nullptr;

private:
    CSearchSetupSheet& m_Sheet;
    const int m_nNumber;
};

// The simple and advanced pages: a criteria box for the term being typed.
class CFullTextPage : public CSearchPage {
    Q_OBJECT
public:
    CFullTextPage(CSearchSetupSheet& sheet, int number);
    QLineEdit* CriteriaBox() const { return m_pCriteria; }
    QWidget* FirstBox() const override;
    bool OnOK() override;

protected:
    // The typing rule both pages share: the 65-character limit. False when the text was
    // cut back.
    bool CheckTyping(const QString& text);
    // The term the criteria box holds; the simple page reads a phrase typed in double
    // quotes as the phrase.
    virtual std::string TypedTerm() const;
    // The term checks of Apply and OK; false after their message.
    bool CheckTerm(const std::string& term);
    void OnSynonyms();
    // Auto Spell Check: the term is checked silently (the spelling dialog shows only
    // for misspelled words) when the Library asks for it.
    void AutoSpellCheck();
    // The criteria box's OK handling; false when no search can run (after its message).
    bool CriteriaForOK(std::string& fullText);
    // How the page turns a term into a closed full-text part.
    virtual std::string CloseWithTerm(const std::string& term) = 0;

    QLineEdit* m_pCriteria;
    QPushButton* m_pSynonyms;
    QPushButton* m_pSpelling;

private:
    int CheckCriteriaSpelling(bool silent);
};

}  // namespace tallowfin::gui
