// The word processor's documents: rich text of an office suite shown with its runs,
// saved and reopened without loss; formats told by content; Word files converted by
// the office suite when one is installed.
#include "core/platform/Prompt.h"
#include "gui/results/wordproc/TallowfinDoc.h"
#include "gui/results/wordproc/TallowfinView.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace tallowfin;
using namespace tallowfin::gui;

namespace {

// Checks that the word processor loads rich text, UTF-16, Windows-1252 and Word files by their
// content and writes text back without loss. A slot opens a file through OpenDocument or OpenAtHit
// and then reads the view's QTextDocument directly: block texts, character formats, lists and the
// selection. Where a slot saves, it opens the copy in a second view or compares its bytes, so what
// is checked comes from the disk. The scripted prompt records what the user would be told, and an
// empty record means the work went through without a message.
const QString kFixture = QStringLiteral(TALLOWFIN_TEST_DATA "/core/results/fixtures/orchard.rtf");

// The character format of the first occurrence of text in the view.
QTextCharFormat FormatOf(CTallowfinView& view, const QString& text) {
    const QTextCursor found = view.document()->find(text);
    // Text that is not there gives a default format, neither bold nor italic, so a check for
    // either fails.
    if (found.isNull()) return {};
    QTextCursor c(view.document());
    // QTextCursor::charFormat describes the character before the cursor, so the cursor goes one
    // past the start. "next spring" starts at 21 in the first paragraph; position 22 reads its
    // "n", while 21 would read the space before it.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QStringList Blocks(const QTextDocument& doc) {
    QStringList texts;
    // Walks the paragraphs in document order, empty ones included, so an index into the list
    // equals the block number.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) texts << b.text();
    return texts;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    // An empty path tells the caller that the file could not be made. On success the QFile
    // destructor flushes and closes it on return, so a view can open it at once.
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return f.fileName();
}

}  // namespace

