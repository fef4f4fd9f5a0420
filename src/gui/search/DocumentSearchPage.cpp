/*
 * Turns the name, size and date controls into the document part of a search expression, and fills
 * the controls again from such a part. BuildDocumentPart is the way out, shared by Apply, OK and
 * leaving the page; LoadDocumentPart is the way back, used on entering the page and for history
 * entries. Between them stands m_bDocumentCurrent in the shared state, which says that
 * m_strDocument is up to date with the controls. User edits clear it, and a successful build or
 * load sets it. Code that fills the controls holds the typing guard, so that its changes do not
 * count as edits.
 */
#include "gui/search/DocumentSearchPage.h"

#include "core/app/TallowfinApp.h"
#include "core/search/SearchExpression.h"
#include "core/search/SearchStart.h"
#include "gui/search/SearchSetupSheet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tallowfin::gui {

namespace {

// This is real text in the date boxes, not Qt placeholder text, so text() returns it and the event
// filter has to remove it.
const QString kDatePlaceholder = QStringLiteral("mm/dd/yy");
const QString kWithin = QStringLiteral("During  the previous");  // string 146
const QString kPrior = QStringLiteral("Prior to the previous");  // string 145

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

// The text after key up to the next ',' or ')'.
std::string ItemValue(const std::string& part, const std::string& key) {
    // With the key "Size => ", the text "Size => 500, Size <= 900)" gives "500". A missing key
    // gives an empty string, which callers treat as not set; without a closing ',' or ')' the rest
    // of the text is taken.
    const size_t at = part.find(key);
    if (at == std::string::npos) return std::string();
    const size_t start = at + key.size();
    const size_t end = part.find_first_of(",)", start);
    return part.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

QWidget* CDocumentSearchPage::FirstBox() const { return m_pName; }

CDocumentSearchPage::CDocumentSearchPage(CSearchSetupSheet& sheet) : CSearchPage(sheet, kDocumentPage) {
    setObjectName(QStringLiteral("documentSearchPage"));
    setAccessibleName(QStringLiteral("Document Parameters Search"));
    auto edit = [this](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(label);
        // textEdited reports typing only, so the setText calls in this file do not mark the part
        // as changed.
        connect(e, &QLineEdit::textEdited, this, &CDocumentSearchPage::OnChanged);
        return e;
    };
    auto combo = [this](const char* name, const QString& label, const QStringList& values) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setAccessibleName(label);
        c->setEditable(true);
        c->addItems(values);
        // Unlike textEdited, this signal also fires when code changes the text, so the guard is
        // tested. It is connected after addItems because filling the list would otherwise call
        // OnChanged before the Apply and Clear buttons exist.
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            if (!Guarded()) OnChanged();
        });
        return c;
    };
    auto label = [this](const QString& text, const char* name, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        if (buddy) l->setBuddy(buddy);
        return l;
    };
    m_pName = edit("nameEdit", QStringLiteral("Name"));
    m_pGreater = edit("sizeGreaterEdit", QStringLiteral("Greater than"));
    m_pLess = edit("sizeLessEdit", QStringLiteral("Less than"));
    m_pBetween = new QRadioButton(QStringLiteral("&Between"), this);
    m_pBetween->setObjectName(QStringLiteral("betweenRadio"));
    m_pMonths = new QRadioButton(kWithin, this);
    m_pMonths->setObjectName(QStringLiteral("monthsRadio"));
    m_pDays = new QRadioButton(kWithin, this);
    m_pDays->setObjectName(QStringLiteral("daysRadio"));
    m_pRadios = new QButtonGroup(this);
    for (QRadioButton* r : {m_pBetween, m_pMonths, m_pDays}) {
        m_pRadios->addButton(r);
        // clicked comes from the user, not from setChecked, so LoadDocumentPart has to enable the
        // matching boxes itself.
        connect(r, &QRadioButton::clicked, this, &CDocumentSearchPage::OnRadio);
    }
    m_pStart = edit("dateStartEdit", QStringLiteral("Between start date"));
    m_pEnd = edit("dateEndEdit", QStringLiteral("Between end date"));
    m_pStart->installEventFilter(this);
    m_pEnd->installEventFilter(this);
    m_pMonthsBox = combo("monthsBox", QStringLiteral("month(s)"), {"1", "2", "3", "4", "5", "6", "12", "18", "24", "36"});
    m_pDaysBox = combo("daysBox", QStringLiteral("day(s)"),
                       {"1", "2", "3", "4", "5", "6", "7", "10", "14", "21", "30", "45", "60", "90"});
    m_pRev = MakeButton(QStringLiteral("Rev"), "revButton");
    m_pApply = MakeButton(QStringLiteral("A&pply"), "applyButton");
    m_pClear = MakeButton(QStringLiteral("C&lear"), "clearButton");
    m_pClearAll = MakeButton(QStringLiteral("Clear &All"), "clearAllButton");
    m_pExpression = MakeExpressionBox("expressionBox");

    auto* grid = new QGridLayout(this);
    grid->addWidget(label(QStringLiteral("&Name:"), "nameLabel", m_pName), 0, 0);
    grid->addWidget(m_pName, 0, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Size &greater than:"), "sizeGreaterLabel", m_pGreater), 1, 0);
    grid->addWidget(m_pGreater, 1, 1);
    grid->addWidget(label(QStringLiteral("Size less &than:"), "sizeLessLabel", m_pLess), 1, 2);
    grid->addWidget(m_pLess, 1, 3);
    grid->addWidget(m_pBetween, 2, 0);
    grid->addWidget(m_pStart, 2, 1);
    grid->addWidget(label(QStringLiteral("and"), "andLabel", nullptr), 2, 2);
    grid->addWidget(m_pEnd, 2, 3);
    grid->addWidget(m_pMonths, 3, 0);
    grid->addWidget(m_pMonthsBox, 3, 1);
    grid->addWidget(label(QStringLiteral("month(s)"), "monthsLabel", nullptr), 3, 2);
    grid->addWidget(m_pDays, 4, 0);
    grid->addWidget(m_pDaysBox, 4, 1);
    grid->addWidget(label(QStringLiteral("day(s)"), "daysLabel", nullptr), 4, 2);
    grid->addWidget(m_pRev, 3, 3);
    grid->addWidget(m_pApply, 5, 1);
    grid->addWidget(m_pClear, 5, 2);
    grid->addWidget(m_pClearAll, 5, 3);
    grid->addWidget(label(QStringLiteral("Search &expression:"), "expressionLabel", m_pExpression), 6, 0, 1, 4);
    grid->addWidget(m_pExpression, 7, 0, 1, 4);
    grid->setRowStretch(8, 1);

    connect(m_pRev, &QPushButton::clicked, this, &CDocumentSearchPage::OnRev);
    connect(m_pApply, &QPushButton::clicked, this, &CDocumentSearchPage::OnApply);
    connect(m_pClear, &QPushButton::clicked, this, [this] { OnClear(false); });
    connect(m_pClearAll, &QPushButton::clicked, this, [this] { OnClear(true); });
    ResetControls();
    m_pApply->setEnabled(false);
    m_pClear->setEnabled(false);
}

