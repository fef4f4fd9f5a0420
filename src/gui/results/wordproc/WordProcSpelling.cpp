/*
 * Checks spelling and looks up synonyms in the word processor's text. SpellCheckCommand chooses
 * between correcting one word of the selection and walking through the document; both paths take
 * their errors from the spelling service, ask for a replacement in CSpellingDlg and edit through a
 * QTextCursor. In the walk, the view's own cursor marks how far the check has come.
 */
#include "gui/results/wordproc/WordProcSpelling.h"

#include "core/platform/Prompt.h"
#include "core/results/SpellingService.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/search/Spelling.h"
#include "gui/search/SpellingDlg.h"
#include "gui/search/SynonymsDlg.h"

#include <QApplication>
#include <QTextDocument>
#include <map>

namespace tallowfin::gui {
namespace {

constexpr QTextDocument::FindFlags kWordFlags = QTextDocument::FindWholeWords;

void CheckSelection(CTallowfinView& view, const CSpellingService& service, IPrompt& prompt) {
    QTextCursor selection = view.textCursor();
    const QString text = selection.selectedText();
    const std::vector<SSpellingError> errors = service.SpellingErrors(text.toStdString());
    if (errors.empty()) {
        prompt.Show("Selection is spelled correctly.");
        return;
    }
    const QString word = QString::fromStdString(errors.front().m_strWord);
    CSpellingDlg dlg(service, text, word, 1, false, &view);
    if (dlg.exec() != QDialog::Accepted || dlg.Replacement().isEmpty()) return;
    // The misspelled word is replaced where it stands; the rest of the selection stays.
    const int at = static_cast<int>(QString::fromStdString(text.toStdString().substr(0, errors.front().m_nOffset)).size());
    QTextCursor wordCursor(view.document());
    // The error offset counts UTF-8 bytes but cursor positions count UTF-16 units, so the text
    // before the word is converted back and measured: in "é teh" byte offset 3 becomes position 2.
    wordCursor.setPosition(selection.selectionStart() + at);
    wordCursor.setPosition(selection.selectionStart() + at + static_cast<int>(word.size()), QTextCursor::KeepAnchor);
    wordCursor.insertText(dlg.Replacement());
}

void CheckDocument(CTallowfinView& view, const CSpellingService& service, IPrompt& prompt) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<SSpellingError> errors = service.SpellingErrors(view.toPlainText().toStdString());
    QApplication::restoreOverrideCursor();
    std::map<std::string, int> counts;
    for (const SSpellingError& e : errors) ++counts[e.m_strWord];
    std::vector<bool> done(errors.size(), false);
    view.moveCursor(QTextCursor::Start);
    for (size_t i = 0; i < errors.size(); ++i) {
        if (done[i]) continue;
        done[i] = true;
        const QString word = QString::fromStdString(errors[i].m_strWord);
        // The search goes on from the view's cursor, which moves forward with each word found or
        // replaced. A word not found from there is skipped.
        const QTextCursor next = view.document()->find(word, view.textCursor(), kWordFlags);
        if (next.isNull()) continue;
        view.setTextCursor(next);
        view.ensureCursorVisible();
        CSpellingDlg dlg(service, word, word, counts[errors[i].m_strWord], true, &view);
        dlg.exec();
        // Cancel keeps the replacements already made and only ends the walk, so the closing
        // message still appears.
        if (dlg.ResultCode() == kSpellCancel) {
            view.moveCursor(QTextCursor::Start);
            break;
        }
        if (dlg.ResultCode() == kSpellIgnore || dlg.Replacement().isEmpty()) continue;
        if (dlg.ResultCode() == kSpellChangeAll) {
            QTextCursor edit(view.document());
            // The edit block covers the whole document, so a single Undo takes back all the
            // replacements.
            edit.beginEditBlock();
            // After insertText the cursor has no selection and stands behind the new text, so the
            // next search starts there. Otherwise a replacement that contains the word itself
            // would be found again without end.
            for (QTextCursor c = view.document()->find(word, 0, kWordFlags); !c.isNull();
                 c = view.document()->find(word, c.selectionEnd(), kWordFlags)) {
                c.insertText(dlg.Replacement());
            }
            edit.endEditBlock();
            for (size_t k = i; k < errors.size(); ++k)
                if (errors[k].m_strWord == errors[i].m_strWord) done[k] = true;
        } else {
            // textCursor() returns a copy, so it is set back to move the view past the inserted
            // word.
            QTextCursor current = view.textCursor();
            current.insertText(dlg.Replacement());
            view.setTextCursor(current);
        }
    }
    prompt.Show("Spell check completed.");
}

}  // namespace

void SpellCheckCommand(CTallowfinView& view, const CSpellingService& service, IPrompt& prompt) {
    const QString selected = view.textCursor().selectedText();
    // Tested before the service, so an empty selection gets its own message even when spelling is
    // unavailable.
    if (selected.isEmpty()) {
        prompt.Show(kNoSelection);
        return;
    }
    if (!service.Available()) {
        prompt.Show(kSpellingUnavailable);
        return;
    }
    if (selected.compare(view.OpenedFindText(), Qt::CaseInsensitive) != 0) CheckSelection(view, service, prompt);
    else CheckDocument(view, service, prompt);
}

void SynonymsCommand(CTallowfinView& view, const CSpellingService& service, IPrompt& prompt) {
    QTextCursor selection = view.textCursor();
    const QString selected = selection.selectedText();
    QString result;
    if (!RunSynonymsDialog(prompt, service, selected, result, &view)) return;
    if (result != selected) selection.insertText(result);
}

}  // namespace tallowfin::gui
