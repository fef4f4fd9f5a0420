/*
 * Edits the column settings that the application object holds as one-letter strings. The
 * constructor builds the controls and sets them from those strings, accept writes the controls
 * back, and Cancel goes through reject, which leaves the strings as they were. The dialog holds
 * only a reference, so the application object must outlive it.
 */
#include "gui/results/FilesViewFormatDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/app/TallowfinApp.h"

namespace tallowfin::gui {
namespace {

template <typename T>
T* Named(T* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    // Only buttons get an accessible name here, their text without the "&" shortcut mark; labels
    // and group boxes get theirs from the caller.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) w->setAccessibleName(b->text().remove(QLatin1Char('&')));
    return w;
}

QGroupBox* Group(const QString& title, const char* name, std::initializer_list<QWidget*> widgets) {
    auto* box = Named(new QGroupBox(title), name);
    box->setAccessibleName(title);
    auto* layout = new QVBoxLayout(box);
    // The widgets come without a parent; adding them makes the box their parent, which deletes
    // them with itself.
    for (QWidget* w : widgets) layout->addWidget(w);
    return box;
}

// Just the first letter counts, in upper case: "Yes" matches 'Y', while "y" and an empty string do
// not.
bool StartsWith(const std::string& value, char letter) { return !value.empty() && value[0] == letter; }

}  // namespace

CFilesViewFormatDlg::CFilesViewFormatDlg(CTallowfinApp& app, QWidget* parent) : QDialog(parent), m_App(app) {
    setObjectName(QStringLiteral("FilesViewFormatDlg"));
    setWindowTitle(QStringLiteral("Format Files View"));
    setAccessibleName(windowTitle());
    m_pRank = Named(new QCheckBox(QStringLiteral("Rank")), "checkRank");
    m_pSize = Named(new QCheckBox(QStringLiteral("Size")), "checkSize");
    m_pModified = Named(new QCheckBox(QStringLiteral("Modified")), "checkModified");
    m_pCombine = Named(new QCheckBox(QStringLiteral("Combine Hits and other columns on one report")), "checkCombine");
    m_pPath = Named(new QRadioButton(QStringLiteral("Path/Filename")), "radioPath");
    m_pTitle = Named(new QRadioButton(QStringLiteral("Document Title")), "radioTitle");
    auto* intro = Named(new QLabel(QStringLiteral("Use the controls below to format the Files view.")), "labelIntro");
    intro->setAccessibleName(intro->text());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(Group(QStringLiteral("Optional (removable)"), "groupOptional", {m_pRank, m_pSize, m_pModified}));
    auto* notOptional = Group(QStringLiteral("Not Optional"), "groupNotOptional",
                              {Group(QStringLiteral("Select One"), "groupSelectOne", {m_pPath, m_pTitle})});
    layout->addWidget(notOptional);
    layout->addWidget(Group(QStringLiteral("Hits"), "groupHits", {m_pCombine}));
    auto* buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "buttonBox");
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    // accept is virtual, so OK runs the override below, which saves the settings.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_pRank->setChecked(StartsWith(app.m_strRank, 'Y'));
    m_pSize->setChecked(StartsWith(app.m_strSize, 'Y'));
    m_pModified->setChecked(StartsWith(app.m_strModified, 'Y'));
    m_pCombine->setChecked(StartsWith(app.m_strCombine, 'Y'));
    (StartsWith(app.m_strPathTitle, 'P') ? m_pPath : m_pTitle)->setChecked(true);
}

void CFilesViewFormatDlg::accept() {
    const auto yn = [](const QCheckBox* box) { return std::string(box->isChecked() ? "Y" : "N"); };
    // Written before QDialog::accept, so the new values are in place when the accepted signal goes
    // out.
    m_App.m_strRank = yn(m_pRank);
    m_App.m_strSize = yn(m_pSize);
    m_App.m_strModified = yn(m_pModified);
    m_App.m_strCombine = yn(m_pCombine);
    // One of the two buttons is set from the start and they exclude each other inside their group
    // box, so an unchecked path means title.
    m_App.m_strPathTitle = m_pPath->isChecked() ? "P" : "T";
    QDialog::accept();
}

}  // namespace tallowfin::gui
