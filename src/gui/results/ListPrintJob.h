// Printing the Files view as it stands (files or hits arrangement) under two header
// lines and the column headings; in the hits arrangement the search terms are printed
// white on black. Every page holds every shown column: Rank, File Size and Last
// Modified as wide as their widest text (heading or cell) in the print font plus two
// average characters, never wrapped (shrunk together when they would take more than
// two thirds of the page); the Path or Document Title column takes the rest, a third
// of it when the text area is shown, which takes the other two thirds. The wide cells
// wrap at word boundaries, else anywhere; a heading too long for its column is cut
// with "...".
#pragma once

#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace tallowfin::gui {

class CMyListView;

class CListPrintJob {
public:
    explicit CListPrintJob(const CMyListView& view) : m_View(view) {}
    // The print dialog, then the pages. False when the user cancelled.
    bool Print();
    // The pages on a printer or PDF writer already set up.
    void PrintTo(QPagedPaintDevice& device);

    // The centred text of the first header line.
    QString HeaderTitle() const;

private:
    const CMyListView& m_View;
};

}  // namespace tallowfin::gui
