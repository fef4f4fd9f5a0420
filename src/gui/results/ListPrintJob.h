// Printing the Files view as it stands (files or hits arrangement): the columns are
// printed in bands that fit the page, under two header lines and the column headings;
// in the hits arrangement the search terms are printed white on black.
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
