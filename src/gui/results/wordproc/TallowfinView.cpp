/*
 * Ties the document object to the editor widget and adds opening, saving and searching on top.
 * Opening and New first ask about unsaved changes, then replace the text, drop the old search
 * terms and announce the new title and document type through InitialUpdate. Searching has two
 * modes that share the find text: term mode looks for the nearest of the current search terms, and
 * otherwise the text given to Find is used. FindNext continues from the selection in whichever
 * mode is on.
 */
#include "gui/results/wordproc/TallowfinView.h"

#include "core/platform/Prompt.h"
#include "gui/results/wordproc/FindCriteriaDlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace tallowfin::gui {

CTallowfinView::CTallowfinView(IPrompt& prompt, QWidget* parent)
    : CHiliteEditView(parent), m_Prompt(prompt), m_Doc(prompt) {
    setObjectName(QStringLiteral("TallowfinView"));
    setAccessibleName(QStringLiteral("Document"));
    setLineWrapMode(QTextEdit::WidgetWidth);
    m_Doc.Clear(false);
    // Keeps the " *" in the title in step with the first edit, an undo back to the saved state,
    // and a save.
    connect(document(), &QTextDocument::modificationChanged, this, [this] { emit TitleChanged(TitleText()); });
}

QString CTallowfinView::TitleText() const {
    const QString path = ShownPath();
    QString title = path.isEmpty() ? QStringLiteral("Tallowfin - Built-In Word Processor")
                                   : QStringLiteral("Tallowfin - ") + path;
    // The part describes the shown document, so it is added only when that path is set, as in
    // "Tallowfin - /a/big.txt - Block 12 of 25 blocks *".
    if (!m_strShownPath.isEmpty() && !m_strShownPart.isEmpty()) title += QStringLiteral(" - ") + m_strShownPart;
    if (document()->isModified()) title += QStringLiteral(" *");
    return title;
}

void CTallowfinView::SetShownDocument(const QString& path, const QString& part) {
    m_strShownPath = path;
    m_strShownPart = path.isEmpty() ? QString() : part;
    emit TitleChanged(TitleText());
}

// Runs after the document has changed, so callers must take the old type from DocType() before
// they read, write or clear. The type signal goes out only when the two differ.
void CTallowfinView::InitialUpdate(int oldDocType) {
    m_strShownPath.clear();
    m_strShownPart.clear();
    emit TitleChanged(TitleText());
    if (oldDocType != m_Doc.DocType()) emit DocTypeChanged(oldDocType, m_Doc.DocType());
}

bool CTallowfinView::SaveModified() {
    if (!document()->isModified()) return true;
    const std::string name = DocPath().isEmpty() ? std::string("Untitled") : QFileInfo(DocPath()).fileName().toStdString();
    switch (m_Prompt.Ask("Save changes to " + name + "?", Buttons::YesNoCancel, Icon::Question)) {
        // Passes on the result of the save, so cancelling the file dialog or a failed write also
        // stops the document from being replaced.
        case IDYES: return Save();
        case IDNO: return true;
        default: return false;
    }
}

bool CTallowfinView::NewDocument() {
    if (!SaveModified()) return false;
    const int oldType = m_Doc.DocType();
    clear();
    setCurrentCharFormat(QTextCharFormat());
    m_Doc.Clear(m_bForcePlainText);
    document()->setModified(false);
    SetSearchTerms({});
    m_bTermMode = false;
    m_strFindText.clear();
    InitialUpdate(oldType);
    return true;
}

bool CTallowfinView::OpenDocument(const QString& path) {
    if (!SaveModified()) return false;
    const int oldType = m_Doc.DocType();
    // A failed read returns before anything else is touched, so the previous document keeps its
    // terms, caret and shown path.
    if (!m_Doc.Read(path, *document(), m_bForcePlainText)) return false;
    SetSearchTerms({});
    m_bTermMode = false;
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    InitialUpdate(oldType);
    return true;
}

