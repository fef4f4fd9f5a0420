/*
 * Builds a dialog whose two path boxes are meant to be filled by its buttons, with the defaults or
 * with a folder picked in the chooser. An event filter sends focus arriving at a box on to the OK
 * button and tells the user which button to use. The boxes are the only place the choice is held
 * until OnOk hands both texts to CStorageSetup. The application is kept by reference and must
 * outlive the dialog.
 */
#include "gui/app/StartUpDlg.h"

#include "core/app/TallowfinApp.h"
#include "core/app/StorageSetup.h"

#include <QEvent>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tallowfin::gui {

// A label with an object name, as every control of the dialogs has.
static QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

CStartUpDlg::CStartUpDlg(CTallowfinApp& app, QWidget* owner) : QDialog(owner), m_App(app) {
    setObjectName(QStringLiteral("startUpDialog"));
    setWindowTitle(QStringLiteral("Start Up"));

    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("explanationText"));
    text->setText(QStringLiteral(
        "The Tallowfin local storage folder has not been defined. This could be because this is the first time\n"
        "that the program has been used. It is, however, necessary to define the location of this folder since\n"
        "this location is where the local Tallowfin CFG file (the file that stores the definitions for the\n"
        "Tallowfin Libraries) and the local Tallowfin Index folder (TFLocalRoot) are stored.\n\n"
        "The default folder location below has been automatically selected for you. You can use the buttons\n"
        "below to assign a different location if so desired.\n\n"
        "After initial setup this folder location can be changed by using the File/Tallowfin Setup menu."));

    auto* group = new QGroupBox(QStringLiteral("Storage Location for Local Files"), this);
    group->setObjectName(QStringLiteral("localFilesGroup"));
    m_pCfg = new QLineEdit(group);
    m_pCfg->setObjectName(QStringLiteral("cfgEdit"));
    m_pIndex = new QLineEdit(group);
    m_pIndex->setObjectName(QStringLiteral("indexEdit"));
    // Each box is announced by its own label; the group says what both are for.
    m_pCfg->setAccessibleName(QStringLiteral("CFG File"));
    m_pIndex->setAccessibleName(QStringLiteral("Index Location"));
    m_pCfg->setAccessibleDescription(group->title());
    m_pIndex->setAccessibleDescription(group->title());
    auto* groupGrid = new QGridLayout(group);
    QLabel* cfgLabel = NamedLabel(QStringLiteral("CFG File:"), "cfgLabel", group);
    cfgLabel->setBuddy(m_pCfg);
    groupGrid->addWidget(cfgLabel, 0, 0);
    groupGrid->addWidget(m_pCfg, 0, 1);
    QLabel* indexLabel = NamedLabel(QStringLiteral("Index Location:"), "indexLabel", group);
    indexLabel->setBuddy(m_pIndex);
    groupGrid->addWidget(indexLabel, 1, 0);
    groupGrid->addWidget(m_pIndex, 1, 1);

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("okButton"));
    m_pOk->setDefault(true);
    auto* defaults = new QPushButton(QStringLiteral("&Set Defaults"), this);
    defaults->setObjectName(QStringLiteral("setDefaultsButton"));
    auto* select = new QPushButton(QStringLiteral("Select Location"), this);
    select->setObjectName(QStringLiteral("selectLocationButton"));
    connect(m_pOk, &QPushButton::clicked, this, &CStartUpDlg::OnOk);
    connect(defaults, &QPushButton::clicked, this, &CStartUpDlg::SetDefaults);
    connect(select, &QPushButton::clicked, this, &CStartUpDlg::OnSelectLocation);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(defaults);
    buttons->addWidget(select);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(group);
    layout->addLayout(buttons);

    SetDefaults();
    m_pCfg->installEventFilter(this);
    m_pIndex->installEventFilter(this);
    // Focus starts on OK because a box receiving it would raise the prompt of eventFilter as soon
    // as the dialog opens.
    m_pOk->setFocus();
}

// Run once by the constructor and again by the Set Defaults button, where it overwrites a location
// picked earlier. Only the boxes change here; a later OK takes whatever they then hold.
void CStartUpDlg::SetDefaults() {
    const CStorageSetup storage(m_App);
    m_pCfg->setText(QString::fromStdString(storage.DefaultLocalCFG()));
    m_pIndex->setText(QString::fromStdString(storage.DefaultLocalIndexRoot()));
}

void CStartUpDlg::OnSelectLocation() {
    CSelectFilesRequest request;
    request.m_strTitle = QStringLiteral("Select Local CFG and Index File Location");
    request.m_strExplanation = QStringLiteral("Select the folder that should be used to store "
                                              "the Tallowfin CFG and Index files.");
    request.m_strInitialFolder = QString::fromStdString(m_App.m_szStartupDir);
    request.m_strInitialFile = QStringLiteral("tallowfin.cfg");
    request.m_nDomain = kDomainLocal;
    CSelectFilesResult result;
    // The chooser is read at the moment of the click, so a function assigned to m_fnChooser after
    // construction is the one used. An empty function, or one that returns false, leaves both
    // boxes as they were.
    if (!m_fnChooser || !m_fnChooser(this, request, result)) return;
    // One folder serves both paths. The CFG name comes from the chooser's result, while the index
    // folder name is fixed as TFLocalRoot.
    const std::string folder = result.m_strFolder.toStdString();
    m_pCfg->setText(QString::fromStdString(CStorageSetup::ChosenPath(folder, result.m_strFile.toStdString())));
    m_pIndex->setText(QString::fromStdString(CStorageSetup::ChosenPath(folder, "TFLocalRoot")));
}

// Turns focus away from either path box. OK takes the focus before the prompt is shown and again
// after it, since focus may have moved in the meantime. m_bGuarding is set throughout, so that a
// FocusIn reaching a box in that time goes to the base class and does not open a second prompt.
// Returning true keeps the box itself from handling the event.
bool CStartUpDlg::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_pCfg || watched == m_pIndex) && event->type() == QEvent::FocusIn && !m_bGuarding) {
        m_bGuarding = true;
        m_pOk->setFocus();
        m_App.Prompt().Show(std::string("Do not type this value directly. Use the provided Select\n") +
                            "Location button to display the Select Local CFG and Index\n" +
                            "File Location dialog box used to select the folder where the\n" +
                            "Tallowfin CFG and Index files will be located.");
        m_pOk->setFocus();
        m_bGuarding = false;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CStartUpDlg::OnOk() {
    CStorageSetup storage(m_App);
    // A false result leaves the dialog open with both boxes unchanged, so the user can pick
    // another location and try again.
    if (storage.StartUpOk(m_pCfg->text().toStdString(), m_pIndex->text().toStdString())) accept();
}

}  // namespace tallowfin::gui
