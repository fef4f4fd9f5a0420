/*
 * Edits a Library in three tabbed pages that work on one copy, m_Lib, and share the sheet's flags,
 * so the application's Library is untouched until OK. Leaving the properties page runs its checks,
 * and OK runs them too, whichever page is shown. Commit then preprocesses the new definition if
 * the index is affected, and saves it.
 */
#include "gui/library/LibrarySetupSheet.h"

#include "core/app/LibraryEditing.h"
#include "core/app/TallowfinApp.h"
#include "core/index/IndexFolder.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Directory.h"
#include "gui/frame/ShowTip.h"
#include "gui/library/DirectoryPage.h"
#include "gui/library/ExtensionPage.h"
#include "gui/library/IndexProgressDlg.h"
#include "gui/library/IndexRun.h"
#include "gui/library/LibPropertyPage.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace tallowfin::gui {

namespace {
constexpr int kTipDelayMs = 100;
}

CLibrarySetupSheet::CLibrarySetupSheet(CTallowfinApp& app, QWidget* owner) : QDialog(owner), m_App(app) {
    setObjectName(QStringLiteral("librarySetupSheet"));
    if (app.m_pCurLibrary) {
        m_Lib = *app.m_pCurLibrary;
        // The name can be edited in m_Lib, so this one is kept to find the Library again in
        // Commit. Empty marks a new Library.
        m_strOriginalName = m_Lib.m_strName;
    }
    m_Flags.m_bNewLibrary = m_strOriginalName.empty();

    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("setupPages"));
    m_pProperties = new CLibPropertyPage(*this);
    m_pDirectories = new CDirectoryPage(*this);
    m_pExtensions = new CExtensionPage(*this);
    m_pTabs->addTab(m_pProperties, QStringLiteral("Library Properties"));
    m_pTabs->addTab(m_pDirectories, QStringLiteral("Select Folders"));
    m_pTabs->addTab(m_pExtensions, QStringLiteral("Select Extensions"));
    // Connected after the pages are added, because the first added tab already emits
    // currentChanged and OnPageChanged would run before anything is loaded.
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CLibrarySetupSheet::OnPageChanged);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->setObjectName(QStringLiteral("buttonBox"));
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    // OK does not go straight to accept: OnOk closes the sheet only when the checks and the commit
    // succeed.
    connect(ok, &QPushButton::clicked, this, &CLibrarySetupSheet::OnOk);
    connect(box, &QDialogButtonBox::rejected, this, &CLibrarySetupSheet::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(box);

    m_pProperties->Load();
    m_pProperties->OnSetActive();
    // The assigned folders are there from the start, so Select Extensions has a folder
    // to edit even when Select Folders was never shown.
    m_pDirectories->OnSetActive();
    RefreshCaption();
}

CLibrarySetupSheet::~CLibrarySetupSheet() = default;

void CLibrarySetupSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_bTipShown) return;
    m_bTipShown = true;
    // With the sheet as context object the call is dropped if the sheet is destroyed before the
    // delay ends.
    QTimer::singleShot(kTipDelayMs, this, [this] {
        if (m_App.m_bLibraryTips)
            ShowTip(m_App, this, QStringLiteral("Libraries"), 156, 3, QStringLiteral("Close"), false, m_App.m_bLibraryTips);
    });
}

void CLibrarySetupSheet::RefreshCaption() {
    setWindowTitle(QStringLiteral("Setup Library: ") +
                   (m_Lib.m_strName.empty() ? QStringLiteral("[Untitled]") : QString::fromStdString(m_Lib.m_strName)));
}

void CLibrarySetupSheet::Changed(bool indexChange) {
    m_Flags.m_bAnyChange = true;
    // An index change counts as a change too, so both flags are set. A change without it is saved
    // without preprocessing.
    if (indexChange) m_Flags.m_bIndexChange = true;
}

std::string CLibrarySetupSheet::TakePendingFolder() {
    std::string folder;
    // Swapping hands the folder out once: a second call returns an empty string.
    folder.swap(m_strPendingFolder);
    return folder;
}

std::string CLibrarySetupSheet::SelectedFolder() const { return m_pDirectories->SelectedFolder(); }

void CLibrarySetupSheet::OpenPage(Page page, const std::string& extensionFolder) {
    // Set before the page is activated, so it is in place when the page's OnSetActive runs. An
    // empty argument discards a folder left from an earlier call.
    m_strPendingFolder = extensionFolder;
    {
        // Without the block, changing the tab would enter OnPageChanged and run the property
        // checks a second time.
        QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentIndex(page);
    }
    m_nPage = page;
    switch (page) {
        case kPropertiesPage: m_pProperties->OnSetActive(); break;
        case kFoldersPage: m_pDirectories->OnSetActive(); break;
        case kExtensionsPage: m_pExtensions->OnSetActive(); break;
    }
}

