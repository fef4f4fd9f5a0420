// The Doc view: the built-in word processor's view. For now a plain-text editor that
// opens, shows and saves text files and keeps the main window's title.
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace tallowfin {
class IPrompt;
}

namespace tallowfin::gui {

class CTallowfinView : public QPlainTextEdit {
    Q_OBJECT
public:
    CTallowfinView(IPrompt& prompt, QWidget* parent = nullptr);

    // A new, empty document; the path is cleared.
    void NewDocument();
    // Opens a file (its bytes shown as text); false after a message when it cannot be read.
    bool OpenDocument(const QString& path);
    // Saves to the document's path, or to path when given; false after a message.
    bool SaveDocument(const QString& path = QString());
    const QString& DocPath() const { return m_strDocPath; }
    // "Tallowfin - " + path, or "Tallowfin - Built-In Word Processor" without a path.
    QString TitleText() const;

    // The document navigation of the Doc view.
    void Find(const QString& text, bool matchCase, bool wholeWords);
    void FindNext();
    void GoTop();
    void GoBottom();

    // Documents created or opened at start-up are plain text ("-t"); this view only
    // knows plain text, so the flag is only kept for the word processor.
    bool m_bForcePlainText = false;
    // The next document opened here comes from the result views.
    bool m_bOpenedFromResults = false;
    QString m_strHitPosition;

signals:
    void TitleChanged(const QString& title);

private:
    void InitialUpdate();

    IPrompt& m_Prompt;
    QString m_strDocPath;
    bool m_bLatin1 = false;  // the document was read as Latin-1 and is written back so
    QString m_strFindText;
    bool m_bMatchCase = false, m_bWholeWords = false;
};

}  // namespace tallowfin::gui