bool CTallowfinView::OpenAtHit(const QString& path, qint64 hitPosition, const QStringList& terms) {
    if (!OpenDocument(path)) return false;
    // Has to follow OpenDocument, which clears the terms and ends term mode.
    SetSearchTerms(terms);
    // characterCount includes the final paragraph separator, so the last valid caret position is
    // one less; an empty document has a count of 1 and gives 0.
    const int position = std::clamp(m_Doc.TextPosition(hitPosition), 0, document()->characterCount() - 1);
    QTextCursor at(document());
    at.setPosition(position);
    setTextCursor(at);
    m_strFindText.clear();
    if (!terms.isEmpty()) {
        FindTerms(position);
        // Set even when no term was found after the hit, so that FindNext still searches by term
        // and can ask for the next part.
        m_bTermMode = true;
    }
    m_strOpenedFindText = m_strFindText;
    ensureCursorVisible();
    return true;
}

bool CTallowfinView::SaveDocument(const QString& path) {
    const QString target = path.isEmpty() ? DocPath() : path;
    if (target.isEmpty()) return false;
    const int oldType = m_Doc.DocType();
    if (!m_Doc.Write(target, *document())) return false;
    document()->setModified(false);
    InitialUpdate(oldType);
    return true;
}

bool CTallowfinView::RefusedForPdf(PdfNote note) {
    // An unset callback counts as no PDF shown, so the view also works without the viewing
    // dispatch.
    if (!m_fnPdfShown || !m_fnPdfShown()) return false;
    switch (note) {
    case PdfNote::Save: m_Prompt.Show("To save the document use the Save icon on the PDF window."); break;
    case PdfNote::Print: m_Prompt.Show("To print the document use the Print icon on the PDF window."); break;
    case PdfNote::PrintPreview: m_Prompt.Show("Print Preview function is not available using the PDF window."); break;
    case PdfNote::Edit: m_Prompt.Show("To edit the document use the edit icons on the PDF window."); break;
    }
    return true;
}

bool CTallowfinView::Save() {
    if (RefusedForPdf(PdfNote::Save)) return false;
    return m_Doc.NeedsSaveAs() ? SaveAs() : SaveDocument();
}

bool CTallowfinView::SaveAs() {
    if (RefusedForPdf(PdfNote::Save)) return false;
    QString suggested = DocPath();
    if (NeedsConverter(m_Doc.Format()) && !suggested.isEmpty()) {
        const QFileInfo info(suggested);
        // The original Word or Write file is not offered as the target: "notes.v2.doc" suggests
        // "notes.v2.rtf", as only the last suffix is dropped.
        suggested = info.dir().filePath(info.completeBaseName() + QStringLiteral(".rtf"));
    }
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save As"), suggested,
        QStringLiteral("Rich Text Format (*.rtf);;Text Documents (*.txt);;All Documents (*)"));
    return !path.isEmpty() && SaveDocument(path);
}

QTextCursor CTallowfinView::FindOne(const QString& text, int from, bool matchCase, bool wholeWords,
                                    bool wildcards) const {
    QTextDocument::FindFlags flags;
    if (matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords) flags |= QTextDocument::FindWholeWords;
    if (wildcards && text.contains(QLatin1Char('?'))) {
        QString pattern = QRegularExpression::escape(text);
        // escape has turned each "?" into "\?", which becomes "." here, while other special
        // characters stay literal: "a.b?" ends as "a\.b.".
        pattern.replace(QStringLiteral("\\?"), QStringLiteral("."));
        QRegularExpression re(pattern);
        if (!matchCase) re.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        // With a regular expression the case rule comes from its pattern options, so the flag is
        // taken out.
        return document()->find(re, from, flags & ~QTextDocument::FindCaseSensitively);
    }
    return document()->find(text, from, flags);
}

bool CTallowfinView::FindTerms(int position) {
    QTextCursor best;
    QString bestTerm;
    // Every term from the position; the earliest occurrence wins, on equal places the
    // earlier term.
    for (const QString& term : SearchTerms()) {
        const QString t = MarkingTerm(term);
        if (t.isEmpty()) continue;
        const QTextCursor found = FindOne(t, position, TermMatchesCase(t), false, true);
        if (found.isNull()) continue;
        // The strict comparison keeps the earlier term on a tie. With hits at 40 and 25 the one at
        // 25 is selected; if no term is found, the selection and the find text stay as they were.
        if (best.isNull() || found.selectionStart() < best.selectionStart()) {
            best = found;
            bestTerm = t;
        }
    }
    if (best.isNull()) return false;
    m_strFindText = bestTerm;
    setTextCursor(best);
    ensureCursorVisible();
    return true;
}