// Empties a date box that still holds the mm/dd/yy text when it gets the focus, so the user can
// type at once. The event is then passed on, as the box needs it to take the focus.
bool CDocumentSearchPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == m_pStart || watched == m_pEnd)) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (box->text() == kDatePlaceholder) box->clear();
    }
    return CSearchPage::eventFilter(watched, event);
}

// Marks the stored part as out of date, which makes the next BuildDocumentPart read the controls
// instead of returning early.
void CDocumentSearchPage::OnChanged() {
    State().m_bDocumentCurrent = false;
    m_pApply->setEnabled(true);
    m_pClear->setEnabled(true);
}

// Enables just the boxes that belong to the chosen date condition. Dates left in disabled boxes do
// no harm, since BuildDocumentPart reads only the boxes of the checked button.
void CDocumentSearchPage::OnRadio() {
    const bool between = m_pBetween->isChecked();
    m_pStart->setEnabled(between);
    m_pEnd->setEnabled(between);
    // Each click on Between puts the mm/dd/yy text back into both boxes, even when it was already
    // chosen.
    if (between) {
        SetGuarded(m_pStart, kDatePlaceholder);
        SetGuarded(m_pEnd, kDatePlaceholder);
    }
    m_pMonthsBox->setEnabled(m_pMonths->isChecked());
    m_pDaysBox->setEnabled(m_pDays->isChecked());
    OnChanged();
}

// '<' stands for a date within the last months or days and '>' for one before them. The one
// direction serves both rows, so both captions change together.
void CDocumentSearchPage::SetDirection(char direction) {
    m_cDirection = direction;
    const QString caption = direction == '<' ? kWithin : kPrior;
    m_pMonths->setText(caption);
    m_pDays->setText(caption);
    m_pMonths->setAccessibleName(caption + QStringLiteral(" month(s)"));
    m_pDays->setAccessibleName(caption + QStringLiteral(" day(s)"));
}

void CDocumentSearchPage::OnRev() {
    SetDirection(m_cDirection == '<' ? '>' : '<');
    OnChanged();
}

