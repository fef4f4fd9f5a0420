// The Search command: the readiness check, a fresh engine, the search sheet shown until
// a search finds files or the user cancels, and the results handed to the Files view.
// The engine of the last Search command is kept by a holder beside the main window,
// which the frame's search hooks reach.
//
// A result stays until a new search replaces it: the new search runs on an engine of its
// own, and only when it finds files does it take the place of the shown one; Cancel, or a
// failure to start, leaves the shown result, its views and its counts as they were. Each
// engine holds a work file of its own.
#pragma once

#include <QObject>

#include <memory>
#include <string>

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
    // The engine whose result is shown, or null.
    tallowfin::CSearchEngine* Engine() const { return m_pEngine.get(); }
    // The name of the Library that the shown result was searched in.
    const std::string& LibraryName() const { return m_strLibrary; }
    // Deletes the shown engine (the Files view is told first when there is one).
    void Release(CMainFrame* frame);
    // Creates and opens the engine of a new search beside the shown one; null (after its
    // message) when it cannot open the index.
    tallowfin::CSearchEngine* Create(CTallowfinApp& app);
    // The new search found files: its engine becomes the shown one, the earlier goes.
    void Promote(CMainFrame* frame);
    // The new search ended without files: its engine goes, the shown one stays.
    void Discard();

private:
    std::unique_ptr<tallowfin::CSearchEngine> m_pEngine, m_pNext;
    std::string m_strLibrary;
};

// The Search command: 1 when results are shown or the user cancelled, 0 when the search
// could not start or ended with a fatal problem. frame may be null (no views to show).
int SearchCommand(CTallowfinApp& app, CSearchHolder& holder, CMainFrame* frame, QWidget* owner);

// Sets the frame's m_fnSearch, m_fnSearchCounts and m_fnResetSearch over a holder
// owned by the frame. The reset drops the shown result only when the Library chosen is
// not the one it was searched in.
void InstallSearchHooks(CMainFrame& frame);
// The holder that InstallSearchHooks gave the frame, or null.
CSearchHolder* SearchHolderOf(CMainFrame& frame);

}  // namespace tallowfin::gui
