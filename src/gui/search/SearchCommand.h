// The Search command: the readiness check, a fresh engine, the search sheet shown until
// a search finds files or the user cancels, and the results handed to the Files view.
// The engine of the last Search command is kept by a holder beside the main window,
// which the frame's search hooks reach.
#pragma once

#include <QObject>

#include <memory>

namespace tallowfin {
class CTallowfinApp;
class CSearchEngine;
}  // namespace tallowfin

namespace tallowfin::gui {

class CMainFrame;

// The engine of the last Search command; it stays after the command for the result views.
class CSearchHolder : public QObject {
    Q_OBJECT
public:
    explicit CSearchHolder(QObject* parent = nullptr);
    ~CSearchHolder() override;
    tallowfin::CSearchEngine* Engine() const { return m_pEngine.get(); }
    // Deletes the engine (the Files view is told first when there is one).
    void Release(CMainFrame* frame);
    // Creates and opens a new engine; null (after its message) when it cannot open the index.
    tallowfin::CSearchEngine* Create(CTallowfinApp& app);

private:
    std::unique_ptr<tallowfin::CSearchEngine> m_pEngine;
};

// The Search command: 1 when results are shown or the user cancelled, 0 when the search
// could not start or ended with a fatal problem. frame may be null (no views to show).
int SearchCommand(CTallowfinApp& app, CSearchHolder& holder, CMainFrame* frame, QWidget* owner);

// Sets the frame's m_fnSearch, m_fnSearchCounts and m_fnResetSearch over a holder
// owned by the frame.
void InstallSearchHooks(CMainFrame& frame);
// The holder that InstallSearchHooks gave the frame, or null.
CSearchHolder* SearchHolderOf(CMainFrame& frame);

}  // namespace tallowfin::gui
