/*
 * Shows the application's storage locations in a dialog and carries changes back to it. The
 * constructor copies the values from m_App into the controls; the two Select handlers run the
 * chooser and apply its result through m_Storage straight away, while the local texts, the search
 * count and the log box state go to SetupOk when OK is pressed. The four location edits are
 * guarded: their focus events pass through eventFilter, which answers with a message and moves the
 * focus to OK. m_bGuarding is shared by both guard methods and must be set while they move the
 * focus.
 */
#include "gui/app/SetupDlg.h"

#include "core/app/TallowfinApp.h"
#include "core/app/StorageSetup.h"
#include "gui/frame/ShowTip.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>

namespace tallowfin::gui {

// A label with an object name, as every control of the dialogs has.
static QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
// A label that names its edit box: the box is announced by the label's text, and
// the group it sits in becomes its description.
static QLabel* BuddyLabel(const QString& text, const char* name, QGroupBox* group, QWidget* edit) {
    QLabel* label = NamedLabel(text, name, group);
    label->setBuddy(edit);
    // The accessible name is the label without its colon, so "CFG File:" is announced as "CFG
    // File". Both groups have a label of that text, and the group title in the description is what
    // tells the two edits apart.
    edit->setAccessibleName(QString(text).remove(QLatin1Char(':')));
    edit->setAccessibleDescription(group->title());
    return label;
}

namespace {

constexpr int kTipDelayMs = 100;

// Restores the cursor however the block ends.
struct WaitCursor {
    // Override cursors form a stack in Qt, so this set needs exactly one restore. The handlers put
    // the object in an inner block so that the normal cursor is back before the edits are
    // refreshed.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

int ParseSearchSaveCount(const QString& text) {
    // The number is read only after a successful parse, so whatever a failed one leaves here does
    // not reach the caller.
    int count = 0;
    return CStorageSetup::ParseSearchCount(text.toStdString(), count) ? count : -1;
}

// m_Storage works on the same application object as m_App, which is why the handlers can read
// m_App's members again after an Apply call to see the outcome.
CSetupDlg::CSetupDlg(CTallowfinApp& app, QWidget* owner) : QDialog(owner), m_App(app), m_Storage(app) {
    setObjectName(QStringLiteral("setupDialog"));
    setWindowTitle(QStringLiteral("Tallowfin Setup"));

    auto edit = [this](const char* name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(320);
        // The dialog sees the focus events of the edit before the edit does. Without the filter
        // neither GuardEnter nor GuardLeave would run.
        e->installEventFilter(this);
        return e;
    };
    auto button = [this](const char* name, const QString& text, QWidget* parent) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QLatin1String(name));
        // Buttons in a dialog are auto-default unless told otherwise, and a focused one would then
        // take the Enter key. With this off, Enter goes to the default button, OK, wherever the
        // focus is among these buttons.
        b->setAutoDefault(false);
        return b;
    };

    auto* local = new QGroupBox(QStringLiteral("Local Files Location"), this);
    local->setObjectName(QStringLiteral("localGroup"));
    m_pLocalCfg = edit("localCfgEdit", local);
    m_pLocalIndex = edit("localIndexEdit", local);
    QPushButton* localSelect = button("localSelectButton", QStringLiteral("&Select"), local);
    QPushButton* defaults = button("setDefaultsButton", QStringLiteral("Set &Defaults"), local);
    auto* lg = new QGridLayout(local);
    lg->addWidget(BuddyLabel(QStringLiteral("CFG File:"), "localCfgLabel", local, m_pLocalCfg), 0, 0);
    lg->addWidget(m_pLocalCfg, 0, 1);
    lg->addWidget(localSelect, 0, 2);
    lg->addWidget(BuddyLabel(QStringLiteral("Index Folder:"), "localIndexLabel", local, m_pLocalIndex), 1, 0);
    lg->addWidget(m_pLocalIndex, 1, 1);
    lg->addWidget(defaults, 1, 2);

    auto* network = new QGroupBox(QStringLiteral("Network Files Location"), this);
    network->setObjectName(QStringLiteral("networkGroup"));
    m_pNetworkCfg = edit("networkCfgEdit", network);
    m_pNetworkIndex = edit("networkIndexEdit", network);
    // The local Select button has S as its shortcut letter, so this one uses E; the same letter
    // twice would make the shortcut ambiguous.
    QPushButton* networkSelect = button("networkSelectButton", QStringLiteral("S&elect"), network);
    auto* ng = new QGridLayout(network);
    ng->addWidget(BuddyLabel(QStringLiteral("CFG File:"), "networkCfgLabel", network, m_pNetworkCfg), 0, 0);
    ng->addWidget(m_pNetworkCfg, 0, 1);
    ng->addWidget(networkSelect, 0, 2);
    ng->addWidget(BuddyLabel(QStringLiteral("Index Folder:"), "networkIndexLabel", network, m_pNetworkIndex), 1, 0);
    ng->addWidget(m_pNetworkIndex, 1, 1);

