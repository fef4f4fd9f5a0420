// The Files view: the list of the files of the current search result. It shares the
// main window's pane with the Doc view and stays empty until a search exists.
#pragma once

#include <QTreeWidget>

namespace tallowfin::gui {

class CMyListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CMyListView(QWidget* parent = nullptr);
    // The show-hits request of the Hits command; the hits arrangement builds on it.
    void ShowHits();
    bool HitsRequested() const { return m_bHitsRequested; }

private:
    bool m_bHitsRequested = false;
};

}  // namespace tallowfin::gui
