#include "gui/results/MyListView.h"

#include <QHeaderView>

namespace tallowfin::gui {

CMyListView::CMyListView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("MyListView"));
    setWindowTitle(QStringLiteral("MyListView"));
    setAccessibleName(QStringLiteral("Files view"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setHeaderLabels({QStringLiteral("Rank"), QStringLiteral("Path"), QStringLiteral("File Size"),
                     QStringLiteral("Last Modified")});
    header()->setStretchLastSection(true);
}

void CMyListView::SetSearchEngine(tallowfin::CSearchEngine* engine) {
    m_pEngine = engine;
    if (!engine) clear();
}

void CMyListView::ShowHits() { m_bHitsShown = true; }

QString CMyListView::CurrentPath() const { return QString(); }

qint64 CMyListView::CurrentHitPosition() const { return 0; }

}  // namespace tallowfin::gui