    m_pSearchCount = new QComboBox(this);
    m_pSearchCount->setObjectName(QStringLiteral("searchCountCombo"));
    m_pSearchCount->setEditable(true);
    // Text typed into the box stays in its edit line and does not join the list when Enter is
    // pressed, so the items remain the fixed ones below.
    m_pSearchCount->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : {"0", "1", "2", "3", "4", "5", "8", "10", "15", "20", "25"})
        m_pSearchCount->addItem(QLatin1String(item));
    // Typing clears the selection; choosing an item sets it again.
    connect(m_pSearchCount->lineEdit(), &QLineEdit::textEdited, this, [this] { m_bSearchCountTyped = true; });
    // Both signals come from the user's actions alone. The setCurrentIndex and setEditText calls
    // further down emit neither, so the flag is still false when the dialog opens.
    connect(m_pSearchCount, &QComboBox::activated, this, [this] { m_bSearchCountTyped = false; });

    m_pLogfile = new QCheckBox(QStringLiteral("Create Logfile"), this);
    m_pLogfile->setObjectName(QStringLiteral("createLogfileBox"));

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("okButton"));
    m_pOk->setDefault(true);
    QPushButton* cancel = button("cancelButton", QStringLiteral("&Cancel"), this);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(NamedLabel(QStringLiteral("Number of Search expressions to save:"), "searchCountLabel", this));
    countRow->addWidget(m_pSearchCount);
    countRow->addStretch();
    countRow->addWidget(m_pLogfile);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(local);
    layout->addWidget(network);
    layout->addLayout(countRow);
    layout->addLayout(buttons);

    connect(localSelect, &QPushButton::clicked, this, &CSetupDlg::OnLocalSelect);
    connect(networkSelect, &QPushButton::clicked, this, &CSetupDlg::OnNetworkSelect);
    connect(defaults, &QPushButton::clicked, this, &CSetupDlg::OnSetDefaults);
    connect(m_pOk, &QPushButton::clicked, this, &CSetupDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Opening: the four locations, the search count, the log box.
    m_pLocalCfg->setText(QString::fromStdString(app.m_strLocalCFGLocation));
    m_pLocalIndex->setText(QString::fromStdString(app.m_strLocalIndexRoot));
    m_pNetworkCfg->setText(QString::fromStdString(app.m_strNetworkCFGLocation));
    m_pNetworkIndex->setText(QString::fromStdString(app.m_strNetworkIndexRoot));
    const QString count = QString::number(app.m_nSearchSaveCount);
    // Takes the first item that starts with the stored number. For 2 that is "2" at index 2,
    // because it stands before "20" and "25"; the list has to keep the shorter text first. For 7
    // no item fits and selected stays -1.
    int selected = -1;
    for (int i = 0; i < m_pSearchCount->count() && selected < 0; ++i)
        if (m_pSearchCount->itemText(i).startsWith(count)) selected = i;
    m_pSearchCount->setCurrentIndex(selected);
    // With no item selected, OnOk reads the text of the box, so the box starts out empty here.
    if (selected < 0) m_pSearchCount->setEditText(QString());
    m_pLogfile->setChecked(app.m_bCreateLogfile);
    // Connected only after setChecked, so that filling in the stored state does not itself open or
    // close the log.
    connect(m_pLogfile, &QCheckBox::toggled, this, &CSetupDlg::OnLogfileToggled);
    // Puts the first focus on OK. Otherwise it could fall on a location edit, and GuardEnter would
    // greet the user with its message as soon as the dialog opens.
    m_pOk->setFocus();
}

void CSetupDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can receive several show events, for instance when it is hidden and shown again;
    // the tip belongs to the first one only.
    if (m_bTipPosted) return;
    m_bTipPosted = true;
    // The tip message: a moment after opening, the Setup tip.
    QMetaObject::invokeMethod(this, [this] {
        // Runs once control is back in the event loop, and reads the tip setting at that moment.
        // The call is bound to this dialog, so it is dropped if the dialog is destroyed first.
        if (m_App.m_bSetupTips) m_nTipTimer = startTimer(kTipDelayMs);
    }, Qt::QueuedConnection);
}

void CSetupDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_nTipTimer) return QDialog::timerEvent(event);
    // A timer started with startTimer repeats until it is killed. It is stopped before ShowTip, so
    // no second tick can arrive while the tip is up.
    killTimer(m_nTipTimer);
    m_nTipTimer = 0;
    ShowTip(m_App, this, QStringLiteral("Setup"), 151, 1, QStringLiteral("Close"), false, m_App.m_bSetupTips);
}

