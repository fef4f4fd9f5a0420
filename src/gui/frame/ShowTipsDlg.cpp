/*
 * Edits the program's tip flags, which live in the CTallowfinApp object the dialog refers to.
 * Clicks on six of the boxes write straight into those flags, the two side buttons set flags and
 * boxes together and save them, and OK saves the flags, copies the box states into the public
 * members and closes. Cancel only ends the dialog, so a flag already changed by a click keeps its
 * new value.
 */
#include "gui/frame/ShowTipsDlg.h"

#include "core/app/TallowfinApp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowfin::gui {

CShowTipsDlg::CShowTipsDlg(CTallowfinApp& app, QWidget* owner) : QDialog(owner), m_App(app) {
    setObjectName(QStringLiteral("showTipsDialog"));
    setWindowTitle(QStringLiteral("Show Tips"));

    auto* intro = new QLabel(
        QStringLiteral("Use this dialog to set or reset the flags that control the Tallowfin Tips messages."), this);
    intro->setObjectName(QStringLiteral("introText"));
    intro->setWordWrap(true);

    auto* group = new QGroupBox(QStringLiteral("Tip Flags"), this);
    group->setObjectName(QStringLiteral("tipFlagsGroup"));
    auto* groupLayout = new QVBoxLayout(group);
    // Each of the six area boxes changes its flag in memory at once; the Files View
    // box only on OK.
    auto makeBox = [&](const char* name, const QString& text, bool* flag) {
        auto* box = new QCheckBox(text, group);
        box->setObjectName(QLatin1String(name));
        groupLayout->addWidget(box);
        // clicked() is not emitted by setChecked(), so filling the boxes below does not write back
        // to the flags. The lambda keeps a bare pointer into app, which must therefore outlive the
        // dialog.
        if (flag) connect(box, &QCheckBox::clicked, this, [flag](bool checked) { *flag = checked; });
        return box;
    };
    m_pStartup = makeBox("startupTipsBox", QStringLiteral("S&tartup Tips"), &app.m_bStartupTips);
    m_pSetup = makeBox("setupTipsBox", QStringLiteral("S&etup Tips"), &app.m_bSetupTips);
    m_pLibrary = makeBox("libraryTipsBox", QStringLiteral("&Library Tips"), &app.m_bLibraryTips);
    m_pIndex = makeBox("indexTipsBox", QStringLiteral("&Index Tips"), &app.m_bIndexTips);
    m_pSearch = makeBox("searchTipsBox", QStringLiteral("&Search Tips"), &app.m_bSearchTips);
    // With no flag passed, a click here changes only the box; its state leaves the dialog through
    // m_bFilesView.
    m_pFilesView = makeBox("filesViewTipsBox", QStringLiteral("Files View Tips"), nullptr);
    m_pTools = makeBox("toolsTipsBox", QStringLiteral("&Tools Tips"), &app.m_bToolsTips);

    m_pStartup->setChecked(app.m_bStartupTips);
    m_pSetup->setChecked(app.m_bSetupTips);
    m_pLibrary->setChecked(app.m_bLibraryTips);
    m_pIndex->setChecked(app.m_bIndexTips);
    m_pSearch->setChecked(app.m_bSearchTips);
    m_pFilesView->setChecked(app.m_bFilesViewTips);
    m_pTools->setChecked(app.m_bToolsTips);

    auto* allOff = new QPushButton(QStringLiteral("Turn all Tips O&ff"), this);
    allOff->setObjectName(QStringLiteral("allTipsOffButton"));
    // Push buttons in a dialog are auto-default, so without this Enter could press one of the two
    // side buttons instead of OK.
    allOff->setAutoDefault(false);
    auto* allOn = new QPushButton(QStringLiteral("Turn all Tips O&n"), this);
    allOn->setObjectName(QStringLiteral("allTipsOnButton"));
    allOn->setAutoDefault(false);
    connect(allOff, &QPushButton::clicked, this, [this] { SetAllBoxes(false); });
    connect(allOn, &QPushButton::clicked, this, [this] { SetAllBoxes(true); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CShowTipsDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(allOff);
    side->addWidget(allOn);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(group);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(middle);
    layout->addWidget(buttons);
}

void CShowTipsDlg::SetAllBoxes(bool on) {
    // The flags are set through the application because setChecked() below does not run the click
    // handlers.
    m_App.SetAllTips(on);
    for (QCheckBox* box : {m_pStartup, m_pSetup, m_pLibrary, m_pIndex, m_pSearch, m_pFilesView, m_pTools})
        box->setChecked(on);
    // Saved here and not on OK, so Cancel afterwards does not take the change back.
    m_App.SaveTipFlags();
}

// The clicks have already put the six connected flags into the application, so they can be saved
// before the boxes are read. The public members are filled before accept(), ready when exec()
// returns; after Cancel they keep their initial false.
void CShowTipsDlg::OnOk() {
    m_App.SaveTipFlags();
    m_bStartup = m_pStartup->isChecked();
    m_bSetup = m_pSetup->isChecked();
    m_bLibrary = m_pLibrary->isChecked();
    m_bIndex = m_pIndex->isChecked();
    m_bSearch = m_pSearch->isChecked();
    m_bFilesView = m_pFilesView->isChecked();
    m_bTools = m_pTools->isChecked();
    accept();
}

}  // namespace tallowfin::gui
