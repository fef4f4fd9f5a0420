// The word processor's document: reads a file into the view's QTextDocument by its
// format (rich text through our RTF reader, Word and Write files through the office
// suite's converter, everything else as text) and writes it back in its format. Plain
// text is shown as the index reads it (UTF-16 and Windows-1252 files converted to UTF-8,
// TextEncoding.h) and keeps its encoding when saved: UTF-16 stays UTF-16, Windows-1252
// stays Windows-1252 while it can, UTF-8 stays UTF-8, CR LF stays CR LF.
#pragma once

#include "core/index/TextEncoding.h"
#include "core/results/WordDocFormat.h"

#include <QByteArray>
#include <QString>
#include <vector>

class QTextDocument;

namespace tallowfin {
class IPrompt;
}

namespace tallowfin::gui {

class CTallowfinDoc {
public:
    explicit CTallowfinDoc(IPrompt& prompt) : m_Prompt(prompt) {}

    // Reads the file into doc; false after its message, doc then unchanged. With
    // plainText every file is read as text.
    bool Read(const QString& path, QTextDocument& doc, bool plainText);
    // Writes doc to path in the document's format (rich text for a ".rtf" name or a
    // document that was not text); false after its message, the old file kept.
    bool Write(const QString& path, const QTextDocument& doc);
    // An empty text document without a path.
    void Clear(bool plainText);

    const QString& Path() const { return m_strPath; }
    WordDocFormat Format() const { return m_Format; }
    // A document converted from a Word or Write file is saved as rich text under a
    // name the user chooses.
    bool NeedsSaveAs() const { return m_strPath.isEmpty() || NeedsConverter(m_Format); }
    // The frame's document type of this document (the bar layout of each type).
    int DocType() const;
    // The character position in the view of a byte position in the file (a hit).
    int TextPosition(qint64 filePosition) const;

private:
    bool ReadConverted(const QString& path, QByteArray& rtf);

    IPrompt& m_Prompt;
    QString m_strPath;
    WordDocFormat m_Format = WordDocFormat::Text;
    TextEncoding m_Encoding = TextEncoding::Utf8;  // of a text document's file
    bool m_bCrLf = false;
    QByteArray m_TextBytes;  // a text document's UTF-8 text, for hit positions
    std::vector<std::pair<qint64, int>> m_ParagraphStarts;  // rich text: file offset, text position
};

// The office suite's program when one is installed (TALLOWFIN_OFFICE=0 hides it), else empty.
QString OfficeProgram();

}  // namespace tallowfin::gui
