/*
 * Hosts the three search pages in one dialog and controls which of them is active. Switches from
 * the program go through Activate, while clicks on a tab arrive in OnTabChanged after the tab has
 * moved; both ask the page being left for its consent. m_nShown is the page last activated,
 * m_nActivePage in the search state is the one that OK uses, and m_bSwitching marks tab changes
 * made by the sheet itself. The search runs inside the page's OnOK, so its outcome is known before
 * the dialog closes.
 */
#include "gui/search/SearchSetupSheet.h"

#include "core/app/TallowfinApp.h"
#include "gui/frame/HelpWindow.h"
#include "gui/frame/ShowTip.h"
#include "gui/library/LibraryChoice.h"
#include "gui/search/AdvancedSearchPage.h"
#include "gui/search/DocumentSearchPage.h"
#include "gui/search/SimpleSearchPage.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tallowfin::gui {

namespace {

constexpr int kTipDelayMs = 100;

}  // namespace

// The pages have consecutive help contexts: page 0 gives 137073 and page 2 gives 137075.
int SearchPageHelpContext(int page) { return 137073 + page; }

CSearchSetupSheet::CSearchSetupSheet(CSearchContext& context, QWidget* parent)
    : QDialog(parent), m_Context(context), m_pTabs(new QTabWidget(this)) {
    setObjectName(QStringLiteral("searchSheet"));
    setWindowTitle(QStringLiteral("Tallowfin Search"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    m_pTabs->setObjectName(QStringLiteral("searchPages"));
    // Must come before the first page's Create: a value still negative when the sheet is shown
    // means that no page was asked for.
    App().m_Search.m_nActivePage = -1;
    if (App().m_pCurLibrary && !App().m_pCurLibrary->m_SearchHistory.empty())
        App().m_Search.m_strExpression = App().m_pCurLibrary->m_SearchHistory.front();

    // The order must match kSimplePage, kAdvancedPage and kDocumentPage, because the same number
    // indexes this array and the tabs.
    m_Pages = {new CSimpleSearchPage(*this), new CAdvancedSearchPage(*this), new CDocumentSearchPage(*this)};
    m_pTabs->addTab(m_Pages[0], QStringLiteral("Simple Full Text Search"));
    m_pTabs->addTab(m_Pages[1], QStringLiteral("Advanced Full Text Search"));
    m_pTabs->addTab(m_Pages[2], QStringLiteral("Document Parameters Search"));
    // Every page's title in full: the sheet is as wide as its three tabs.
    m_pTabs->tabBar()->setUsesScrollButtons(false);
    m_pTabs->tabBar()->setElideMode(Qt::ElideNone);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("sheetButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("helpButton"));
    for (QAbstractButton* b : buttons->buttons()) b->setAccessibleName(b->text().remove(QLatin1Char('&')));
    connect(buttons, &QDialogButtonBox::accepted, this, &CSearchSetupSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CSearchSetupSheet::ShowHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(buttons);

    // The first page is created with the sheet: it takes the most recent search, which
    // decides the page the sheet opens on.
    m_Pages[0]->Create();
    // Connected last, because adding the first tab already sends currentChanged, which would
    // activate a page before the sheet is shown.
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CSearchSetupSheet::OnTabChanged);
}

int CSearchSetupSheet::CurrentPage() const { return m_pTabs->currentIndex(); }

void CSearchSetupSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can receive several show events; the title, first page and tip are set up on the
    // first one.
    if (m_bOpened) return;
    m_bOpened = true;
    const std::string name = App().m_pCurLibrary ? App().m_pCurLibrary->m_strName : std::string();
    // A search of several Libraries names them all.
    if (m_Context.m_Libraries.size() >= 2)
        setWindowTitle(App().m_bAllLibraries ? QStringLiteral("Tallowfin Search on All Libraries")
                                             : QStringLiteral("Tallowfin Search on Libraries: ") +
                                                   QString::fromStdString(ChoiceName(App())));
    else
        setWindowTitle(QStringLiteral("Tallowfin Search on Library: ") +
                       (name.empty() ? QStringLiteral("[Untitled]") : QString::fromStdString(name)));
    const int first = App().m_Search.m_nActivePage < 0 ? kSimplePage : App().m_Search.m_nActivePage;
    Activate(first);
    if (App().m_bSearchTips)
        QTimer::singleShot(kTipDelayMs, this, [this] {
            // Tested again because the tips can be turned off during the delay. With the sheet as
            // the timer's context, the call is dropped if the sheet is destroyed first.
            if (App().m_bSearchTips)
                ShowTip(App(), this, QStringLiteral("Search"), 155, 3, QStringLiteral("Close"), false,
                        App().m_bSearchTips);
        });
}

void CSearchSetupSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) ShowHelp();
    else QDialog::keyPressEvent(event);
}