// Blanks the controls without touching the stored part or m_bDocumentCurrent; callers set those
// themselves.
void CDocumentSearchPage::ResetControls() {
    // The earlier guard value is restored at the end rather than set to false, so a caller that
    // already holds the guard keeps it.
    const bool was = Sheet().m_bTypingGuard;
    Sheet().m_bTypingGuard = true;
    for (QLineEdit* e : {m_pName, m_pGreater, m_pLess}) e->clear();
    for (QLineEdit* e : {m_pStart, m_pEnd}) {
        e->setText(kDatePlaceholder);
        e->setEnabled(false);
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all three are cleared.
    m_pRadios->setExclusive(false);
    for (QRadioButton* r : {m_pBetween, m_pMonths, m_pDays}) r->setChecked(false);
    m_pRadios->setExclusive(true);
    for (QComboBox* c : {m_pMonthsBox, m_pDaysBox}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        c->setEnabled(false);
    }
    SetDirection('<');
    Sheet().m_bTypingGuard = was;
}

// Leaves out the date and number boxes, whose state depends on the radio buttons, and Clear All,
// which must stay usable because it turns these controls on again after Apply.
void CDocumentSearchPage::SetAllEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_pName, m_pGreater, m_pLess, m_pBetween, m_pMonths, m_pDays,
                                                      m_pRev, m_pApply, m_pClear})
        w->setEnabled(on);
}

// Checks the controls and writes them to m_strDocument in the order name, size, date. The state is
// changed only after every check has passed, so on a bad value the old part stays and false is
// returned.
bool CDocumentSearchPage::BuildDocumentPart() {
    CSearchState& s = State();
    // Needed because a successful build blanks the controls. After Apply, a second call from OK or
    // on leaving the page would otherwise build a new part from empty boxes and lose the
    // conditions.
    if (s.m_bDocumentCurrent && (s.m_strDocument.empty() || PartComplete(s.m_strDocument))) return true;
    // Shows the message first and then moves the focus to the box to correct; it returns false so
    // that callers can return its result directly.
    auto fail = [this](SearchInputError error, QWidget* box) {
        ShowSearchInputError(Prompt(), error);
        box->setFocus();
        return false;
    };
    std::vector<std::string> items;
    const std::string name = Text(m_pName), greater = Text(m_pGreater), less = Text(m_pLess);
    if (!name.empty()) items.push_back(NameItem(name));
    // Both sizes are checked together before either is added; an error other than SizeMaxBad puts
    // the focus in the "greater than" box.
    if (const SearchInputError e = CheckSizeValues(greater, less); e != SearchInputError::None)
        return fail(e, e == SearchInputError::SizeMaxBad ? m_pLess : m_pGreater);
    if (!greater.empty()) items.push_back(SizeAtLeastItem(greater));
    if (!less.empty()) items.push_back(SizeAtMostItem(less));
    // At most one date condition goes into the part. With 6 months and the direction '<',
    // MonthsItem gets true and "6"; after Rev it gets false and "6".
    if (m_pMonths->isChecked()) {
        const std::string months = m_pMonthsBox->currentText().toStdString();
        if (const SearchInputError e = CheckMonthsValue(months); e != SearchInputError::None) return fail(e, m_pMonthsBox);
        items.push_back(MonthsItem(m_cDirection == '<', months));
    } else if (m_pDays->isChecked()) {
        const std::string days = m_pDaysBox->currentText().toStdString();
        if (const SearchInputError e = CheckDaysValue(days); e != SearchInputError::None) return fail(e, m_pDaysBox);
        items.push_back(DaysItem(m_cDirection == '<', days));
    } else if (m_pBetween->isChecked()) {
        const std::string start = Text(m_pStart), end = Text(m_pEnd);
        if (const SearchInputError e = CheckDateRange(start, end); e != SearchInputError::None)
            return fail(e, e == SearchInputError::StartDateBad ? m_pStart : m_pEnd);
        items.push_back(DateRangeItem(start, end));
    }
    // The part is stored and shown before the controls are blanked, and then marked as current, so
    // the empty controls are not read as a new input.
    s.m_strDocument = DocumentPart(items);
    ShowParts();
    ResetControls();
    s.m_bDocumentCurrent = true;
    return true;
}

// Stores the part and locks the input controls; a bad value stops it before anything is locked.
void CDocumentSearchPage::OnApply() {
    if (!BuildDocumentPart()) return;
    RefreshParts();
    ShowParts();
    SetAllEnabled(false);
    // The Apply button has just been disabled, so the focus moves to a button that is still
    // enabled.
    m_pClearAll->setFocus();
}

