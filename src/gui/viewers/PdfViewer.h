// PDF documents shown inside the document view's window with Qt PDF, opened at the
// first occurrence of a term, marked and scrolled into sight, with Next, Top and Bottom.
#pragma once

#include <QPointer>
#include <QRegularExpression>

#include "gui/viewers/PdfPageView.h"
#include "gui/viewers/Viewer.h"

class QPdfDocument;

class QWidget;

namespace tallowfin::gui {

// A term as the PDF viewer looks for it: "*" stands for any run of word characters and
// "?" for one; whole words and match case as the flags say.
QRegularExpression PdfTermPattern(const QString& term, const CFindFlags& flags);

class CPdfViewer : public IViewer {
public:
    // host: the window the PDF is shown in; the PDF view covers it while a document is open.
    explicit CPdfViewer(QWidget* host);
    ~CPdfViewer() override;

    OpenResult OpenAndFind(const QString& path, const QString& term, const CFindFlags& flags) override;
    bool FindNext(const QString& term, const CFindFlags& flags) override;
    void Top() override;
    void Bottom() override;
    void Close() override;

    // The page shown (0-based) and the page count; -1 and 0 without a document.
    int CurrentPage() const;
    int PageCount() const;
    // Where the current occurrence lies: its page and character index; -1 without one.
    int MatchPage() const { return m_nMatchPage; }
    int MatchIndex() const { return m_nMatchIndex; }
    CPdfPageView* View() const { return m_pView; }

private:
    // Finds the first occurrence at or after (page, index); true when there is one.
    bool FindFrom(int page, int index, const QString& term, const CFindFlags& flags);
    void GoToPage(int page);

    QPointer<QWidget> m_pHost;
    QPdfDocument* m_pDocument = nullptr;
    QPointer<CPdfPageView> m_pView;
    int m_nMatchPage = -1, m_nMatchIndex = -1, m_nMatchLength = 0;
};

}  // namespace tallowfin::gui