// ---- typing guard --------------------------------------------------------------------

bool CSetupDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const bool location = edit && (edit == m_pLocalCfg || edit == m_pLocalIndex || edit == m_pNetworkCfg ||
                                   edit == m_pNetworkIndex);
    // The guards move the focus themselves, which sends further focus events to the edits. Without
    // this check the setFocus in GuardEnter would cause a FocusOut that starts GuardLeave, and a
    // second message would follow the first.
    if (location && !m_bGuarding) {
        if (event->type() == QEvent::FocusIn) GuardEnter(edit);
        else if (event->type() == QEvent::FocusOut) GuardLeave(edit);
    }
    return QDialog::eventFilter(watched, event);
}

// Runs when a location edit gains the focus: it picks the text for that edit, shows it and leaves
// the focus on OK. Only the four location edits are passed in, so the last else stands for the
// network index edit.
void CSetupDlg::GuardEnter(QLineEdit* edit) {
    const std::string first = "Do not input values directly into this field.\n";
    std::string text;
    if (edit == m_pLocalCfg)
        text = first + "Use the Select or Set Defaults button to\n" + "assign the Local CFG file location.";
    else if (edit == m_pLocalIndex)
        text = first + "Use the Select or Set Defaults button to\n" + "assign the Local Index location.";
    else if (edit == m_pNetworkCfg)
        text = first + "Use the Select button to assign the Network CFG file location.";
    else
        text = first + "Use the Select button to assign the Network Index location.";
    // Set before the first setFocus, because that call already takes the focus from the edit and
    // so raises the FocusOut that must be ignored.
    m_bGuarding = true;
    m_pOk->setFocus();
    m_App.Prompt().Show(text);
    // Closing a message can hand the focus back to an earlier widget, so it is put on OK once more
    // while the guard flag still holds.
    m_pOk->setFocus();
    m_bGuarding = false;
}

// Runs when a location edit loses the focus: it compares the edit with the application's stored
// value and puts that value back if they differ. As in GuardEnter, the last else stands for the
// network index.
void CSetupDlg::GuardLeave(QLineEdit* edit) {
    const std::string* member = nullptr;
    std::string text;
    if (edit == m_pLocalCfg) {
        member = &m_App.m_strLocalCFGLocation;
        text = std::string("Do not type this value directly.\n") + "Use the provided Select button to display\n" +
               "the selection dialog box.";
    } else if (edit == m_pNetworkCfg) {
        member = &m_App.m_strNetworkCFGLocation;
        text = std::string("Do not type this value directly.\n") + "Use the provided Select button to display\n" +
               "the selection dialog box.";
    } else if (edit == m_pLocalIndex) {
        member = &m_App.m_strLocalIndexRoot;
        text = std::string("Do not type this value directly.\n") + "The value used is taken from the local\n" +
               "Tallowfin folder selected above.";
    } else {
        member = &m_App.m_strNetworkIndexRoot;
        text = std::string("Do not type in this value directly.\n") + "Use the provided Select button to display\n" +
               "the selection dialog box.";
    }
    // With no stored value there is nothing to put back, so the text stays as it is; an unchanged
    // text is left without a message. The comparison is with the stored member, not with the text
    // at the time of entry, so a default that is displayed but not yet stored counts as different.
    if (member->empty() || edit->text().toStdString() == *member) return;
    m_bGuarding = true;
    m_pOk->setFocus();
    m_App.Prompt().Show(text);
    edit->setText(QString::fromStdString(*member));
    m_pOk->setFocus();
    m_bGuarding = false;
}

// ---- the buttons ---------------------------------------------------------------------

void CSetupDlg::OnSetDefaults() {
    // Only fills the two local edits. The texts reach m_Storage when OnOk hands them to SetupOk.
    m_pLocalCfg->setText(QString::fromStdString(m_Storage.DefaultLocalCFG()));
    m_pLocalIndex->setText(QString::fromStdString(m_Storage.DefaultLocalIndexRoot()));
}

// Refreshes one pair of edits from the application, so that they show what is stored rather than
// what was chosen.
void CSetupDlg::ShowMembers(bool local) {
    if (local) {
        m_pLocalCfg->setText(QString::fromStdString(m_App.m_strLocalCFGLocation));
        m_pLocalIndex->setText(QString::fromStdString(m_App.m_strLocalIndexRoot));
    } else {
        m_pNetworkCfg->setText(QString::fromStdString(m_App.m_strNetworkCFGLocation));
        m_pNetworkIndex->setText(QString::fromStdString(m_App.m_strNetworkIndexRoot));
    }
}