void CLibrarySetupSheet::OnPageChanged(int page) {
    // The tabs have already switched when this runs, so m_nPage, not the tab widget, still names
    // the page being left.
    if (m_nPage == kPropertiesPage && page != kPropertiesPage) {
        switch (m_pProperties->OnKillActive()) {
            // Stay brings the properties tab back. Redirected returns at once, so the page the
            // user clicked is not opened over the one chosen by the checks.
            case CLibPropertyPage::Leave::Stay: OpenPage(kPropertiesPage); return;
            case CLibPropertyPage::Leave::Redirected: return;
            case CLibPropertyPage::Leave::Leave: break;
        }
    }
    OpenPage(static_cast<Page>(page));
}

void CLibrarySetupSheet::OnOk() {
    m_Flags.m_bCommitting = true;
    // The checks belong to the properties page, so it is opened first when OK is pressed on
    // another one.
    if (m_nPage != kPropertiesPage) OpenPage(kPropertiesPage);
    const CLibPropertyPage::Leave leave = m_pProperties->OnKillActive();
    bool done = false;
    if (leave != CLibPropertyPage::Leave::Leave || m_Flags.m_bValidationFailed) {
        // stays on the page the checks chose
    } else if (!m_Flags.m_bAnyChange && !m_Flags.m_bNewLibrary) {
        // An existing Library without changes closes the sheet with neither a save nor an index
        // run.
        done = true;
    } else if (m_Lib.m_Folders.empty()) {
        m_App.Prompt().Show("No directories selected for current Library!!");
        OpenPage(kFoldersPage);
    } else {
        done = Commit();
    }
    m_Flags.m_bCommitting = false;
    if (done) accept();
}

int CLibrarySetupSheet::Preprocess() {
    CRunWindowGuard guard;
    CIndexProgressDlg progress(CIndexProgressDlg::Mode::Preprocess, QString::fromStdString(m_Lib.m_strName), QString(),
                               this);
    const int result = RunIndexWork(m_App, progress, [this](IProgress& worker) {
        CLibraryIndexer indexer(m_App, worker);
        return indexer.PreprocessLibrary();
    });
    if (progress.Exists()) progress.Destroy();
    return result;
}

// Tries the definition out and saves it only if that worked. apply and revert put the new
// definition into the application's Libraries and take it out again, so a failed run leaves them
// as they were.
bool CLibrarySetupSheet::Commit() {
    const bool isNew = m_strOriginalName.empty();
    CLibrary* existing = isNew ? nullptr : m_App.FindLibrary(m_strOriginalName);
    const CLibrary before = existing ? *existing : CLibrary();
    CLibrary* added = nullptr;
    auto apply = [&] {
        if (existing) {
            *existing = m_Lib;
        } else {
            m_App.m_pLibraries.push_back(std::make_unique<CLibrary>(m_Lib));
            added = m_App.m_pLibraries.back().get();
        }
    };
    auto revert = [&] {
        if (existing) {
            *existing = before;
            return;
        }
        auto& libs = m_App.m_pLibraries;
        // Matched by address and not by name, so another Library with the same name is not
        // removed.
        libs.erase(std::remove_if(libs.begin(), libs.end(), [&](const auto& lib) { return lib.get() == added; }),
                   libs.end());
        // The removed Library no longer exists, so a current pointer to it must not survive.
        if (m_App.m_pCurLibrary == added) m_App.m_pCurLibrary = nullptr;
    };

    if (m_Flags.m_bIndexChange) {
        // Preprocessing works on the current Library: it is the new definition until
        // the run ends; the CFG files are written only after it succeeded.
        const std::string indexFolder = IndexFolderPath(m_App, m_Lib);
        // Asked before the run, which may create the folder, so the cleanup can spare one that was
        // there already.
        const bool folderExisted = PathExists(indexFolder);
        apply();
        m_App.SelectCurrentLibrary(m_Lib.m_strName);
        const int result = Preprocess();
        // Undone after success as well, because apply is handed to SaveLibraryChange below. Left
        // in place, a new Library would be added twice when apply runs again.
        revert();
        if (result < 0) {
            // Index files are removed only for a new Library. For an existing one the folder may
            // hold its earlier index, so it is left alone.
            if (isNew) {
                CFile none;
                DeleteIndexFiles(none, indexFolder);
                if (!folderExisted) RemoveEmptyDirectory(indexFolder);
            }
            if (isNew) m_App.ClearCurrentLibrary();
            else m_App.SelectCurrentLibrary(m_strOriginalName);
            return false;
        }
    }
    const bool saved = SaveLibraryChange(m_App, apply);
    // Selected again by name, since revert has taken the trial entry of a new Library away.
    m_App.SelectCurrentLibrary(m_Lib.m_strName);
    return saved;
}

void CLibrarySetupSheet::reject() {
    // Cancel and the Escape key both arrive here, so no folder request outlives the sheet's
    // closing.
    m_strPendingFolder.clear();
    QDialog::reject();
}

}  // namespace tallowfin::gui
