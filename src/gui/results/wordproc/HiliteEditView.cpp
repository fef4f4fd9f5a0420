/*
 * Paints yellow marks over the occurrences of the search terms in a rich text editor, without
 * touching the document or its formats. The terms are stripped of their outer asterisks once, when
 * they are set; the boxes are worked out anew from the current layout, scroll position and caret
 * at every paint. Each laid-out line in view is searched on its own, and the matches become
 * rectangles in viewport coordinates that are laid over the text already drawn. Caret moves and
 * mouse drags only request a repaint, since the selection decides which boxes are left out.
 */
#include "gui/results/wordproc/HiliteEditView.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tallowfin::gui {

// At most one asterisk goes from each end, so "*fin*" gives "fin". A lone "*" gives an empty term,
// which FindTermMarks skips.
QString MarkingTerm(const QString& term) {
    QString t = term;
    if (t.startsWith(QLatin1Char('*'))) t.remove(0, 1);
    if (t.endsWith(QLatin1Char('*'))) t.chop(1);
    return t;
}

// One upper-case letter anywhere makes the term case-sensitive; an empty term or one without
// capitals matches in any case.
bool TermMatchesCase(const QString& term) {
    return std::any_of(term.begin(), term.end(), [](QChar c) { return c.isUpper(); });
}

// Marks come out grouped by term, then by position, and marks of different terms may overlap.
std::vector<CTermMark> FindTermMarks(const QString& line, const QStringList& markingTerms) {
    std::vector<CTermMark> marks;
    const QString upperLine = line.toUpper();
    for (int k = 0; k < markingTerms.size(); ++k) {
        const QString& term = markingTerms[k];
        if (term.isEmpty()) continue;
        const QString upperTerm = term.toUpper();
        const bool matchCase = TermMatchesCase(term);
        // The search goes on after each occurrence, up to the last place the term fits.
        for (qsizetype from = 0; from + term.size() <= upperLine.size();) {
            const qsizetype at = upperLine.indexOf(upperTerm, from);
            if (at < 0) break;
            // Moving on before the case test keeps a rejected hit from being found again forever.
            // With "Cat" in "cat Cat", the hit at 0 is refused, the search resumes at 3 and the
            // hit at 4 is marked.
            from = at + term.size();
            if (matchCase && QStringView(line).mid(at, term.size()) != term) continue;
            marks.push_back({static_cast<int>(at), static_cast<int>(term.size()), k});
        }
    }
    return marks;
}

CHiliteEditView::CHiliteEditView(QWidget* parent) : QTextEdit(parent) {
    // A caret moving to another line moves the inverted box: repaint the marks.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (m_MarkingTerms.isEmpty()) return;
        const QTextCursor c = textCursor();
        const QTextBlock block = c.block();
        const QTextLine line = block.layout() ? block.layout()->lineForTextPosition(c.positionInBlock()) : QTextLine();
        const int caretLine = block.blockNumber() * 4096 + (line.isValid() ? line.lineNumber() : 0);
        if (caretLine != m_nCaretLine || c.hasSelection()) viewport()->update();
        m_nCaretLine = caretLine;
    });
}

void CHiliteEditView::SetSearchTerms(const QStringList& terms) {
    m_SearchTerms = terms;
    m_MarkingTerms.clear();
    // Empty results are kept too, so an index into the marking terms also fits the search terms.
    for (const QString& t : terms) m_MarkingTerms << MarkingTerm(t);
    viewport()->update();
}

std::vector<CHiliteEditView::CMarkBox> CHiliteEditView::VisibleMarkBoxes() const {
    std::vector<CMarkBox> boxes;
    if (m_MarkingTerms.isEmpty()) return boxes;
    const QRect area = viewport()->rect();
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const QTextCursor caret = textCursor();
    const QString selected = caret.selectedText();

    // Starting at the block under the top left corner avoids walking the text scrolled out above.
    for (QTextBlock block = cursorForPosition(QPoint(0, 0)).block(); block.isValid(); block = block.next()) {
        if (!block.isVisible() || !block.layout()) continue;
        // Document coordinates less the scroll offset give viewport coordinates, which the painter
        // uses.
        const QPointF origin = layout->blockBoundingRect(block).topLeft() - QPointF(scroll);
        if (origin.y() > area.bottom()) break;
        const QTextLayout* lines = block.layout();
        const QString text = block.text();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const QRect lineRect = line.rect().translated(origin).toAlignedRect();
            if (lineRect.bottom() < area.top()) continue;
            // Visible lines end where a line no longer fits in the view.
            if (lineRect.bottom() > area.bottom()) return boxes;
            const bool caretLine =
                caret.block() == block && line.lineNumber() == lines->lineForTextPosition(caret.positionInBlock()).lineNumber();
            const QString lineText = text.mid(line.textStart(), line.textLength());
            for (const CTermMark& m : FindTermMarks(lineText, m_MarkingTerms)) {
                // Marks count from the start of the line, while cursorToX takes positions in the
                // block: a mark at 5 in a line starting at 80 is at 85.
                const int pos = line.textStart() + m.m_nStart;
                const int x = static_cast<int>(std::lround(origin.x() + line.cursorToX(pos)));
                const int end = static_cast<int>(std::lround(origin.x() + line.cursorToX(pos + m.m_nLength)));
                CMarkBox box;
                box.m_rcBox = QRect(x, lineRect.top(), std::max(1, end - x), lineRect.height());
                // An empty selection never matches here, because marks come only from non-empty
                // terms.
                box.m_bInverted = caretLine && selected.compare(m_MarkingTerms[m.m_nTerm], Qt::CaseInsensitive) == 0;
                boxes.push_back(box);
            }
        }
    }
    return boxes;
}

// Multiplying by yellow turns white paper yellow and leaves black letters black, so the boxes can
// go over finished text. Overlapping boxes do not darken each other. Inverted boxes are left
// unpainted, so the selection keeps its own look.
void CHiliteEditView::DrawMarks(QPainter& painter) const {
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const CMarkBox& box : VisibleMarkBoxes())
        if (!box.m_bInverted) painter.fillRect(box.m_rcBox, QColor(255, 255, 0));
}

void CHiliteEditView::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    if (m_MarkingTerms.isEmpty()) return;
    // Every paint draws the text plainly first, so the boxes are drawn once over it.
    QPainter painter(viewport());
    DrawMarks(painter);
}

void CHiliteEditView::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    if ((event->buttons() & Qt::LeftButton) && !m_MarkingTerms.isEmpty()) viewport()->update();
}

}  // namespace tallowfin::gui
