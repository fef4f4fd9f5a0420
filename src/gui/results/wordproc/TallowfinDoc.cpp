/*
 * Moves a document between a file and a QTextDocument and remembers what is needed to save it
 * again and to find a hit in it. Read settles the format first, then fills the text either
 * directly or by way of RTF, and records the encoding, the line ends and a map from file offsets
 * to text positions. Write uses the format, encoding and line ends, TextPosition uses the map, and
 * Clear resets them all.
 */
#include "gui/results/wordproc/TallowfinDoc.h"

#include "core/platform/Prompt.h"
#include "core/index/RtfReader.h"
#include "core/results/RtfWriter.h"
#include "gui/frame/BarLayout.h"
#include "gui/results/wordproc/OfficeConverter.h"
#include "gui/results/wordproc/RichTextConverter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>
#include <algorithm>

namespace tallowfin::gui {
namespace {

constexpr int kConvertTimeoutMs = 60000;

}  // namespace

// The names are tried in order and the first one found wins. The search is repeated on each call,
// so a change of the environment takes effect at once.
QString OfficeProgram() {
    if (qgetenv("TALLOWFIN_OFFICE") == "0") return {};
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

// Resets only this object's record; the caller empties the QTextDocument itself.
void CTallowfinDoc::Clear(bool plainText) {
    m_strPath.clear();
    m_Format = plainText ? WordDocFormat::Text : WordDocFormat::RichText;
    m_Encoding = TextEncoding::Utf8;
    m_bCrLf = false;
    m_TextBytes.clear();
    m_ParagraphStarts.clear();
}

bool CTallowfinDoc::ReadConverted(const QString& path, QByteArray& rtf) {
    QString error;
    rtf = ConvertToRtf(OfficeProgram(), path, kConvertTimeoutMs, error);
    // ConvertToRtf reports failure as an empty array, so emptiness is the test here.
    if (!rtf.isEmpty()) return true;
    m_Prompt.Show("Cannot convert the file " + path.toStdString() + ".\n" + error.toStdString());
    return false;
}

bool CTallowfinDoc::Read(const QString& path, QTextDocument& doc, bool plainText) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_Prompt.Show("Cannot open the file " + path.toStdString() + ".\n" + file.errorString().toStdString());
        return false;
    }
    QByteArray bytes = file.readAll();
    const bool converter = !OfficeProgram().isEmpty();
    // The format is judged by at most the first 16 bytes and the path; a shorter file passes what
    // it has. Forced plain text skips the detection, and with it the refusal of program files.
    WordDocFormat format = plainText ? WordDocFormat::Text
                                     : DetectWordDocFormat(std::string_view(bytes.constData(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), 16))),
                                                           path.toStdString(), converter);
    if (format == WordDocFormat::Program) {
        m_Prompt.Show("The file " + path.toStdString() + " is a program file.\nA program cannot be opened as a document.");
        return false;
    }
    // From here on bytes holds RTF instead of the original file. This is the last step that can
    // fail, so the document and the members are changed only after it.
    if (NeedsConverter(format) && !bytes.isEmpty() && !ReadConverted(path, bytes)) return false;

    m_ParagraphStarts.clear();
    m_TextBytes.clear();
    if (format == WordDocFormat::Text) {
        // A UTF-16 or Windows-1252 file is shown as the UTF-8 text the index holds, so
        // that the hit positions of that text fall on their characters.
        const std::string_view raw(bytes.constData(), static_cast<size_t>(bytes.size()));
        m_Encoding = EncodingOfFile(raw);
        if (m_Encoding != TextEncoding::Utf8) {
            const std::string text = ToUtf8(raw, m_Encoding);
            bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        }
        // One CR LF anywhere sets the flag, and Write then ends every line with CR LF.
        m_bCrLf = bytes.contains("\r\n");
        doc.setPlainText(QString::fromUtf8(bytes));
        m_TextBytes = bytes;
    } else {
        CRichDocument rich;
        ReadRtf(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), rich);
        RichToTextDocument(rich, doc);
        int position = 0;
        for (const CRichParagraph& p : rich.m_Paragraphs) {
            // Each paragraph takes its length in UTF-16 units plus one for the break after it:
            // "ab" and "cde" start at 0 and 3, and the next paragraph at 7.
            m_ParagraphStarts.emplace_back(p.m_nSourceOffset, position);
            position += static_cast<int>(QString::fromStdString(p.Text()).size()) + 1;
        }
        m_Encoding = TextEncoding::Utf8;
        m_bCrLf = false;
    }
    doc.setModified(false);
    m_Format = format;
    m_strPath = path;
    return true;
}

bool CTallowfinDoc::Write(const QString& path, const QTextDocument& doc) {
    const bool rich = path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) || m_Format != WordDocFormat::Text;
    QByteArray bytes;
    if (rich) {
        const std::string rtf = WriteRtf(TextDocumentToRich(doc));
        bytes = QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size()));
    } else {
        QString text = doc.toPlainText();
        if (m_bCrLf) text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // A converted document keeps its encoding, unless it now holds characters
        // Windows-1252 lacks: then it becomes UTF-8.
        bytes = text.toUtf8();
        std::string encoded;
        if (m_Encoding != TextEncoding::Utf8 &&
            FromUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), m_Encoding, encoded))
            bytes = QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size()));
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        m_Prompt.Show("Cannot save the file " + path.toStdString() + ".\n" + file.errorString().toStdString());
        return false;
    }
    // A converted document becomes a rich-text one once saved, so NeedsSaveAs stops asking for a
    // name.
    if (rich) m_Format = WordDocFormat::RichText;
    m_strPath = path;
    return true;
}

int CTallowfinDoc::DocType() const {
    switch (m_Format) {
        case WordDocFormat::RichText: return kDocTypeRichText;
        case WordDocFormat::Word2: return kDocTypeWinWord2;
        case WordDocFormat::Write: return kDocTypeWrite;
        case WordDocFormat::Word97: return kDocTypeWord97;
        case WordDocFormat::Text:
        case WordDocFormat::Program: break;
    }
    return kDocTypeText;
}

// For text, the bytes before the hit are decoded and counted, with each CR LF as one character
// because the view holds a single break. In "a\r\nb", byte 3 gives 3 - 1 = 2, the position of "b".
int CTallowfinDoc::TextPosition(qint64 filePosition) const {
    if (filePosition <= 0) return 0;
    if (m_Format == WordDocFormat::Text) {
        const QByteArray prefix = m_TextBytes.left(filePosition);
        const QString text = QString::fromUtf8(prefix);
        return static_cast<int>(text.size() - text.count(QStringLiteral("\r\n")));
    }
    // Rich text: the start of the paragraph the byte belongs to.
    int position = 0;
    // Takes the last paragraph that starts at or before the byte, which relies on ascending
    // offsets. With starts at 40, 90 and 150, byte 100 falls in the second paragraph; a byte
    // before 40 gives position 0.
    for (const auto& [offset, start] : m_ParagraphStarts) {
        if (offset > filePosition) break;
        position = start;
    }
    return position;
}

}  // namespace tallowfin::gui
