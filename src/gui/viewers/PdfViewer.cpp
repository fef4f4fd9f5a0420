// The PDF viewer. Occurrences are found in each page's text with the term's own rules
// (a regular expression for case, whole words and wildcards) rather than through
// QPdfSearchModel, which ignores case and word limits and fills itself page by page in
// the background: the first occurrence must be known when the document opens.
#include "gui/viewers/PdfViewer.h"

#include <QEvent>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSelection>
#include <QPdfView>
#include <QWidget>

namespace tallowfin::gui {
namespace {

// Keeps the PDF view over the whole host window.
class CCoverFilter : public QObject {
public:
    CCoverFilter(QWidget* host, QWidget* cover) : QObject(cover), m_pCover(cover) { host->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) m_pCover->setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

private:
    QWidget* m_pCover;
};

}  // namespace

QRegularExpression PdfTermPattern(const QString& term, const CFindFlags& flags) {
    QString body;
    for (const QChar c : term) {
        if (c == QLatin1Char('*') && flags.m_bWildcards) body += QStringLiteral("\\w*");
        else if (c == QLatin1Char('?') && flags.m_bWildcards) body += QStringLiteral("\\w");
        else body += QRegularExpression::escape(QString(c));
    }
    if (flags.m_bWholeWords) body = QStringLiteral("(?<!\\w)") + body + QStringLiteral("(?!\\w)");
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!flags.m_bMatchCase) options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(body, options);
}

CPdfViewer::CPdfViewer(QWidget* host) : m_pHost(host) {}

CPdfViewer::~CPdfViewer() { Close(); }

OpenResult CPdfViewer::OpenAndFind(const QString& path, const QString& term, const CFindFlags& flags) {
    Close();
    if (!m_pHost) return OpenResult::NotStarted;
    m_pDocument = new QPdfDocument(nullptr);
    if (m_pDocument->load(path) != QPdfDocument::Error::None) {
        Close();
        return OpenResult::NotOpened;
    }
    m_pView = new CPdfPageView(m_pHost);
    m_pView->setObjectName(QStringLiteral("pdfView"));
    m_pView->setAccessibleName(QStringLiteral("PDF document"));
    m_pView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_pView->setDocument(m_pDocument);
    m_pView->setGeometry(m_pHost->rect());
    new CCoverFilter(m_pHost, m_pView);
    m_pView->show();
    m_pView->raise();
    m_pView->setFocus();
    if (term.isEmpty() || !FindFrom(0, 0, term, flags)) {
        GoToPage(0);
        return OpenResult::NotFound;
    }
    return OpenResult::Found;
}

bool CPdfViewer::FindNext(const QString& term, const CFindFlags& flags) {
    if (!m_pDocument || term.isEmpty()) return false;
    // From the character after the current occurrence, or from the page shown.
    if (m_nMatchPage >= 0) return FindFrom(m_nMatchPage, m_nMatchIndex + 1, term, flags);
    return FindFrom(std::max(0, CurrentPage()), 0, term, flags);
}

bool CPdfViewer::FindFrom(int page, int index, const QString& term, const CFindFlags& flags) {
    const QRegularExpression pattern = PdfTermPattern(term, flags);
    if (!pattern.isValid()) return false;
    for (int p = page; p < m_pDocument->pageCount(); ++p, index = 0) {
        const QString text = m_pDocument->getAllText(p).text();
        const QRegularExpressionMatch match = pattern.match(text, index);
        if (!match.hasMatch() || match.capturedLength() == 0) continue;
        m_nMatchPage = p;
        m_nMatchIndex = static_cast<int>(match.capturedStart());
        m_nMatchLength = static_cast<int>(match.capturedLength());
        const QPdfSelection where = m_pDocument->getSelectionAtIndex(p, m_nMatchIndex, m_nMatchLength);
        m_pView->SetMark(p, where.bounds());
        return true;
    }
    return false;
}

void CPdfViewer::GoToPage(int page) {
    if (!m_pView || !m_pDocument || m_pDocument->pageCount() == 0) return;
    m_pView->ClearMark();
    m_pView->pageNavigator()->jump(page, QPointF(0, 0), 0);
}

void CPdfViewer::Top() {
    GoToPage(0);
    m_nMatchPage = m_nMatchIndex = -1;  // Next then searches from the first page
}

void CPdfViewer::Bottom() {
    if (!m_pDocument) return;
    GoToPage(m_pDocument->pageCount() - 1);
    m_nMatchPage = m_nMatchIndex = -1;
}

void CPdfViewer::Close() {
    delete m_pView;
    if (m_pDocument) m_pDocument->close();
    delete m_pDocument;
    m_pDocument = nullptr;
    m_nMatchPage = m_nMatchIndex = -1;
    m_nMatchLength = 0;
}

int CPdfViewer::CurrentPage() const { return m_pView ? m_pView->pageNavigator()->currentPage() : -1; }

int CPdfViewer::PageCount() const { return m_pDocument ? m_pDocument->pageCount() : 0; }

}  // namespace tallowfin::gui