// Clear drops only the document part and shows what is left of the expression; Clear All also
// drops the full text and enables the controls that Apply locked.
void CDocumentSearchPage::OnClear(bool all) {
    CSearchState& s = State();
    if (all) {
        SetAllEnabled(true);
        s.m_strFullText.clear();
    }
    s.m_strDocument.clear();
    s.m_bDocumentCurrent = false;
    ResetControls();
    if (all) SetExpressionText(std::string());
    else ShowParts();
}

// Reads a stored part back into the controls. The search keys must match the text that the item
// functions write, since a key that is not found leaves its control blank.
void CDocumentSearchPage::LoadDocumentPart(const std::string& part) {
    ResetControls();
    if (part.empty()) return;
    const bool was = Sheet().m_bTypingGuard;
    // Setting the month and day boxes fires their change signal; without the guard OnChanged would
    // mark the freshly loaded part as edited.
    Sheet().m_bTypingGuard = true;
    if (const size_t at = part.find("Name=\""); at != std::string::npos) {
        // The 6 is the length of Name=" with its quote. For Name="smith" at position 0 the closing
        // quote is at 11, so 11 - 0 - 6 = 5 characters are taken. Without a closing quote the name
        // stays empty.
        const size_t close = part.find('"', at + 6);
        m_pName->setText(QString::fromStdString(part.substr(at + 6, close == std::string::npos ? 0 : close - at - 6)));
    }
    m_pGreater->setText(QString::fromStdString(ItemValue(part, "Size => ")));
    m_pLess->setText(QString::fromStdString(ItemValue(part, "Size <= ")));
    const std::string dates = ItemValue(part, "Date: ");
    // For "01/02/03 - 04/05/06" the separator is at 8, so the start is the first 8 characters and
    // the end begins at 11, after the three characters of " - ".
    if (const size_t dash = dates.find(" - "); dash != std::string::npos) {
        m_pBetween->setChecked(true);
        m_pStart->setEnabled(true);
        m_pEnd->setEnabled(true);
        m_pStart->setText(QString::fromStdString(dates.substr(0, dash)));
        m_pEnd->setText(QString::fromStdString(dates.substr(dash + 3)));
    }
    // Tries both directions for both units. "Months >= 6" is found in the second pass: it checks
    // the months button, puts 6 in its box and sets the direction to '>', which shows the "Prior
    // to" captions.
    for (const char* direction : {"<", ">"}) {
        const std::string months = ItemValue(part, std::string("Months ") + direction + "= ");
        const std::string days = ItemValue(part, std::string("Days ") + direction + "= ");
        if (!months.empty()) {
            m_pMonths->setChecked(true);
            m_pMonthsBox->setEnabled(true);
            m_pMonthsBox->setEditText(QString::fromStdString(months));
            SetDirection(direction[0]);
        }
        if (!days.empty()) {
            m_pDays->setChecked(true);
            m_pDaysBox->setEnabled(true);
            m_pDaysBox->setEditText(QString::fromStdString(days));
            SetDirection(direction[0]);
        }
    }
    Sheet().m_bTypingGuard = was;
}

void CDocumentSearchPage::OnSetActive() {
    CSearchState& s = State();
    ShowParts();
    LoadDocumentPart(s.m_strDocument);
    // The controls now match the part, so leaving the page without an edit keeps a complete or
    // empty part as it is.
    s.m_bDocumentCurrent = true;
    s.m_bSearchPerformed = false;
}

// Conditions typed without Apply are stored on leaving the page too; a bad value returns false.
bool CDocumentSearchPage::OnKillActive() { return BuildDocumentPart(); }

// Ends any refine search and splits the entry into the shared state before a page is chosen.
void CDocumentSearchPage::ChooseHistory(const std::string& entry) {
    CSearchState& s = State();
    App().m_bRefineSearch = false;
    s.m_strExpression = entry;
    s.m_strFullText = FullTextPartOf(entry);
    s.m_strDocument = DocumentPartOf(entry);
    s.m_bExpressionComplete = true;
    // Full text decides the page, even if the entry has a document part too. That part stays in
    // the state, and OnSetActive loads it when this page is next opened.
    if (!s.m_strFullText.empty()) {
        RequestPage(HasOperator(s.m_strFullText) ? kAdvancedPage : kSimplePage);
        return;
    }
    LoadDocumentPart(s.m_strDocument);
    s.m_bDocumentCurrent = true;
}

// Builds the part first, so that a bad value returns false before the search is run.
bool CDocumentSearchPage::OnOK() {
    if (!BuildDocumentPart()) return false;
    RefreshParts();
    RunJoinedParts();
    return true;
}

}  // namespace tallowfin::gui