bool CSearchSetupSheet::event(QEvent* event) {
    // The title bar's help button starts this mode; the sheet opens its help window instead.
    if (event->type() == QEvent::EnterWhatsThisMode) {
        ShowHelp();
        return true;
    }
    return QDialog::event(event);
}

void CSearchSetupSheet::ShowHelp() {
    auto* help = findChild<CHelpWindow*>();
    if (!help) help = new CHelpWindow(this);
    // An empty tab widget reports -1 as its current page, which would give a context below the
    // first page's.
    help->ShowContext(SearchPageHelpContext(std::max(0, CurrentPage())));
}

void CSearchSetupSheet::PostSwitch(int n) {
    // Queued, so a page that asks for a switch in one of its own handlers finishes that handler
    // before OnKillActive is called on it.
    QMetaObject::invokeMethod(this, [this, n] { Activate(n); }, Qt::QueuedConnection);
}

void CSearchSetupSheet::Activate(int n) {
    if (n < 0 || n > 2) return;
    // Activating the page already shown skips OnKillActive but still runs OnSetActive below, so a
    // repeated request refreshes the page.
    if (n != m_nShown && m_nShown >= 0 && !m_Pages[static_cast<size_t>(m_nShown)]->OnKillActive()) return;
    m_nShown = n;
    // setCurrentIndex sends currentChanged before it returns; the flag makes OnTabChanged ignore
    // it, or the page would be activated twice.
    m_bSwitching = true;
    m_pTabs->setCurrentIndex(n);
    m_bSwitching = false;
    CSearchPage* page = m_Pages[static_cast<size_t>(n)];
    if (!page->Created()) page->Create();
    // Set before OnSetActive, so that a RequestPage made there is not overwritten.
    App().m_Search.m_nActivePage = n;
    page->OnSetActive();
    // The page switch may have asked for another page; the shown one takes the keys.
    if (m_pTabs->currentWidget() == page)
        if (QWidget* box = page->FirstBox()) box->setFocus(Qt::OtherFocusReason);
}

void CSearchSetupSheet::OnTabChanged(int n) {
    if (m_bSwitching) return;
    // The tab has already moved, so a refusal has to move it back, again under the flag.
    if (m_nShown >= 0 && !m_Pages[static_cast<size_t>(m_nShown)]->OnKillActive()) {
        m_bSwitching = true;
        m_pTabs->setCurrentIndex(m_nShown);
        m_bSwitching = false;
        return;
    }
    // The page has already agreed to be left. On a click from tab 0 to tab 2, the -1 keeps
    // Activate(2) from calling page 0's OnKillActive a second time.
    m_nShown = -1;
    Activate(n);
}

void CSearchSetupSheet::accept() {
    // The page comes from the state, not the visible tab; the two can differ while a requested
    // switch is still queued.
    const int active = App().m_Search.m_nActivePage;
    if (active < 0 || active > 2) return QDialog::accept();
    if (!m_Pages[static_cast<size_t>(active)]->OnOK()) return;
    QDialog::accept();
}

}  // namespace tallowfin::gui
