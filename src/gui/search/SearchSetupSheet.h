// The search sheet: the simple, advanced and document pages that build one search
// expression, with OK (the active page runs the search), Cancel and Help.
#pragma once

#include <QDialog>

#include <array>
#include <string>
#include <vector>

#include "core/results/LibrariesSearch.h"

class QTabWidget;

namespace tallowfin {
class CTallowfinApp;
class CSearchEngine;
}  // namespace tallowfin

namespace tallowfin::gui {

class CMainFrame;
class CSearchPage;
class CSimpleSearchPage;
class CAdvancedSearchPage;
class CDocumentSearchPage;

// What one display of the sheet works with. The fatal flag ends the Search command.
struct CSearchContext {
    CTallowfinApp& m_App;
    CSearchEngine* m_pEngine;  // the current Library's; null in a search of several Libraries
    CMainFrame* m_pFrame = nullptr;  // null: no main window to switch views in
    bool m_bFatal = false;
    // A search of several Libraries (two or more; empty for the current Library alone):
    // OK searches them together (LibrariesSearch.h) into m_Several.
    std::vector<CLibrary*> m_Libraries{};
    CLibrariesResult m_Several{};
    // The files the last search found.
    int ResultCount() const;
};

// The help contexts of the three pages.
int SearchPageHelpContext(int page);

class CSearchSetupSheet : public QDialog {
    Q_OBJECT
public:
    CSearchSetupSheet(CSearchContext& context, QWidget* parent = nullptr);

    CSearchContext& Context() { return m_Context; }
    CTallowfinApp& App() { return m_Context.m_App; }
    // The page shown now.
    int CurrentPage() const;
    CSearchPage* Page(int n) const { return m_Pages[static_cast<size_t>(n)]; }
    // The switch message: makes page n active after the current event.
    void PostSwitch(int n);
    // The typing guard: set while the program itself sets a criteria box.
    bool m_bTypingGuard = false;

    void accept() override;
    void ShowHelp();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Activate(int n);
    void OnTabChanged(int n);

    CSearchContext& m_Context;
    QTabWidget* m_pTabs;
    std::array<CSearchPage*, 3> m_Pages{};
    int m_nShown = -1;
    bool m_bSwitching = false;
    bool m_bOpened = false;
};

}  // namespace tallowfin::gui
