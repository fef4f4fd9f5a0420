#include "gui/results/MyListView.h"

#include <QHeaderView>

namespace tallowfin::gui {

CMyListView::CMyListView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("MyListView"));
    setWindowTitle(QStringLiteral("MyListView"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setHeaderLabels({QStringLiteral("Rank"), QStringLiteral("Path"), QStringLiteral("File Size"),
                     QStringLiteral("Last Modified")});
    header()->setStretchLastSection(true);
}

void CMyListView::ShowHits() { m_bHitsRequested = true; }

}  // namespace tallowfin::gui
