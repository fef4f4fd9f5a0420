// The Library Setup sheet: the Library Properties, Select Folders and Select Extensions
// pages over a working copy of the Library being set up. OK checks the pages, runs
// preprocessing when the folders, extensions or scope changed, stores the Library and
// writes the CFG files; Cancel leaves everything as it was.
#pragma once

#include "core/app/Library.h"

#include <QDialog>

class QTabWidget;

namespace tallowfin {
class CTallowfinApp;
}

namespace tallowfin::gui {

class CLibPropertyPage;
class CDirectoryPage;
class CExtensionPage;

// The change flags of one setup.
struct CSetupFlags {
    bool m_bAnyChange = false;
    bool m_bIndexChange = false;  // scope, folders or extensions: OK preprocesses
    bool m_bCommitting = false;   // OK was pressed
    bool m_bNewLibrary = false;
    bool m_bValidationFailed = false;
};

class CLibrarySetupSheet : public QDialog {
    Q_OBJECT
public:
    enum Page { kPropertiesPage = 0, kFoldersPage = 1, kExtensionsPage = 2 };

    // Sets up the current Library of app, or a new one when there is none.
    CLibrarySetupSheet(CTallowfinApp& app, QWidget* owner = nullptr);
    ~CLibrarySetupSheet() override;

    CTallowfinApp& App() { return m_App; }
    CLibrary& Lib() { return m_Lib; }
    CSetupFlags& Flags() { return m_Flags; }
    const std::string& OriginalName() const { return m_strOriginalName; }

    // Marks a change (and an index change).
    void Changed(bool indexChange);
    // Shows a page; the Select Extensions page for the given folder when one is named.
    void OpenPage(Page page, const std::string& extensionFolder = std::string());
    // The folder the Select Extensions page was asked to edit (taken once).
    std::string TakePendingFolder();
    // The folder chosen on Select Folders, for the Select Extensions page.
    std::string SelectedFolder() const;
    void RefreshCaption();

    QTabWidget* Tabs() const { return m_pTabs; }
    CLibPropertyPage* PropertyPage() const { return m_pProperties; }
    CDirectoryPage* DirectoryPage() const { return m_pDirectories; }
    CExtensionPage* ExtensionPage() const { return m_pExtensions; }

    void OnOk();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void OnPageChanged(int page);
    // Stores the working copy in the Library list, preprocesses it when needed and
    // writes the CFG files. False (the sheet stays open) when a step failed.
    bool Commit();
    int Preprocess();

    CTallowfinApp& m_App;
    CLibrary m_Lib;
    std::string m_strOriginalName;  // empty for a new Library
    CSetupFlags m_Flags;
    std::string m_strPendingFolder;
    int m_nPage = kPropertiesPage;
    bool m_bTipShown = false;
    QTabWidget* m_pTabs = nullptr;
    CLibPropertyPage* m_pProperties = nullptr;
    CDirectoryPage* m_pDirectories = nullptr;
    CExtensionPage* m_pExtensions = nullptr;
};

}  // namespace tallowfin::gui
