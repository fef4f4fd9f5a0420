// The Library Select dialog: the list of the Libraries of the local and network CFG
// files, where the user picks the current Library and indexes, searches, sets up, adds,
// deletes or renames one.
//
// Several Libraries are searched together: the lines selected with Ctrl or Shift, or
// every line with "All Libraries" (which also takes the Libraries added later). The line
// with the focus is the current Library, the one Setup, Index, Delete and Rename act on
// and whose search history the search sheet shows; it is always one of the selected
// lines. All Libraries is the box's choice alone: every line selected by hand is the
// choice of those Libraries, and a line taken out of the selection clears the box.
#pragma once

#include "gui/library/LibraryList.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tallowfin {
class CTallowfinApp;
class CLibrary;
}

namespace tallowfin::gui {

class CMainFrame;

class CLibrarySelectDlg : public QDialog {
    Q_OBJECT
public:
    // What the caller does after the dialog closed.
    enum class Outcome { Closed, Search, Setup, Add };

    // frame may be null (the dialog alone); it receives the command states of a selection.
    CLibrarySelectDlg(CTallowfinApp& app, CMainFrame* frame, bool indexMode, QWidget* owner = nullptr);

    Outcome Result() const { return m_Outcome; }
    bool Loaded() const { return m_bLoaded; }

    // The actions behind the buttons (public for the frame's flows and the tests).
    void OnSelChange();
    // The selected lines changed: they become the Libraries to search.
    void OnChoiceChanged();
    void OnAllLibraries(bool on);
    void OnIndexLibrary();
    void OnSortColumn(int column);
    void OnSearch();
    void OnSetup();
    void OnAddLibrary();
    void OnDeleteLibrary();
    void OnRenameLibrary();

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Reloads the Libraries from the CFG files and fills the list; false when loading failed.
    bool LoadLibraries();
    void FillList();
    // Selects the line of that name and runs the selection handling; false when absent.
    bool SelectLine(const std::string& name);
    // Selects the lines of the application's choice beside the current one and ticks
    // All Libraries as it says, then records what is shown.
    void ShowChoice();
    // The application's choice from the selected lines.
    void RecordChoice();
    // A change of the Libraries chosen: the frame drops a result of other Libraries.
    void TellFrameOfChoice();
    void EnableActions(bool setup, bool index, bool search, bool remove, bool rename);
    void OnTyping();
    void ShowLibrariesTip();
    // Runs a full index of the current Library with the progress dialog.
    int RunFullIndex();
    CLibrary* Selected() const;

    CTallowfinApp& m_App;
    CMainFrame* m_pFrame;
    bool m_bIndexMode;
    bool m_bLoaded = false;
    bool m_bStarted = false;
    Outcome m_Outcome = Outcome::Closed;
    std::array<bool, kLibraryColumnCount> m_SortFlags{};
    int m_nIndexTimer = 0;
    int m_nTipTimer = 0;

    QTreeWidget* m_pList = nullptr;
    QLineEdit* m_pSelected = nullptr;
    QCheckBox* m_pAll = nullptr;
    QPushButton *m_pSetup = nullptr, *m_pIndex = nullptr, *m_pSearch = nullptr, *m_pAdd = nullptr,
                *m_pDelete = nullptr, *m_pRename = nullptr;
};

// Dialog 181, "Library Name Change": the new name, or an empty string on Cancel (with
// accepted false).
QString AskNewLibraryName(QWidget* owner, bool& accepted);

}  // namespace tallowfin::gui