int CTallowfinView::OnFind(const std::vector<std::string>* searchHistory) {
    CFindCriteriaDlg dlg(m_strFindText, searchHistory, m_bMatchCase, m_bWholeWords, this);
    if (dlg.exec() != QDialog::Accepted) return -1;
    return Find(dlg.FindText(), dlg.MatchCase(), dlg.WholeWords());
}

int CTallowfinView::Find(const QString& text, bool matchCase, bool wholeWords) {
    // Stored before the checks, so the dialog offers the same choices again even after a refused
    // or unsuccessful search.
    m_bMatchCase = matchCase;
    m_bWholeWords = wholeWords;
    if (text.isEmpty()) {
        m_Prompt.Show("No find criteria specified!");
        return 0;
    }
    // Comes after the empty check, so an empty text leaves term mode as it was.
    m_bTermMode = false;
    if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))) {
        m_Prompt.Show(std::string("The Tallowfin built-in Word Processor does not ") +
                      "support wildcards in Find criteria.");
        return 1;
    }
    // Kept before the search, so a text that is not found is still offered in the next dialog.
    // Text refused for its wildcards never gets here.
    m_strFindText = text;
    const QTextCursor found = FindOne(text, 0, matchCase, wholeWords);
    if (found.isNull()) {
        moveCursor(QTextCursor::Start);
        m_Prompt.Show("Selected text not found in document!");
        return 1;
    }
    setTextCursor(found);
    ensureCursorVisible();
    return 1;
}

void CTallowfinView::FindNext() {
    if (!m_bTermMode && m_strFindText.isEmpty()) return;
    const QTextCursor current = textCursor();
    // From one character after the previous find's start (the caret after Top).
    const int from = current.hasSelection() ? current.selectionStart() + 1 : current.position();
    bool found = false;
    if (m_bTermMode) {
        found = FindTerms(from);
    } else {
        const QTextCursor next = FindOne(m_strFindText, from, m_bMatchCase, m_bWholeWords);
        found = !next.isNull();
        if (found) {
            setTextCursor(next);
            ensureCursorVisible();
        }
    }
    // Only term mode moves on to another part. When the callback returns true it has already
    // selected the occurrence, so no message follows.
    if (!found && m_bTermMode && m_fnNextPart && m_fnNextPart()) return;
    if (!found) m_Prompt.Show("End of document reached.\n No other occurrences found.");
}

void CTallowfinView::GoTop() {
    // Moving the caret also drops the selection, which makes the next FindNext start from position
    // 0.
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void CTallowfinView::GoBottom() {
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

void CTallowfinView::TypeBackspace() {
    // Sent as real key events, so the button takes the same path through keyPressEvent as the
    // keyboard. sendEvent returns only after delivery, so the events can live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(this, &press);
    QApplication::sendEvent(this, &release);
}

void CTallowfinView::keyPressEvent(QKeyEvent* event) {
    // Masking out the other modifiers, such as the keypad flag, lets keypad keys match too.
    // Ctrl+Shift+Home does not equal Ctrl alone, so it still reaches the editor and extends the
    // selection.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    auto connected = [this](auto signal) { return isSignalConnected(QMetaMethod::fromSignal(signal)); };
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_Home) {
        // The request goes to the frame when something is connected; otherwise the view moves
        // itself. Exactly one of the two happens.
        if (connected(&CTallowfinView::TopRequested)) emit TopRequested();
        else GoTop();
        return;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_End) {
        if (connected(&CTallowfinView::BottomRequested)) emit BottomRequested();
        else GoBottom();
        return;
    }
    if (mods == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
        const QPoint at = cursorRect().center();
        // A menu opened by keyboard belongs at the text caret. cursorRect is in viewport
        // coordinates, so the global point is mapped from the viewport.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        contextMenuEvent(&menu);
        return;
    }
    // The editor handles the key first, so the caret has already moved when the block signals go
    // out.
    CHiliteEditView::keyPressEvent(event);
    if (mods != Qt::NoModifier && event->key() == Qt::Key_PageUp) emit BlockPrevRequested();
    if (mods != Qt::NoModifier && event->key() == Qt::Key_PageDown) emit BlockNextRequested();
}

}  // namespace tallowfin::gui
