// The program's own help: pages shown in a small browser window, opened at the topic
// of a help context (0x10000 + menu item, 0x20080 for the main window, 0 for contents).
#pragma once

#include <QDialog>

class QTextBrowser;

namespace tallowfin::gui {

// The anchor of a context's topic in the help page ("hid-1802f" style), or the main
// window's topic when the page has no topic of that number.
QString HelpAnchor(int context);

class CHelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent);
    void ShowContext(int context);
    QString CurrentAnchor() const { return m_strAnchor; }

private:
    QTextBrowser* m_pBrowser;
    QString m_strAnchor;
};

}  // namespace tallowfin::gui
