/*
 * Lays the rows of the Files view out on a paged device and draws them under a header that is
 * repeated on each page. Print runs the print dialog and hands the chosen printer to PrintTo,
 * which can also be called directly with a device already set up. PrintTo first fixes the column
 * widths from all the rows, since they must be the same on every page, and then lays out and draws
 * one row at a time. The texts come from the view's items through CellText, so the order and the
 * arrangement on paper are those on screen.
 */
#include "gui/results/ListPrintJob.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextLayout>

#include "core/app/TallowfinApp.h"
#include "gui/results/MyListView.h"

namespace tallowfin::gui {
namespace {

constexpr int kMaxCellChars = 200;

// The named family when installed, else the nearest one of its kind.
QFont PrintFont(const QString& family, QFont::StyleHint hint, int points, bool bold = false) {
    QFont font(family, points, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(hint);
    return font;
}

// A cell's text laid out within width, with the given spans white on black.
struct CCellLayout {
    // Held by pointer because a QTextLayout cannot be copied or moved, while PrintTo keeps the
    // cells of a row in a vector.
    std::unique_ptr<QTextLayout> m_pLayout;
    qreal m_dHeight = 0;
};

// The pieces joined together must give exactly the text: the start of a marked range is the summed
// length of the pieces before it. With "pay " unmarked and "tax" marked, the range starts at 4 and
// is 3 long. The height returned is the sum of the wrapped lines, and an empty list of pieces
// simply marks nothing.
CCellLayout LayoutCell(const QString& text, const QFont& font, qreal width, QPaintDevice* device,
                       const std::vector<std::pair<QString, bool>>& pieces) {
    CCellLayout cell;
    cell.m_pLayout = std::make_unique<QTextLayout>(text, font, device);
    QList<QTextLayout::FormatRange> formats;
    int at = 0;
    for (const auto& [piece, marked] : pieces) {
        if (marked) {
            QTextLayout::FormatRange range;
            range.start = at;
            range.length = static_cast<int>(piece.size());
            range.format.setBackground(QColor(0, 0, 0));
            range.format.setForeground(QColor(255, 255, 255));
            formats.append(range);
        }
        // Counted for unmarked pieces too, or the marks after them would slide to the left.
        at += static_cast<int>(piece.size());
    }
    cell.m_pLayout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    cell.m_pLayout->setTextOption(option);
    cell.m_pLayout->beginLayout();
    qreal y = 0;
    for (QTextLine line = cell.m_pLayout->createLine(); line.isValid(); line = cell.m_pLayout->createLine()) {
        // The caller takes half a gap off the column width, which can leave zero or less for a
        // very narrow column; one unit is the least a line gets.
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    cell.m_pLayout->endLayout();
    cell.m_dHeight = y;
    return cell;
}

}  // namespace

// In the files arrangement the title is the newest search, with " and " put between its text part
// and its Document( part. For "tax  Document(a)" the find gives 5, the text part is trimmed to
// "tax", and the title is "tax and Document(a)". An expression that starts with Document( is used
// whole, and without a Library or a search the title is empty.
QString CListPrintJob::HeaderTitle() const {
    CTallowfinApp& app = m_View.App();
    if (app.m_nResultsView == 1) {
        const CLibrary* lib = app.m_pCurLibrary;
        const std::string expression = lib && !lib->m_SearchHistory.empty() ? lib->m_SearchHistory.front() : "";
        const size_t doc = expression.find("Document(");
        std::string fullText = expression.substr(0, doc);
        while (!fullText.empty() && fullText.back() == ' ') fullText.pop_back();
        if (doc == std::string::npos || doc == 0) return QString::fromStdString(doc == 0 ? expression : fullText);
        return QString::fromStdString(fullText + " and " + expression.substr(doc));
    }
    const QString path = m_View.CurrentPath();
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole text; with
    // no row selected the title is empty.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool CListPrintJob::Print() {
    QPrinter printer(QPrinter::HighResolution);
    // The dialog wants a parent it may change, while the job holds the view as const; the cast
    // serves the parent argument alone.
    QPrintDialog dlg(&printer, const_cast<CMyListView*>(&m_View));
    dlg.setObjectName(QStringLiteral("printDialog"));
    if (dlg.exec() != QDialog::Accepted) return false;
    PrintTo(printer);
    return true;
}

// All measures are in the device's own units, so every QFontMetricsF is made for the device and
// not for the screen.
void CListPrintJob::PrintTo(QPagedPaintDevice& device) {
    QPainter painter(&device);
    const QRectF page(0, 0, device.width(), device.height());
    const bool filesArrangement = m_View.App().m_nResultsView == 1;

    const QFont line1 = PrintFont(QStringLiteral("Garamond"), QFont::Serif, 12);
    const QFont line2 = PrintFont(QStringLiteral("Garamond"), QFont::Serif, 10);
    const QFont headings = PrintFont(QStringLiteral("Arial"), QFont::SansSerif, 10, true);
    const QFont rows = PrintFont(QStringLiteral("Arial"), QFont::SansSerif, 10);
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          locale.toString(now.time(), QLocale::ShortFormat);
    const QString title = HeaderTitle();
    const QString viewTitle =
        QStringLiteral("Tallowfin") + (filesArrangement ? QStringLiteral(" Files View") : QStringLiteral(" Hits View"));
    int pageNumber = 0;
    qreal y = 0;

    // The columns: every shown one from Rank on, on every page. The short ones (Rank,
    // File Size, Last Modified) take their widest text and are never wrapped; the
    // Path/Title and the text area share the rest of the width.
    const QHeaderView* header = m_View.header();
    const QFontMetricsF rowMetrics(rows, &device), headingMetrics(headings, &device);
    const qreal gap = rowMetrics.averageCharWidth() * 2;
    // The path column stands for the name in both forms: with titles chosen, its text is taken
    // from the hidden title column instead. Measuring and drawing both go through here, so a width
    // always belongs to the text printed.
    const auto cellText = [&](int row, int c) {
        QString text = m_View.CellText(row, c).left(kMaxCellChars);
        if (c == kColPath && m_View.App().m_strPathTitle != "P") text = m_View.CellText(row, kColTitle);
        return text;
    };
    std::vector<int> band;
    std::vector<qreal> widths;
    qreal fixed = 0;
    int wide = 0;
    for (int c = kColRank; c < std::min<int>(m_View.columnCount(), kColHitPos); ++c) {
        // A hidden column, or one that is turned off, has a section size of 0 and is left out. The
        // title column is skipped because its text is printed in the path column.
        if (c == kColTitle || header->sectionSize(c) <= 0) continue;
        band.push_back(c);
        if (c == kColPath || c == kColTextArea) {
            // A placeholder that keeps widths and band in step by index; the real width is set
            // once the short columns are known.
            widths.push_back(0);
            ++wide;
            continue;
        }
        qreal w = headingMetrics.horizontalAdvance(m_View.headerItem()->text(c));
        for (int row = 0; row < m_View.topLevelItemCount(); ++row)
            w = std::max(w, rowMetrics.horizontalAdvance(cellText(row, c)));
        widths.push_back(w + gap);
        fixed += w + gap;
    }
    // The short columns leave at least a third of the page to the wide ones.
    const qreal shrink = fixed > page.width() * 2 / 3 ? page.width() * 2 / 3 / fixed : 1.0;
    // On a page 9000 wide with short columns needing 7200, the limit is 6000, so shrink is 5/6 and
    // rest is 3000. With the text area shown, the path column then gets 1000 and the text area
    // 2000.
    const qreal rest = page.width() - fixed * shrink;
    const bool textArea = std::find(band.begin(), band.end(), int(kColTextArea)) != band.end();
    for (size_t i = 0; i < band.size(); ++i) {
        if (band[i] == kColPath) widths[i] = textArea ? rest / 3 : rest / std::max(1, wide);
        else if (band[i] == kColTextArea) widths[i] = rest * 2 / 3;
        else widths[i] *= shrink;
    }
    // The painter already stands on the first page, so newPage is called from the second page on.
    // The y left behind is the top of the first row, below the two header lines and the headings.
    const auto startPage = [&] {
        if (pageNumber > 0) device.newPage();
        ++pageNumber;
        painter.setPen(Qt::black);
        painter.setFont(line1);
        const qreal h1 = QFontMetricsF(line1, &device).height();
        painter.drawText(QRectF(0, 0, page.width(), h1), Qt::AlignLeft, stamp);
        painter.drawText(QRectF(0, 0, page.width(), h1), Qt::AlignHCenter, title);
        painter.setFont(line2);
        const qreal h2 = QFontMetricsF(line2, &device).height();
        painter.drawText(QRectF(0, h1, page.width(), h2), Qt::AlignLeft, viewTitle);
        painter.drawText(QRectF(0, h1, page.width(), h2), Qt::AlignHCenter, QStringLiteral("Page %1").arg(pageNumber));
        y = h1 + h2 + h2 / 2;
        painter.setFont(headings);
        const qreal hh = headingMetrics.height();
        qreal x = 0;
        for (size_t i = 0; i < band.size(); ++i) {
            const QRectF cell(x, y, widths[i] - gap / 2, hh);
            painter.drawText(cell, Qt::AlignLeft, headingMetrics.elidedText(m_View.headerItem()->text(band[i]),
                                                                            Qt::ElideRight, cell.width()));
            x += widths[i];
        }
        y += hh * 1.5;
    };

    startPage();
    // A row is laid out completely before anything of it is drawn, because its tallest cell
    // decides whether it still fits on the page or starts the next one.
    for (int row = 0; row < m_View.topLevelItemCount(); ++row) {
        std::vector<CCellLayout> cells;
        qreal height = rowMetrics.height();
        for (size_t i = 0; i < band.size(); ++i) {
            const QString text = cellText(row, band[i]);
            // In the files arrangement the whole text is one unmarked piece; in the hits
            // arrangement the terms are marked in every column, not just in the text area.
            const auto pieces = filesArrangement ? std::vector<std::pair<QString, bool>>{{text, false}}
                                                 : m_View.HighlightPieces(text);
            cells.push_back(LayoutCell(text, rows, widths[i] - gap / 2, &device, pieces));
            height = std::max(height, cells.back().m_dHeight);
        }
        if (y + height > page.height()) startPage();
        qreal x = 0;
        for (size_t i = 0; i < band.size(); ++i) {
            painter.setPen(Qt::black);
            cells[i].m_pLayout->draw(&painter, QPointF(x, y));
            x += widths[i];
        }
        y += height;
    }
}

}  // namespace tallowfin::gui
