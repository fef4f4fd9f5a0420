// The command bar: fourteen picture buttons (eleven commands and three separators)
// docked at the top of the main window, each drawing its up, down, focused and
// disabled picture, with a tool tip and a status-bar prompt.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QToolBar>
#include <array>
#include <functional>

class QAction;

namespace tallowfin::gui {

// Command identifiers of the command bar and the menus.
enum CommandId : int {
    ID_LIBRARY = 32816,
    ID_INDEX = 1161,
    ID_SEARCH = 32819,
    ID_REFINE = 32845,
    ID_FILES = 32834,
    ID_HITS = 32826,
    ID_DOC = 32835,
    ID_FIND = 32859,
    ID_NEXT = 32823,
    ID_TOP = 32821,
    ID_BOTTOM = 32822,
    ID_SETUP = 32839,
    ID_SHOW_TIPS = 32874,
    ID_COPY_FILES = 32862,
    ID_EXPORT_LIST = 32863,
    ID_SPELLING = 32866,
    ID_SYNONYMS = 32865,
    ID_REFUSED_DOCUMENTS = 32880,
    ID_PEN = 32812,
    ID_COLOR = 32801,
    ID_SEPARATOR1 = 1158,
    ID_SEPARATOR2 = 1159,
    ID_SEPARATOR3 = 1160,
};

struct CCommandBarEntry {
    int m_nId;
    const char* m_szCaption;  // also the picture name without its state letter
    int m_nX, m_nY, m_nWidth, m_nHeight;  // dialog units
    const char* m_szPrompt;               // status-bar prompt; null for none
    const char* m_szToolTip;
};

// The fourteen entries in their order.
extern const std::array<CCommandBarEntry, 14> kCommandBarEntries;

// An owner-drawn picture button bound to a command action: enabled with it, triggers it.
class CPictureButton : public QAbstractButton {
    Q_OBJECT
public:
    CPictureButton(const CCommandBarEntry& entry, QAction* action, int glyphSize, QWidget* parent);
    QSize sizeHint() const override;
    // The picture name of the state shown now (LIBRARYU, LIBRARYD, LIBRARYF, LIBRARYX).
    QString CurrentPictureName() const;
    // A separator between the groups of commands: no command, read as a separator.
    bool IsSeparator() const { return !m_pAction; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowPrompt(const QString& text);
    // Ends the hover: the picture leaves its focused state and the prompt leaves the status bar.
    void EndHover();

    const CCommandBarEntry& m_Entry;
    QPointer<QAction> m_pAction;
    int m_nGlyphSize;
    bool m_bHover = false;
};

class CCommandBar : public QToolBar {
    Q_OBJECT
public:
    // actionFor gives the action of a command id (null for the separators).
    CCommandBar(const std::function<QAction*(int)>& actionFor, int glyphSize, QWidget* parent);
    CPictureButton* Button(int id) const;

private:
    std::array<CPictureButton*, 14> m_Buttons{};
};

}  // namespace tallowfin::gui
