#include "gui/library/RefusedDocumentsDlg.h"

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFolder.h"
#include "core/index/RefusedDocuments.h"
#include "core/platform/Format.h"
#include "gui/library/LibraryWidgets.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace tallowfin::gui {

bool ShowRefusedDocuments(CTallowfinApp& app, QWidget* owner) {
    if (!app.m_pCurLibrary) {
        app.Prompt().Show("Select a Library first.");
        return false;
    }
    const std::string name = app.m_pCurLibrary->m_strName;
    const std::vector<CRefusedDocument> refused = ReadRefusedDocuments(IndexFolderPath(app, *app.m_pCurLibrary));
    QDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("refusedDocumentsDialog"));
    dlg.setWindowTitle(QStringLiteral("Refused Documents"));
    std::string text;
    if (refused.empty()) text = Format("Every document of the Library \"%s\" was read.", name.c_str());
    else if (refused.size() == 1)
        text = Format("1 document of the Library \"%s\" could not be read and is found by its name only:", name.c_str());
    else
        text = Format("%d documents of the Library \"%s\" could not be read and are found by their names only:",
                      static_cast<int>(refused.size()), name.c_str());
    auto* line = NamedLabel(QString::fromStdString(text), "refusedText", &dlg);
    line->setWordWrap(true);
    auto* list = new QTreeWidget(&dlg);
    list->setObjectName(QStringLiteral("refusedList"));
    list->setAccessibleName(QStringLiteral("Refused documents"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Document"), QStringLiteral("Reason")});
    for (const CRefusedDocument& d : refused)
        list->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(d.m_strPath), QString::fromStdString(d.m_strReason)}));
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list->setVisible(!refused.empty());
    auto* close = NamedButton(QStringLiteral("Close"), "closeButton", &dlg);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(line);
    layout->addWidget(list, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    dlg.resize(640, refused.empty() ? 120 : 360);
    dlg.exec();
    return true;
}

}  // namespace tallowfin::gui