class WordProcDocTest : public QObject {
    Q_OBJECT
private slots:
    void officeRichTextShowsItsRunsAndParagraphs() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QVERIFY(view.OpenDocument(kFixture));
        QCOMPARE(view.Doc().Format(), WordDocFormat::RichText);
        const QStringList blocks = Blocks(*view.document());
        QCOMPARE(blocks.size(), 7);
        QCOMPARE(blocks[0], QStringLiteral("The orchard plan for next spring keeps the old pear trees by the wall."));
        // The cells of a table row come out as one block, parted by tabs.
        QCOMPARE(blocks[2], QStringLiteral("Tree\tRows"));
        QCOMPARE(FormatOf(view, QStringLiteral("next spring")).fontWeight(), int(QFont::Bold));
        QVERIFY(!FormatOf(view, QStringLiteral("next spring")).fontItalic());
        QVERIFY(FormatOf(view, QStringLiteral("old pear")).fontItalic());
        QCOMPARE(FormatOf(view, QStringLiteral("keeps")).fontWeight(), int(QFont::Normal));
        QVERIFY(FormatOf(view, QStringLiteral("both bold")).fontItalic());
        QVERIFY(view.document()->findBlockByNumber(4).textList());
        // Loading must not count as an edit, or leaving the document would ask to save it.
        QVERIFY(!view.document()->isModified());
        QVERIFY(prompt.Texts().empty());
    }

    void aHitInRichTextOpensAtItsParagraph() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QFile file(kFixture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The hit is a byte of the file: the table's "pear", not the first paragraph's.
        const qint64 hit = bytes.indexOf("pear}\\cell");
        // indexOf gives -1 when the pattern is missing from the fixture, so this stops the test
        // before a false hit is used.
        QVERIFY(hit > 0);
        // The offset counts raw bytes, control words included, so it is no position in the shown
        // text and has to be mapped to the paragraph.
        QVERIFY(view.OpenAtHit(kFixture, hit, {QStringLiteral("pear")}));
        QCOMPARE(view.textCursor().block().text(), QStringLiteral("pear\t12"));
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("pear"));
    }

    void savedRichTextReopensWithTextAndFormatting() {
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QTemporaryDir dir;
        QVERIFY(view.OpenDocument(kFixture));
        // An edit of our own: a red, underlined, centred line.
        QTextCursor c(view.document());
        c.movePosition(QTextCursor::End);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        // The format is given to the new block alone; the paragraph before it keeps its own.
        c.insertBlock(centred);
        QTextCharFormat red;
        red.setForeground(QColor(200, 0, 0));
        red.setFontUnderline(true);
        red.setFontPointSize(18);
        // The euro sign is in neither ASCII nor Latin-1, so comparing the blocks after reopening
        // also covers how such a character is written.
        c.insertText(QStringLiteral("added \u20ac line"), red);
        const QStringList before = Blocks(*view.document());
        const QString copy = dir.filePath(QStringLiteral("copy.rtf"));
        QVERIFY(view.SaveDocument(copy));

        // A fresh view holds nothing of the first one, so what it shows comes from the saved file.
        CTallowfinView reopened(prompt);
        QVERIFY(reopened.OpenDocument(copy));
        QCOMPARE(Blocks(*reopened.document()), before);
        QCOMPARE(FormatOf(reopened, QStringLiteral("next spring")).fontWeight(), int(QFont::Bold));
        QVERIFY(FormatOf(reopened, QStringLiteral("old pear")).fontItalic());
        const QTextCharFormat added = FormatOf(reopened, QStringLiteral("added"));
        QCOMPARE(added.foreground().color(), QColor(200, 0, 0));
        QVERIFY(added.fontUnderline());
        QCOMPARE(added.fontPointSize(), 18.0);
        QCOMPARE(reopened.document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QVERIFY(reopened.document()->findBlockByNumber(5).textList());
        QVERIFY(prompt.Texts().empty());
    }

    void utf16AndWindows1252TextShowsAsItsTextAtItsHitAndSavesInItsEncoding() {
        // The index holds such a file as UTF-8: a hit is a byte position of that text.
        const QString utf8 = QStringLiteral("\u201cna\u00efve\u201d caf\u00e9 \u2014 harbour");
        QByteArray utf16le("\xFF\xFE", 2);
        for (QChar c : utf8) {
            // Little-endian, as the mark FF FE announces: the low byte goes first, so U+201C
            // becomes 1C 20.
            utf16le += static_cast<char>(c.unicode() & 0xFF);
            utf16le += static_cast<char>(c.unicode() >> 8);
        }
        // A hex escape in C++ takes in every hex digit that follows, so each one here has to be
        // followed by another character, such as n, v or a space.
        const QByteArray cp1252("\x93na\xEFve\x94 caf\xE9 \x97 harbour");
        // The same hit serves both files though it fits the bytes of neither: "harbour" starts at
        // byte 23 of the UTF-8 text, at byte 15 of the Windows-1252 file and at byte 32 of the
        // UTF-16 file.
        const qint64 hit = utf8.toUtf8().indexOf("harbour");
        QTemporaryDir dir;
        for (const auto& [name, bytes] : {std::pair{QStringLiteral("wide.txt"), utf16le}, std::pair{QStringLiteral("west.txt"), cp1252}}) {
            CScriptedPrompt prompt;
            CTallowfinView view(prompt);
            const QString path = WriteFile(dir, name, bytes);
            QVERIFY(view.OpenAtHit(path, hit, {QStringLiteral("harbour")}));
            QCOMPARE(view.toPlainText(), utf8);
            QCOMPARE(view.textCursor().selectedText(), QStringLiteral("harbour"));
            const QString copy = dir.filePath(QStringLiteral("copy-") + name);
            QVERIFY(view.SaveDocument(copy));
            QFile saved(copy);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            // Byte for byte, so the byte order mark of the wide file has to be written again too.
            QCOMPARE(saved.readAll(), bytes);
            QVERIFY(prompt.Texts().empty());
        }
    }

    void formatsByContent() {
        qputenv("TALLOWFIN_OFFICE", "0");
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QTemporaryDir dir;
        // A program file is refused and the shown document stays.
        QVERIFY(view.OpenDocument(kFixture));
        QVERIFY(!view.OpenDocument(WriteFile(dir, QStringLiteral("tool.txt"), "MZ\x90\0\x03")));
        // One message in all: the refusal gave it, and opening the fixture before gave none.
        QCOMPARE(prompt.Texts().size(), size_t(1));
        QCOMPARE(view.DocPath(), kFixture);
        // Without a converter a Word file opens as text.
        const QByteArray word("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 pear", 13);
        QVERIFY(view.OpenDocument(WriteFile(dir, QStringLiteral("old.doc"), word)));
        QCOMPARE(view.Doc().Format(), WordDocFormat::Text);
        // Rich text by content whatever the name; an empty ".rtf" is rich text.
        QVERIFY(view.OpenDocument(WriteFile(dir, QStringLiteral("notes.txt"), "{\\rtf1 {\\b bold}}")));
        QCOMPARE(view.Doc().Format(), WordDocFormat::RichText);
        QCOMPARE(view.toPlainText(), QStringLiteral("bold"));
        QVERIFY(view.OpenDocument(WriteFile(dir, QStringLiteral("empty.rtf"), "")));
        QCOMPARE(view.Doc().Format(), WordDocFormat::RichText);
        // The environment belongs to the whole process, and the conversion slot runs after this
        // one, so the setting is taken back.
        qunsetenv("TALLOWFIN_OFFICE");
    }

    void wordFileIsConvertedByTheOfficeSuite() {
        const QString office = OfficeProgram();
        if (office.isEmpty()) QSKIP("no office suite installed");
        QTemporaryDir dir;
        // A Word 97 file made by the suite from the rich-text fixture.
        QProcess make;
        make.setWorkingDirectory(dir.path());
        // A profile folder of its own keeps this run apart from the user's settings and from an
        // office window already open. The arguments go as a list, so paths with spaces need no
        // quoting.
        make.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("p"))).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("doc"),
                            QStringLiteral("--outdir"), dir.path(), kFixture});
        QVERIFY(make.waitForFinished(120000));
        const QString doc = dir.filePath(QStringLiteral("orchard.doc"));
        // The file itself is the proof that the conversion worked; the exit code is not looked at.
        QVERIFY(QFile::exists(doc));
        CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QVERIFY(view.OpenDocument(doc));
        QCOMPARE(view.Doc().Format(), WordDocFormat::Word97);
        QVERIFY(view.toPlainText().contains(QStringLiteral("old pear trees")));
        // The bold run has come through two conversions by now: rich text to Word above, and Word
        // to what the view loads.
        QCOMPARE(FormatOf(view, QStringLiteral("next spring")).fontWeight(), int(QFont::Bold));
        QVERIFY(view.Doc().NeedsSaveAs());  // saved as rich text under a name the user chooses
    }
};

// Widgets need the QApplication that this macro creates. The moc output is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(WordProcDocTest)
#include "WordProcDocTest.moc"
