// The PDF view of the PDF viewer: Qt PDF's page view with the current occurrence of
// the searched term marked on its page and scrolled into sight.
#pragma once

#include <QList>
#include <QPdfView>
#include <QPolygonF>
#include <QRectF>

namespace tallowfin::gui {

class CPdfPageView : public QPdfView {
    Q_OBJECT
public:
    explicit CPdfPageView(QWidget* parent = nullptr);

    // Marks an occurrence: its page and its outline in page points (as the document's
    // selection gives it), and scrolls so that its line stands a little below the top.
    void SetMark(int page, const QList<QPolygonF>& outline);
    void ClearMark();
    int MarkPage() const { return m_nMarkPage; }
    // Where a page and the mark lie in the viewport, in pixels; empty without them.
    QRect PageRect(int page) const;
    QRectF MarkRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Pixels per page point at the current zoom, for a page.
    qreal Scale(int page) const;
    void ScrollToMark();

    int m_nMarkPage = -1;
    QList<QPolygonF> m_Outline;
    bool m_bScrollPending = false;
};

}  // namespace tallowfin::gui
