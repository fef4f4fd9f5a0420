#include "gui/results/wordproc/TallowfinView.h"

#include "core/platform/Prompt.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace tallowfin::gui {

CTallowfinView::CTallowfinView(IPrompt& prompt, QWidget* parent) : QPlainTextEdit(parent), m_Prompt(prompt) {
    setObjectName(QStringLiteral("TallowfinView"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

QString CTallowfinView::TitleText() const {
    return m_strDocPath.isEmpty() ? QStringLiteral("Tallowfin - Built-In Word Processor")
                                  : QStringLiteral("Tallowfin - ") + m_strDocPath;
}

void CTallowfinView::InitialUpdate() { emit TitleChanged(TitleText()); }

void CTallowfinView::NewDocument() {
    clear();
    document()->setModified(false);
    m_strDocPath.clear();
    m_bLatin1 = false;
    InitialUpdate();
}

bool CTallowfinView::OpenDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_Prompt.Show("Cannot open the file " + path.toStdString() + ".\n" + file.errorString().toStdString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Text is single-byte or UTF-8; bytes that are not UTF-8 are shown as Latin-1.
    QString text = QString::fromUtf8(bytes);
    m_bLatin1 = text.contains(QChar::ReplacementCharacter);
    if (m_bLatin1) text = QString::fromLatin1(bytes);
    setPlainText(text);
    document()->setModified(false);
    m_strDocPath = path;
    InitialUpdate();
    return true;
}

bool CTallowfinView::SaveDocument(const QString& path) {
    const QString target = path.isEmpty() ? m_strDocPath : path;
    if (target.isEmpty()) return false;
    // A Latin-1 document keeps its bytes, unless it now holds characters Latin-1 lacks.
    const QString text = toPlainText();
    const bool latin1 = m_bLatin1 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(latin1 ? text.toLatin1() : text.toUtf8()) < 0 ||
        !file.commit()) {
        m_Prompt.Show("Cannot save the file " + target.toStdString() + ".\n" + file.errorString().toStdString());
        return false;
    }
    document()->setModified(false);
    m_strDocPath = target;
    InitialUpdate();
    return true;
}

void CTallowfinView::Find(const QString& text, bool matchCase, bool wholeWords) {
    if (text.isEmpty()) {
        m_Prompt.Show("No find criteria specified!");
        return;
    }
    if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))) {
        m_Prompt.Show(std::string("The Tallowfin built-in Word Processor does not ") +
                      "support wildcards in Find criteria.");
        return;
    }
    m_strFindText = text;
    m_bMatchCase = matchCase;
    m_bWholeWords = wholeWords;
    moveCursor(QTextCursor::Start);
    QTextDocument::FindFlags flags;
    if (matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords) flags |= QTextDocument::FindWholeWords;
    if (!QPlainTextEdit::find(text, flags)) m_Prompt.Show("Selected text not found in document!");
}

void CTallowfinView::FindNext() {
    if (m_strFindText.isEmpty()) return;
    QTextCursor from = textCursor();
    // One character after the previous find's start.
    from.setPosition(from.selectionStart() + (from.hasSelection() ? 1 : 0));
    QTextDocument::FindFlags flags;
    if (m_bMatchCase) flags |= QTextDocument::FindCaseSensitively;
    if (m_bWholeWords) flags |= QTextDocument::FindWholeWords;
    const QTextCursor found = document()->find(m_strFindText, from, flags);
    if (found.isNull()) {
        m_Prompt.Show("End of document reached.\n No other occurrences found.");
        return;
    }
    setTextCursor(found);
}

void CTallowfinView::GoTop() {
    moveCursor(QTextCursor::Start);
    ensureCursorVisible();
}

void CTallowfinView::GoBottom() {
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

}  // namespace tallowfin::gui
