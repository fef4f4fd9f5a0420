// The Search command: the readiness check, a fresh engine, the search sheet shown until
// a search finds files or the user cancels, and the results handed to the Files view.
// The engine of the last Search command is kept by a holder beside the main window,
// which the frame's search hooks reach.
//
// A result stays until a new search replaces it: the new search runs on an engine of its
// own, and only when it finds files does it take the place of the shown one; Cancel, or a
// failure to start, leaves the shown result, its views and its counts as they were. Each
// engine holds a work file of its own.
//
// A search of several Libraries (LibraryChoice.h) opens no engine before the sheet: each
// OK searches the chosen Libraries together (LibrariesSearch.h), and the holder keeps the
// whole result, one engine per Library.
#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace tallowfin {
class CTallowfinApp;
class CSearchEngine;
struct CLibrariesResult;
}  // namespace tallowfin

namespace tallowfin::gui {

class CMainFrame;

// The engine of the last Search command; it stays after the command for the result views.
class CSearchHolder : public QObject {
    Q_OBJECT
public:
    explicit CSearchHolder(QObject* parent = nullptr);
    ~CSearchHolder() override;
    // The engine whose result is shown, or null; of a search of several Libraries, the
    // first engine that found files (its terms are every engine's terms).
    tallowfin::CSearchEngine* Engine() const;
    // The shown result of a search of several Libraries, or null.
    const tallowfin::CLibrariesResult* Several() const { return m_pSeveral.get(); }
    // The names of the Libraries that the shown result was searched in.
    const std::vector<std::string>& LibraryNames() const { return m_Libraries; }
    // Deletes the shown engine (the Files view is told first when there is one).
    void Release(CMainFrame* frame);
    // Creates and opens the engine of a new search beside the shown one; null (after its
    // message) when it cannot open the index.
    tallowfin::CSearchEngine* Create(CTallowfinApp& app);
    // Its result found files: it becomes the shown one (with the names searched).
    void PromoteSeveral(tallowfin::CLibrariesResult result, std::vector<std::string> names, CMainFrame* frame);
    // The new search found files: its engine becomes the shown one, the earlier goes.
    void Promote(CMainFrame* frame);
    // The new search ended without files: its engine goes, the shown one stays.
    void Discard();

private:
    std::unique_ptr<tallowfin::CSearchEngine> m_pEngine, m_pNext;
    std::unique_ptr<tallowfin::CLibrariesResult> m_pSeveral;
    std::vector<std::string> m_Libraries;
};

// The Search command: 1 when results are shown or the user cancelled, 0 when the search
// could not start or ended with a fatal problem. frame may be null (no views to show).
int SearchCommand(CTallowfinApp& app, CSearchHolder& holder, CMainFrame* frame, QWidget* owner);

// Sets the frame's m_fnSearch, m_fnSearchCounts and m_fnResetSearch over a holder
// owned by the frame. The reset drops the shown result only when the Libraries chosen
// are not the ones it was searched in. The counts of a search of several Libraries are
// its files and the file items of all the Libraries that found files.
void InstallSearchHooks(CMainFrame& frame);
// The holder that InstallSearchHooks gave the frame, or null.
CSearchHolder* SearchHolderOf(CMainFrame& frame);

}  // namespace tallowfin::gui
