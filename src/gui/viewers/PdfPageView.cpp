// The PDF view with the occurrence marked. The page places follow Qt PDF's own layout
// of its view: pages one below the other, each the width of the viewport less the
// document margins in the fit-to-width zoom (point size x screen resolution x zoom
// otherwise), centred, with the page spacing between them.
#include "gui/viewers/PdfPageView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace tallowfin::gui {
namespace {

// The occurrence's line stands this far below the top of the window.
constexpr int kMarkTopGap = 36;

qreal ScreenResolution() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 72.0 : 96.0 / 72.0;
}

}  // namespace

CPdfPageView::CPdfPageView(QWidget* parent) : QPdfView(parent) {}

qreal CPdfPageView::Scale(int page) const {
    const QPdfDocument* doc = document();
    if (!doc || page < 0 || page >= doc->pageCount()) return 0;
    const qreal resolution = ScreenResolution();
    if (zoomMode() == ZoomMode::FitToWidth) {
        const QSize size = QSizeF(doc->pagePointSize(page) * resolution).toSize();
        if (size.width() <= 0) return 0;
        const QMargins m = documentMargins();
        return resolution * qreal(viewport()->width() - m.left() - m.right()) / qreal(size.width());
    }
    return resolution * zoomFactor();
}

QRect CPdfPageView::PageRect(int page) const {
    const QPdfDocument* doc = document();
    if (!doc || page < 0 || page >= doc->pageCount() || pageMode() != PageMode::MultiPage) return QRect();
    auto sizeOf = [&](int p) { return QSizeF(doc->pagePointSize(p) * Scale(p)).toSize(); };
    const QMargins m = documentMargins();
    int widest = 0;
    for (int p = 0; p < doc->pageCount(); ++p) widest = std::max(widest, sizeOf(p).width());
    const int total = widest + m.left() + m.right();
    int y = m.top();
    for (int p = 0; p < page; ++p) y += sizeOf(p).height() + pageSpacing();
    const QSize size = sizeOf(page);
    const int x = (std::max(total, viewport()->width()) - size.width()) / 2;
    return QRect(QPoint(x, y), size).translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

QRectF CPdfPageView::MarkRect() const {
    if (m_nMarkPage < 0) return QRectF();
    const QRect page = PageRect(m_nMarkPage);
    const qreal scale = Scale(m_nMarkPage);
    QRectF box;
    for (const QPolygonF& p : m_Outline) box |= p.boundingRect();
    return QRectF(page.topLeft() + box.topLeft() * scale, box.size() * scale);
}

void CPdfPageView::SetMark(int page, const QList<QPolygonF>& outline) {
    m_nMarkPage = page;
    m_Outline = outline;
    m_bScrollPending = true;
    ScrollToMark();
    viewport()->update();
}

void CPdfPageView::ClearMark() {
    m_nMarkPage = -1;
    m_Outline.clear();
    m_bScrollPending = false;
    viewport()->update();
}

void CPdfPageView::ScrollToMark() {
    if (!m_bScrollPending || m_nMarkPage < 0) return;
    // The page's own jump first: the view then knows the page as its current one.
    if (pageNavigator()->currentPage() != m_nMarkPage || !isVisible()) pageNavigator()->jump(m_nMarkPage, QPointF(), 0);
    // A hidden view has laid out no pages yet: it scrolls when shown.
    if (!isVisible()) return;
    QScrollBar* bar = verticalScrollBar();
    const int wanted = bar->value() + static_cast<int>(MarkRect().top()) - kMarkTopGap;
    bar->setValue(std::clamp(wanted, bar->minimum(), bar->maximum()));
    // Until the view has laid its pages out the wanted place may lie beyond the range.
    if (bar->maximum() >= wanted) m_bScrollPending = false;
}

void CPdfPageView::showEvent(QShowEvent* event) {
    QPdfView::showEvent(event);
    if (m_bScrollPending) QTimer::singleShot(0, this, &CPdfPageView::ScrollToMark);
}

void CPdfPageView::resizeEvent(QResizeEvent* event) {
    QPdfView::resizeEvent(event);
    if (m_bScrollPending) QTimer::singleShot(0, this, &CPdfPageView::ScrollToMark);
}

void CPdfPageView::paintEvent(QPaintEvent* event) {
    QPdfView::paintEvent(event);
    if (m_nMarkPage < 0 || m_Outline.isEmpty()) return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied in, so the paper turns the highlight colour and the letters stay dark.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const QRect page = PageRect(m_nMarkPage);
    const qreal scale = Scale(m_nMarkPage);
    for (const QPolygonF& p : m_Outline) {
        QRectF r(page.topLeft() + p.boundingRect().topLeft() * scale, p.boundingRect().size() * scale);
        painter.fillRect(r.adjusted(-2, -1, 2, 1), QColor(255, 214, 0));
    }
}

}  // namespace tallowfin::gui
