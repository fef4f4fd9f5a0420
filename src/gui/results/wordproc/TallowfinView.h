// The Doc view: the built-in rich-text word processor. It opens and saves documents
// (CTallowfinDoc), shows a retrieved document at its hit with the search terms marked,
// walks the terms or a Find text with Find, Next, Top and Bottom, and asks to save a
// modified document before it is replaced.
#pragma once

#include "gui/results/wordproc/HiliteEditView.h"
#include "gui/results/wordproc/TallowfinDoc.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace tallowfin {
class IPrompt;
}

namespace tallowfin::gui {

class CTallowfinView : public CHiliteEditView {
    Q_OBJECT
public:
    CTallowfinView(IPrompt& prompt, QWidget* parent = nullptr);

    // A new, empty document; the path is cleared. False when the user kept a modified
    // document (Cancel on the save question).
    bool NewDocument();
    // Opens a file in the view (after the save question for a modified document);
    // false after a message when it cannot be read, or when the user cancelled.
    bool OpenDocument(const QString& path);
    // Opens a retrieved document at its hit. hitPosition is the byte position of the
    // hit in the file shown (for a large-file segment, relative to the segment; 0 or
    // less: the start). terms are the current search's terms as the user typed them:
    // each is found with one leading and one trailing "*" removed, matching case when
    // it has an upper-case letter. The first term occurrence after the hit is selected,
    // Next walks the terms, and every term is marked in the visible lines.
    bool OpenAtHit(const QString& path, qint64 hitPosition, const QStringList& terms);
    // Saves to the document's path, or to path when given; false after a message.
    bool SaveDocument(const QString& path = QString());
    // The Save and Save As commands (a file dialog where a name is needed).
    bool Save();
    bool SaveAs();
    // A modified document: asks whether to save it. False when the user cancelled or
    // the save failed, true when the document may be replaced.
    bool SaveModified();
    const QString& DocPath() const { return m_Doc.Path(); }
    const CTallowfinDoc& Doc() const { return m_Doc; }
    // "Tallowfin - " + the shown path, or "Tallowfin - Built-In Word Processor" without
    // one; " - " + the shown part follows when one is set, " *" while the document is
    // modified.
    QString TitleText() const;
    // The document the user sees, when it is not the file this view read: a large
    // file's path and its part ("Block 12 of 25 blocks") while a segment of it is shown,
    // or a PDF shown over this view. Every open and New forget it; an empty path returns
    // to the file read.
    void SetShownDocument(const QString& path, const QString& part = QString());
    // The path the title and the status bar name: the shown document, else DocPath().
    QString ShownPath() const { return m_strShownPath.isEmpty() ? DocPath() : m_strShownPath; }
    const QString& ShownPart() const { return m_strShownPart; }

    // The Find command: the Find dialog (with the search history's terms), then Find
    // with its text and choices. -1 when the dialog was cancelled.
    int OnFind(const std::vector<std::string>* searchHistory);
    // Finds the text from the start of the document; term mode ends. 0 when the text is
    // empty (nothing to find: Next, Top and Bottom have nothing to do), else 1, also
    // after the wildcard and not-found messages.
    int Find(const QString& text, bool matchCase, bool wholeWords);
    void FindNext();
    void GoTop();
    void GoBottom();
    // The find text: the term found at opening, the earliest term of the last Next in
    // term mode, or the Find dialog's text.
    const QString& FindText() const { return m_strFindText; }
    bool TermMode() const { return m_bTermMode; }
    // The find text with which the document was opened at its hit.
    const QString& OpenedFindText() const { return m_strOpenedFindText; }
    // The button-only commands: Period, Space, Backspace, New Line, Tab.
    void TypePeriod() { insertPlainText(QStringLiteral(".")); }
    void TypeSpace() { insertPlainText(QStringLiteral(" ")); }
    void TypeBackspace();
    void TypeNewLine() { textCursor().insertBlock(); }
    void TypeTab() { insertPlainText(QStringLiteral("\t")); }

    // While a PDF is shown over this view, the word processor's own commands give a note
    // instead of acting on the document beneath it. Set by the viewing dispatch.
    std::function<bool()> m_fnPdfShown;
    enum class PdfNote { Save, Print, PrintPreview, Edit };
    // True, after the command's note, while a PDF is shown: the command must not act.
    bool RefusedForPdf(PdfNote note);

    // Documents created or opened at start-up are plain text ("-t").
    bool m_bForcePlainText = false;
    // The next document opened here comes from the result views.
    bool m_bOpenedFromResults = false;
    QString m_strHitPosition;
    // Next in term mode found no further occurrence in the text shown: the viewing
    // dispatch may show the next part of a large file that holds a hit (true when it
    // did, with the occurrence selected); otherwise the end-of-document message follows.
    std::function<bool()> m_fnNextPart;

signals:
    void TitleChanged(const QString& title);
    // The document type changed (the frame saves the old type's bar layout and
    // restores the new one's).
    void DocTypeChanged(int oldType, int newType);
    // Ctrl+Home and Ctrl+End: the frame's Top and Bottom; Ctrl or Shift with Page Up
    // or Page Down: the previous or next block of a large file.
    void TopRequested();
    void BottomRequested();
    void BlockPrevRequested();
    void BlockNextRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitialUpdate(int oldDocType);
    // Finds every term from position and selects the earliest; false when none is found.
    bool FindTerms(int position);
    // The first occurrence at or after from; with wildcards a "?" matches any character.
    QTextCursor FindOne(const QString& text, int from, bool matchCase, bool wholeWords, bool wildcards = false) const;

    IPrompt& m_Prompt;
    CTallowfinDoc m_Doc;
    QString m_strFindText;
    QString m_strOpenedFindText;  // the find text with which the document was opened
    QString m_strShownPath, m_strShownPart;
    bool m_bMatchCase = false, m_bWholeWords = false;
    bool m_bTermMode = false;
};

}  // namespace tallowfin::gui
