/*
 * Shows one built-in HTML page and scrolls it to the topic of a numeric context, falling back to
 * the main window's topic when the page lacks that number.
 */
#include "gui/frame/HelpWindow.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

// The resources live in a static library: they must be registered by hand.
static void InitHelpResources() { Q_INIT_RESOURCE(tallowfin); }

namespace tallowfin::gui {
namespace {

// The page is read once and kept. If the resource cannot be opened the text stays empty, and every
// nonzero context then gets the main window's anchor.
const QString& HelpPage() {
    static const QString page = [] {
        // The helper stands outside the namespace because Q_INIT_RESOURCE cannot be used inside
        // one.
        InitHelpResources();
        QFile f(QStringLiteral(":/help/tallowfin.html"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    return page;
}

}  // namespace

QString HelpAnchor(int context) {
    if (context == 0) return QStringLiteral("contents");
    // The number is written in lower-case hexadecimal: 0x1E101 gives "hid-1e101".
    const QString anchor = QStringLiteral("hid-%1").arg(context, 0, 16);
    if (HelpPage().contains(QStringLiteral("name=\"") + anchor + QLatin1Char('"'))) return anchor;
    return QStringLiteral("hid-%1").arg(0x20080, 0, 16);
}

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent), m_pBrowser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Tallowfin Help"));
    m_pBrowser->setObjectName(QStringLiteral("helpBrowser"));
    m_pBrowser->setOpenExternalLinks(false);
    m_pBrowser->setHtml(HelpPage());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBrowser);
    resize(560, 420);
}

void CHelpWindow::ShowContext(int context) {
    m_strAnchor = HelpAnchor(context);
    show();
    raise();
    activateWindow();
    // Scrolling comes last, when show() has laid out the browser and its scroll range is known.
    m_pBrowser->scrollToAnchor(m_strAnchor);
}

}  // namespace tallowfin::gui
