// The rich-text view that marks the current search's terms in its visible lines: each
// occurrence gets a box exactly over its characters (from the x of its first character
// to the x after its last, the height of its line), yellow (255, 255, 0) multiplied
// into the paper, so white paper turns yellow and the letters keep their colour. The
// selected occurrence on the caret line (the "inverted" box) is left to the selection's
// own colours, so the hit the caret is on reads as the selection, not as a mark.
#pragma once

#include <QStringList>
#include <QTextEdit>
#include <vector>

namespace tallowfin::gui {

// One occurrence of a marking term in a line: its start and length in characters.
struct CTermMark {
    int m_nStart = 0;
    int m_nLength = 0;
    int m_nTerm = 0;
};

// A term as the marks use it: one leading and one trailing "*" removed.
QString MarkingTerm(const QString& term);
// A term with an upper-case letter matches case; any other term ignores case.
bool TermMatchesCase(const QString& term);
// Every occurrence of the marking terms in a line, term by term: substrings compared
// in upper case (no word boundaries, no wildcards); an occurrence that fails its
// term's case rule is skipped and the search goes on after it.
std::vector<CTermMark> FindTermMarks(const QString& line, const QStringList& markingTerms);

class CHiliteEditView : public QTextEdit {
    Q_OBJECT
public:
    explicit CHiliteEditView(QWidget* parent = nullptr);

    // The current search's terms as the user typed them; empty: no current search, and
    // nothing is marked.
    void SetSearchTerms(const QStringList& terms);
    const QStringList& SearchTerms() const { return m_SearchTerms; }
    // The boxes of the visible lines, in viewport coordinates, as the drawing pass
    // places them; the inverted flag is set for a selected term on the caret line (that
    // box is not painted: the selection shows it).
    struct CMarkBox {
        QRect m_rcBox;
        bool m_bInverted = false;
    };
    std::vector<CMarkBox> VisibleMarkBoxes() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void DrawMarks(QPainter& painter) const;

    QStringList m_SearchTerms;
    QStringList m_MarkingTerms;
    int m_nCaretLine = -1;  // the caret line of the last drawing pass (block, line)
};

}  // namespace tallowfin::gui
