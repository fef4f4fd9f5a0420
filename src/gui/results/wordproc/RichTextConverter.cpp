/*
 * Translates between the rich document model and Qt's text document, in both directions. Each
 * paragraph corresponds to one text block and each run to a stretch of text with one character
 * format. Lengths are twips in the model and pixels in Qt, and font sizes are half points in the
 * model and points in Qt. The two directions must change together, or a text loaded and saved
 * again would lose formatting.
 */
#include "gui/results/wordproc/RichTextConverter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cmath>

namespace tallowfin::gui {
namespace {

constexpr double kTwipsPerPixel = 15.0;  // 1440 twips and 96 pixels an inch

// Rounds instead of cutting off: 100 twips are 6.67 pixels, and the way back must give 100, not
// 99.
int ToTwips(qreal pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }

QTextBlockFormat BlockFormat(const CRichParaFormat& p) {
    QTextBlockFormat f;
    switch (p.m_Align) {
        case RichAlign::Left: f.setAlignment(Qt::AlignLeft); break;
        case RichAlign::Center: f.setAlignment(Qt::AlignHCenter); break;
        case RichAlign::Right: f.setAlignment(Qt::AlignRight); break;
        case RichAlign::Justify: f.setAlignment(Qt::AlignJustify); break;
    }
    f.setLeftMargin(p.m_nLeftIndent / kTwipsPerPixel);
    f.setRightMargin(p.m_nRightIndent / kTwipsPerPixel);
    f.setTextIndent(p.m_nFirstIndent / kTwipsPerPixel);
    QList<QTextOption::Tab> tabs;
    for (int t : p.m_TabStops) tabs << QTextOption::Tab(t / kTwipsPerPixel, QTextOption::LeftTab);
    // Without stops of its own the paragraph leaves the property unset, and the default tab
    // distance applies.
    if (!tabs.isEmpty()) f.setTabPositions(tabs);
    return f;
}

QTextCharFormat CharFormat(const CRichCharFormat& c) {
    QTextCharFormat f;
    // Without a font name the document's default family shows through.
    if (!c.m_strFont.empty()) f.setFontFamilies({QString::fromStdString(c.m_strFont)});
    // The model can hold half sizes: 21 gives 10.5 points.
    f.setFontPointSize(c.m_nHalfPoints / 2.0);
    f.setFontWeight(c.m_bBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.m_bItalic);
    f.setFontUnderline(c.m_bUnderline);
    f.setFontStrikeOut(c.m_bStrike);
    // The colour is packed as red, green, blue from the high byte down: 0xFF8000 gives 255, 128,
    // 0. Without one the text keeps the default colour.
    if (c.m_bHasColor)
        f.setForeground(QColor(static_cast<int>((c.m_nColor >> 16) & 0xFF), static_cast<int>((c.m_nColor >> 8) & 0xFF),
                               static_cast<int>(c.m_nColor & 0xFF)));
    return f;
}

}  // namespace

void RichToTextDocument(const CRichDocument& rich, QTextDocument& doc) {
    // A cleared document still has one empty block. The first paragraph takes it over and only
    // later ones insert a block; otherwise the text would begin with an empty line.
    doc.clear();
    QTextCursor cursor(&doc);
    QTextList* list = nullptr;
    for (size_t i = 0; i < rich.m_Paragraphs.size(); ++i) {
        const CRichParagraph& p = rich.m_Paragraphs[i];
        const QTextBlockFormat bf = BlockFormat(p.m_Format);
        if (i == 0) cursor.setBlockFormat(bf);
        else cursor.insertBlock(bf, p.m_Runs.empty() ? QTextCharFormat() : CharFormat(p.m_Runs.front().m_Format));
        // Gives the reused first block the character format that insertBlock sets for the others.
        if (i == 0 && !p.m_Runs.empty()) cursor.setBlockCharFormat(CharFormat(p.m_Runs.front().m_Format));
        if (p.m_Format.m_bBullet) {
            // Bulleted paragraphs in a row share one list; a plain paragraph between them ends it,
            // and the next bullet starts a new one.
            if (list) list->add(cursor.block());
            else list = cursor.createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
        for (const CRichRun& r : p.m_Runs) {
            QString text = QString::fromStdString(r.m_strText);
            // insertText would start a new block at a newline, so a line separator keeps the break
            // inside the paragraph.
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(text, CharFormat(r.m_Format));
        }
    }
    // Filling the document counts as editing; a freshly loaded text must not appear changed.
    doc.setModified(false);
}

CRichDocument TextDocumentToRich(const QTextDocument& doc) {
    CRichDocument rich;
    const QFont base = doc.defaultFont();
    // Empty blocks are kept as paragraphs without runs, so blank lines survive.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        CRichParagraph p;
        const QTextBlockFormat bf = block.blockFormat();
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        p.m_Format.m_Align = a & Qt::AlignHCenter ? RichAlign::Center
                             : a & Qt::AlignJustify ? RichAlign::Justify
                             : (a & (Qt::AlignRight | Qt::AlignTrailing)) ? RichAlign::Right
                                                                           : RichAlign::Left;
        p.m_Format.m_nLeftIndent = ToTwips(bf.leftMargin());
        p.m_Format.m_nRightIndent = ToTwips(bf.rightMargin());
        p.m_Format.m_nFirstIndent = ToTwips(bf.textIndent());
        for (const QTextOption::Tab& t : bf.tabPositions()) p.m_Format.m_TabStops.push_back(ToTwips(t.position));
        p.m_Format.m_bBullet = block.textList() != nullptr;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            QString text = fragment.text();
            // Embedded objects such as images stand in the text as this character; they are
            // dropped, and a fragment of nothing else gives no run.
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty()) continue;
            const QTextCharFormat cf = fragment.charFormat();
            // Fills attributes the fragment doesn't set from the default font, so each run carries
            // a complete format.
            const QFont font = cf.font().resolve(base);
            CRichRun run;
            run.m_strText = text.toStdString();
            run.m_Format.m_strFont = font.family().toStdString();
            // The point size isn't positive when the font is sized in pixels; 12 points are used
            // then.
            const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
            run.m_Format.m_nHalfPoints = static_cast<int>(std::lround(points * 2));
            run.m_Format.m_bBold = font.bold();
            run.m_Format.m_bItalic = font.italic();
            run.m_Format.m_bUnderline = font.underline();
            run.m_Format.m_bStrike = font.strikeOut();
            // Only a colour set on the text itself is stored, so default text stays free of one.
            if (cf.hasProperty(QTextFormat::ForegroundBrush) && cf.foreground().style() != Qt::NoBrush) {
                run.m_Format.m_bHasColor = true;
                // The mask removes the alpha byte, leaving the packing CharFormat unpacks.
                run.m_Format.m_nColor = cf.foreground().color().rgb() & 0xFFFFFFu;
            }
            // Qt may split text by properties the model doesn't hold; neighbours whose stored
            // format is equal become one run again.
            if (!p.m_Runs.empty() && p.m_Runs.back().m_Format == run.m_Format) p.m_Runs.back().m_strText += run.m_strText;
            else p.m_Runs.push_back(std::move(run));
        }
        rich.m_Paragraphs.push_back(std::move(p));
    }
    return rich;
}

}  // namespace tallowfin::gui