void CSetupDlg::OnLocalSelect() {
    if (m_App.m_bSetupTips)
        ShowTip(m_App, this, QStringLiteral("Setup"), 150, 3, QStringLiteral("Close"), false, m_App.m_bSetupTips);
    // Done before the chooser opens, so a cancelled choice leaves it cleared as well.
    m_Storage.ClearDefinitionsCopied();

    CSelectFilesRequest request;
    request.m_strTitle = QStringLiteral("Select the local Tallowfin folder and CFG file");
    request.m_strExplanation = QStringLiteral(
        "Select the folder that contains (or should contain) the local Tallowfin CFG file.\n"
        "Use the right panel to view and select the CFG file (if it already exists).");
    const std::string& current = m_App.m_strLocalCFGLocation;
    // The chooser wants a folder, so the file name is cut off: "/data/tf/tallowfin.cfg" becomes
    // "/data/tf/", with the slash kept. A location without that name is passed whole.
    const size_t at = current.find("tallowfin.cfg");
    request.m_strInitialFolder = QString::fromStdString(at == std::string::npos ? current : current.substr(0, at));
    request.m_strInitialFile = QStringLiteral("tallowfin.cfg");
    request.m_nDomain = kDomainLocal;
    CSelectFilesResult result;
    // An unset chooser counts as a cancelled one: the handler ends before anything is applied, and
    // the edits keep their texts.
    if (!m_fnChooser || !m_fnChooser(this, request, result)) return;
    const std::string path = CStorageSetup::ChosenPath(result.m_strFolder.toStdString(), result.m_strFile.toStdString());
    {
        WaitCursor wait;
        (void)m_Storage.ApplyLocalLocation(path);  // a failure has shown its message
    }
    // Applied or not, the edits show the locations in force.
    ShowMembers(true);
    m_pOk->setFocus();
}

void CSetupDlg::OnNetworkSelect() {
    m_Storage.ClearDefinitionsCopied();
    if (m_App.m_bSetupTips)
        ShowTip(m_App, this, QStringLiteral("Setup"), 147, 1, QStringLiteral("Close"), false, m_App.m_bSetupTips);

    CSelectFilesRequest request;
    request.m_strTitle = QStringLiteral("Select the network Tallowfin network folder and configuration file");
    request.m_strExplanation = QStringLiteral(
        "Use the left panel to select the Tallowfin network folder (TallowfinNetworkRoot). It will contain the\n"
        "Tallowfin network indexes and the configuration (tallowfin.cfg) file. Use the right panel to view the\n"
        "folder contents and select the tallowfin.cfg file (if it already exists).");
    request.m_strInitialFolder = QString::fromStdString(m_App.m_strNetworkCFGLocation);
    request.m_strInitialFile = QStringLiteral("tallowfin.cfg");
    request.m_nDomain = kDomainNetwork;
    CSelectFilesResult result;
    if (!m_fnChooser || !m_fnChooser(this, request, result)) return;

    std::string shownCfg, shownRoot;
    bool applied = false;
    {
        WaitCursor wait;
        applied = m_Storage.ApplyNetworkLocation(result.m_strFolder.toStdString(), result.m_strFile.toStdString(),
                                                 &shownCfg, &shownRoot);
    }
    // Three outcomes meet here. After success the edits take the two texts the call gave back;
    // after a failure that still filled shownCfg they take those too; after a failure that left it
    // empty they return to the stored locations.
    if (applied || !shownCfg.empty()) {
        m_pNetworkCfg->setText(QString::fromStdString(shownCfg));
        m_pNetworkIndex->setText(QString::fromStdString(shownRoot));
    } else {
        ShowMembers(false);
    }
    m_pOk->setFocus();
}

void CSetupDlg::OnOk() {
    const int index = m_pSearchCount->currentIndex();
    // Typing does not move the current index, so the flag decides which source counts. If "5" was
    // picked and then edited to "57", the index still points to "5", but the flag makes the typed
    // "57" the value used.
    const QString count = (!m_bSearchCountTyped && index >= 0) ? m_pSearchCount->itemText(index)
                                                               : m_pSearchCount->currentText();
    // The network texts are not passed, since OnNetworkSelect has already handed its choice to
    // m_Storage. When SetupOk returns false the dialog stays open with its entries intact.
    if (m_Storage.SetupOk(m_pLocalCfg->text().toStdString(), m_pLocalIndex->text().toStdString(),
                          count.toStdString(), m_pLogfile->isChecked()))
        accept();
}

// Acts as soon as the box is toggled, without waiting for OK; SetupOk receives the state of the
// box separately.
void CSetupDlg::OnLogfileToggled(bool checked) {
    if (checked) (void)m_App.OpenLog();  // a failure has shown its message
    else m_App.CloseLog();
}

}  // namespace tallowfin::gui
