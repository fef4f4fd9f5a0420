// The office viewers: Word, Excel, PowerPoint and WordPerfect documents shown by the
// office suite (its word processor for .doc, .rtf and .wpd files and their kin, its
// spreadsheet for .xls, its presentations for .ppt), each in a window of its own.
#pragma once

#include "gui/viewers/OfficeBridge.h"
#include "gui/viewers/Viewer.h"

namespace tallowfin::gui {

class COfficeViewer : public IViewer {
public:
    // viewerKind: 1 Word, 2 Excel, 3 PowerPoint, 4 WordPerfect.
    COfficeViewer(int viewerKind, COfficeBridge& bridge);
    ~COfficeViewer() override;

    OpenResult OpenAndFind(const QString& path, const QString& term, const CFindFlags& flags) override;
    bool FindNext(const QString& term, const CFindFlags& flags) override;
    void Top() override;
    void Bottom() override;
    void Close() override;

    // Where the document shows its current place: Writer {"offset", "selected"}, Calc
    // {"row", "column"}, Impress {"slide"}; empty without a document.
    QJsonObject Where();

private:
    QJsonObject Ask(const char* op, QJsonObject request = {});

    int m_nKind;
    COfficeBridge& m_Bridge;
    bool m_bOpen = false;
};

}  // namespace tallowfin::gui
