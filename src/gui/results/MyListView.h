// The Files view: the files of the current search result, ranked by their hits, and
// the hits arrangement that lists the hits of chosen files. It shares the main
// window's pane with the Doc view and stays empty until a search exists.
#pragma once

#include <QTreeWidget>

namespace tallowfin {
class CSearchEngine;
}

namespace tallowfin::gui {

class CMyListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CMyListView(QWidget* parent = nullptr);

    // The engine whose result list the view shows from now on (kept, not owned); null
    // clears the view.
    void SetSearchEngine(tallowfin::CSearchEngine* engine);
    tallowfin::CSearchEngine* SearchEngine() const { return m_pEngine; }

    // The show-hits message of the main frame's Hits command.
    void ShowHits();
    // The hits arrangement is on.
    bool HitsShown() const { return m_bHitsShown; }

    // The document of the last selected row: its file, and its hit position in the hits
    // arrangement (0 for a file row). Empty while no row is selected.
    QString CurrentPath() const;
    qint64 CurrentHitPosition() const;

private:
    tallowfin::CSearchEngine* m_pEngine = nullptr;
    bool m_bHitsShown = false;
};

}  // namespace tallowfin::gui
