/*
 * Shows a Library's properties for editing and decides whether the user may leave the page. Load
 * fills the controls from the sheet's working Library, and each edit after that is reported to the
 * sheet through Changed. A new scope is written to the working Library at the click, because it
 * can cost the Library its folders; the other controls are only gathered by Values, which
 * OnKillActive hands to the checks together with the working Library. An empty OriginalName marks
 * a new Library throughout, which decides the defaults, whether the name can be edited and whether
 * it is checked.
 */
#include "gui/library/LibPropertyPage.h"

#include "core/app/TallowfinApp.h"
#include "core/platform/Format.h"
#include "gui/library/LibrarySetupSheet.h"
#include "gui/library/LibraryWidgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace tallowfin::gui {

namespace {

QRadioButton* Radio(const QString& text, const char* name, QWidget* parent) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QLatin1String(name));
    // Captions may carry an "&" for the shortcut key, so the accessible name is made by
    // AccessibleText instead of taking the caption as it is.
    r->setAccessibleName(AccessibleText(text));
    return r;
}

QGroupBox* Group(const QString& title, const char* name, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

}  // namespace

CLibPropertyPage::CLibPropertyPage(CLibrarySetupSheet& sheet) : m_Sheet(sheet) {
    setObjectName(QStringLiteral("libraryPropertiesPage"));

    auto* nameLabel = NamedLabel(QStringLiteral("Library Name"), "libraryNameLabel", this);
    // The callback explains why the name is fixed and where to rename the Library. Load makes the
    // field read-only for an existing Library and leaves it open for a new one.
    m_pName = new CGuardedEdit(QStringLiteral("Library Name"), "libraryName", this, [this] {
        m_Sheet.App().Prompt().Show(std::string("The Library Name value is used to uniquely identify\n") +
                                    "the library.  You cannot modify this value directly.\n\n" +
                                    "If you want to rename the library, use the Rename\n" +
                                    "Library button on the Library Select dialog box.");
    }, false);
    nameLabel->setBuddy(m_pName);
    auto* ownerLabel = NamedLabel(QStringLiteral("Owner"), "ownerLabel", this);
    m_pOwner = NamedEdit(QStringLiteral("Owner"), "owner", this);
    ownerLabel->setBuddy(m_pOwner);

    auto* scope = Group(QStringLiteral("Library Scope"), "scopeGroup", this);
    m_pLocal = Radio(QStringLiteral("&Local Hard Drives"), "scopeLocal", scope);
    m_pRemovable = Radio(QStringLiteral("&Removable Media"), "scopeRemovable", scope);
    m_pPublish = Radio(QStringLiteral("CD/DVD Publish"), "scopePublish", scope);
    m_pNetwork = Radio(QStringLiteral("&Network Resources"), "scopeNetwork", scope);
    m_pScopeGroup = new QButtonGroup(this);
    // The ids are the scope values themselves: ScopeOfRadio and OnScopeClicked turn them into
    // text, so Local becomes "2". They must agree with the kScope constants that SetScopeRadio
    // compares with, and need not follow the order on screen.
    m_pScopeGroup->addButton(m_pRemovable, 1);
    m_pScopeGroup->addButton(m_pLocal, 2);
    m_pScopeGroup->addButton(m_pPublish, 3);
    m_pScopeGroup->addButton(m_pNetwork, 4);
    auto* scopeLayout = new QVBoxLayout(scope);
    for (QRadioButton* r : {m_pLocal, m_pRemovable, m_pPublish, m_pNetwork}) scopeLayout->addWidget(r);
    m_pLabelCaption = NamedLabel(QStringLiteral("Printed Disk Label"), "printedLabelCaption", scope);
    m_pLabel = NamedEdit(QStringLiteral("Printed Disk Label"), "printedLabel", scope);
    m_pLabelCaption->setBuddy(m_pLabel);
    scopeLayout->addWidget(m_pLabelCaption);
    scopeLayout->addWidget(m_pLabel);
    scopeLayout->addStretch();

    auto* update = Group(QStringLiteral("Update"), "updateGroup", this);
    m_pManual = Radio(QStringLiteral("&Manual"), "updateManual", update);
    m_pScheduled = Radio(QStringLiteral("&Scheduled"), "updateScheduled", update);
    // Indexed as its documents change, by the watcher (the program's while it runs, or
    // the user service).
    m_pWatched = Radio(QStringLiteral("&Watched"), "updateWatched", update);
    auto* updateLayout = new QVBoxLayout(update);
    updateLayout->addWidget(m_pManual);
    updateLayout->addWidget(m_pScheduled);
    updateLayout->addWidget(m_pWatched);

    auto* reorg = Group(QStringLiteral("Reorganization"), "reorgGroup", this);
    auto* reorgText = NamedLabel(QStringLiteral("Warn when ratio of voided index values to total index\nsize exceeds"),
                                 "reorgLabel", reorg);
    m_pReorg = new QComboBox(reorg);
    m_pReorg->setObjectName(QStringLiteral("reorgPercent"));
    m_pReorg->setAccessibleName(QStringLiteral("Reorganization percent"));
    // The list only offers common values. Any text can be typed, so the value is trimmed in Values
    // and checked when the page is left.
    m_pReorg->setEditable(true);
    m_pReorg->addItems({"5", "10", "15", "20", "25", "30", "50"});
    reorgText->setBuddy(m_pReorg);
    auto* percent = NamedLabel(QStringLiteral("%"), "reorgPercentSign", reorg);
    auto* reorgLayout = new QHBoxLayout(reorg);
    reorgLayout->addWidget(reorgText, 1);
    reorgLayout->addWidget(m_pReorg);
    reorgLayout->addWidget(percent);

    auto* refine = Group(QStringLiteral("Refine Search"), "refineGroup", this);
    m_pRefineManual = Radio(QStringLiteral("Ma&nual"), "refineManual", refine);
    m_pRefineFile = Radio(QStringLiteral("&File"), "refineFile", refine);
    m_pRefineLevel = Radio(QStringLiteral("Le&vel"), "refineLevel", refine);
    m_pCount = NamedEdit(QStringLiteral("Count"), "refineCount", refine);
    m_pLevel = NamedEdit(QStringLiteral("Percent"), "refineLevelPercent", refine);
    auto* countLabel = NamedLabel(QStringLiteral("Count"), "refineCountLabel", refine);
    auto* levelLabel = NamedLabel(QStringLiteral("Percent"), "refineLevelLabel", refine);
    countLabel->setBuddy(m_pCount);
    levelLabel->setBuddy(m_pLevel);
    auto* refineLayout = new QGridLayout(refine);
    refineLayout->addWidget(m_pRefineManual, 0, 0);
    refineLayout->addWidget(m_pRefineFile, 1, 0);
    refineLayout->addWidget(m_pCount, 1, 1);
    refineLayout->addWidget(countLabel, 1, 2);
    refineLayout->addWidget(m_pRefineLevel, 2, 0);
    refineLayout->addWidget(m_pLevel, 2, 1);
    refineLayout->addWidget(levelLabel, 2, 2);
    // This group needs no ids, since the refine type is read from the buttons directly.
    auto* refineGroup = new QButtonGroup(this);
    for (QRadioButton* r : {m_pRefineManual, m_pRefineFile, m_pRefineLevel}) refineGroup->addButton(r);

    m_pSpell = new QCheckBox(QStringLiteral("Auto Spell Check"), this);
    m_pSpell->setObjectName(QStringLiteral("autoSpellCheck"));
    m_pSpell->setAccessibleName(QStringLiteral("Auto Spell Check"));

    auto* form = new QGridLayout;
    form->addWidget(nameLabel, 0, 0);
    form->addWidget(m_pName, 0, 1);
    form->addWidget(ownerLabel, 1, 0);
    form->addWidget(m_pOwner, 1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(update);
    right->addWidget(refine);
    right->addWidget(m_pSpell);
    auto* middle = new QHBoxLayout;
    middle->addWidget(scope);
    middle->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(middle);
    layout->addWidget(reorg);
    layout->addStretch();

    // Every control marks a change; the scope its own way.
    auto changed = [this] {
        // Setting the combo box or the check box from code emits their change signals too, so
        // without this test Load would mark an untouched Library as changed.
        if (!m_bLoading) m_Sheet.Changed(false);
    };
    // Unlike textChanged, textEdited is emitted for the user's typing and not for setText.
    for (QLineEdit* e : {m_pName, m_pOwner, m_pLabel, m_pCount, m_pLevel}) connect(e, &QLineEdit::textEdited, this, changed);
    connect(m_pReorg, &QComboBox::currentTextChanged, this, changed);
    connect(m_pSpell, &QCheckBox::toggled, this, changed);
    // A click emits idClicked but setChecked does not, so OnScopeClicked can put the old radio
    // button back without calling itself again.
    connect(m_pScopeGroup, &QButtonGroup::idClicked, this, &CLibPropertyPage::OnScopeClicked);
    for (QRadioButton* r : {m_pManual, m_pScheduled, m_pWatched})
        connect(r, &QRadioButton::clicked, this, [this, changed] {
            changed();
            UpdateEnabling();
        });
    for (QRadioButton* r : {m_pRefineManual, m_pRefineFile, m_pRefineLevel})
        connect(r, &QRadioButton::clicked, this, [this, changed] {
            changed();
            OnRefineClicked();
        });
}

// Can run again whenever the working Library is to be shown afresh, as it sets each control
// whatever it held before. An update value that is neither scheduled nor watched shows as Manual.
void CLibPropertyPage::Load() {
    m_bLoading = true;
    const CLibrary& lib = m_Sheet.Lib();
    const bool existing = !m_Sheet.OriginalName().empty();
    m_pName->setReadOnly(existing);
    m_pName->setText(QString::fromStdString(lib.m_strName));
    m_pOwner->setText(QString::fromStdString(lib.m_strOwner));
    // A new Library starts as Local, which is also what OnScopeClicked takes an empty scope to
    // mean.
    SetScopeRadio(existing ? lib.m_strScope : std::string(kScopeLocal));
    m_pLabel->setText(QString::fromStdString(lib.m_strVolumnLabel));
    (lib.m_strIndexUpdate == kUpdateScheduled ? m_pScheduled
     : lib.m_strIndexUpdate == kUpdateWatched ? m_pWatched
                                               : m_pManual)
        ->setChecked(true);
    m_pReorg->setCurrentText(lib.m_strReorgPercent.empty() ? QStringLiteral("25")
                                                           : QString::fromStdString(lib.m_strReorgPercent));
    const std::string value = lib.m_strRefineValue.empty() ? "0" : lib.m_strRefineValue;
    // Both fields are emptied first, so that a number left from an earlier Load cannot remain
    // beside the type that is not chosen.
    m_pCount->clear();
    m_pLevel->clear();
    // For an existing Library, a type other than "N" or "F" is shown as Level. A type "F" without
    // a value gives File with a count of 0.
    if (!existing || lib.m_strRefineType == "N") {
        m_pRefineManual->setChecked(true);
    } else if (lib.m_strRefineType == "F") {
        m_pRefineFile->setChecked(true);
        m_pCount->setText(QString::fromStdString(value));
    } else {
        m_pRefineLevel->setChecked(true);
        m_pLevel->setText(QString::fromStdString(value));
    }
    m_pSpell->setChecked(lib.m_strAutoSpellCheck == "Y");
    // Checking the radio buttons from code emits no clicked signal, so the states that depend on
    // them are brought up to date by hand, here and in the next call.
    OnRefineClicked();
    UpdateEnabling();
    m_bLoading = false;
}

void CLibPropertyPage::OnSetActive() {
    // Disabling the button does not uncheck it: a Library that already has network scope keeps it,
    // but the scope cannot be picked anew.
    m_pNetwork->setEnabled(m_Sheet.App().m_nNetworkAccess == 2);
    UpdateEnabling();
}

// Works from the radio buttons alone, so it can be called at any time, and must be called after a
// change to the scope or the update choice.
void CLibPropertyPage::UpdateEnabling() {
    const bool removable = m_pRemovable->isChecked();
    // Hiding the label field keeps its text, and Values still returns it for the other scopes.
    m_pLabelCaption->setVisible(removable);
    m_pLabel->setVisible(removable);
    // A Library that updates by itself meets the reorganisation point unattended.
    m_pReorg->setEnabled(m_pScheduled->isChecked() || m_pWatched->isChecked());
}

// Only Manual empties the fields. Going from File to Level leaves the count in its disabled field,
// where it returns if File is chosen again; Values reads just the field of the chosen type.
void CLibPropertyPage::OnRefineClicked() {
    m_pCount->setEnabled(m_pRefineFile->isChecked());
    m_pLevel->setEnabled(m_pRefineLevel->isChecked());
    if (m_pRefineManual->isChecked()) {
        m_pCount->clear();
        m_pLevel->clear();
    }
}

// Any value that matches none of the first three selects Network, an empty one too, so callers
// replace an empty scope with Local beforehand.
void CLibPropertyPage::SetScopeRadio(const std::string& scope) {
    QRadioButton* r = scope == kScopeRemovable ? m_pRemovable
                      : scope == kScopeLocal   ? m_pLocal
                      : scope == kScopePublish ? m_pPublish
                                               : m_pNetwork;
    r->setChecked(true);
}

std::string CLibPropertyPage::ScopeOfRadio() const {
    // checkedId gives -1 when no button is checked. Load checks one, so from then on the text is
    // "1" to "4".
    return std::to_string(m_pScopeGroup->checkedId());
}

// The radio button has already moved when this runs, so each refusal must set it back to the
// previous scope. Until both questions are passed, the working Library is unchanged and the sheet
// is not told of a change.
void CLibPropertyPage::OnScopeClicked(int id) {
    CLibrary& lib = m_Sheet.Lib();
    const std::string previous = lib.m_strScope.empty() ? std::string(kScopeLocal) : lib.m_strScope;
    const std::string scope = std::to_string(id);
    // A click on the scope already chosen ends here, before it can ask about deleting the folders.
    if (scope == previous) return;
    CTallowfinApp& app = m_Sheet.App();
    if (CheckScopeChoice(app, scope, m_Sheet.OriginalName()) < 0) {
        SetScopeRadio(previous);
        return;
    }
    if (!lib.m_Folders.empty()) {
        const int answer = app.Prompt().Ask(std::string("The current Library already has folders assigned.\n") +
                                                "Do you want to delete the current folder assignments and\n" +
                                                "re-enter a different set of folders?",
                                            Buttons::YesNo, Icon::Question);
        if (answer != IDYES) {
            SetScopeRadio(previous);
            return;
        }
        // The old folders go before the new scope is stored, so assignments made for one scope are
        // not carried into another.
        lib.m_Folders.clear();
    }
    lib.m_strScope = scope;
    // The true sets a scope change apart from the other edits, which report false.
    m_Sheet.Changed(true);
    UpdateEnabling();
}

// Reads the controls and not the working Library, so it returns what the user sees, before any
// check.
CLibraryProperties CLibPropertyPage::Values() const {
    CLibraryProperties p;
    p.m_strName = m_pName->text().toStdString();
    p.m_strOwner = m_pOwner->text().toStdString();
    p.m_strScope = ScopeOfRadio();
    p.m_strVolumnLabel = m_pLabel->text().toStdString();
    p.m_strIndexUpdate = m_pScheduled->isChecked() ? kUpdateScheduled
                         : m_pWatched->isChecked() ? kUpdateWatched
                                                   : kUpdateByHand;
    p.m_strReorgPercent = m_pReorg->currentText().trimmed().toStdString();
    p.m_strRefineType = m_pRefineFile->isChecked() ? "F" : m_pRefineLevel->isChecked() ? "L" : "N";
    // With File chosen and " 50 " typed, the type is "F" and the value "50". With Manual the
    // percent field is read, which OnRefineClicked has emptied, so the value is empty.
    p.m_strRefineValue = (m_pRefineFile->isChecked() ? m_pCount : m_pLevel)->text().trimmed().toStdString();
    p.m_bAutoSpellCheck = m_pSpell->isChecked();
    return p;
}

// Runs the checks in order and stops at the first that fails, so the user gets one message at a
// time. Stay keeps this page; Redirected means another page was already opened from here, so the
// caller must not go on to the page it had in mind.
CLibPropertyPage::Leave CLibPropertyPage::OnKillActive() {
    CTallowfinApp& app = m_Sheet.App();
    IPrompt& prompt = app.Prompt();
    CSetupFlags& flags = m_Sheet.Flags();
    CLibrary& lib = m_Sheet.Lib();
    const CLibraryProperties page = Values();

    if (CheckLibraryProperties(prompt, page, flags.m_bIndexChange, TodayDateText(), lib) < 0) {
        flags.m_bValidationFailed = true;
        // The trimmed value is tested, so a box holding only blanks gets the default back as well.
        if (page.m_strReorgPercent.empty()) m_pReorg->setCurrentText(QStringLiteral("25"));
        return Leave::Stay;
    }
    flags.m_bValidationFailed = false;
    // The name also names the Library's index folder and its sections of the CFG file.
    if (m_Sheet.OriginalName().empty()) {
        if (!IsValidLibraryName(page.m_strName)) {
            prompt.Show(Format("The Library name \"%s\" cannot name a folder: it must not begin with \".\"\n"
                               "or hold \"/\" or \"|\".",
                               page.m_strName.c_str()));
            return Leave::Stay;
        }
        // This is asked for a new Library only; an existing one would find itself under its own
        // name.
        if (app.FindLibrary(page.m_strName)) {
            prompt.Show(Format("A Library named \"%s\" already exists.\nChoose another name.", page.m_strName.c_str()));
            return Leave::Stay;
        }
    }
    m_Sheet.RefreshCaption();

    // Stops at the first folder without extensions and opens the extensions page on its path.
    // Further such folders come up when this page is left again.
    for (const CLibraryFolder& folder : lib.m_Folders)
        if (folder.m_Extensions.empty()) {
            prompt.Show(std::string("You have not assigned the extensions for this library.\n\n") +
                        Format("Folder:\t%s\n\n", folder.m_strPath.c_str()) +
                        "Continue and you will be prompted to select the \n" + "desired extensions to be included.");
            m_Sheet.OpenPage(CLibrarySetupSheet::kExtensionsPage, folder.m_strPath);
            return Leave::Redirected;
        }
    // A Library without folders holds the user back only when the sheet is being committed and the
    // index is affected; moving between pages stays possible, or the folders page could not be
    // reached freely.
    if (flags.m_bCommitting && flags.m_bIndexChange && lib.m_Folders.empty()) {
        prompt.Show(std::string("No folders were assigned to the library.\n") +
                    "Continue to select the folders to be included in the library.");
        m_Sheet.OpenPage(CLibrarySetupSheet::kFoldersPage);
        return Leave::Redirected;
    }
    return Leave::Leave;
}

}  // namespace tallowfin::gui
