// The RTF writer's output read back by the reader without loss.
#include "core/results/RtfWriter.h"

#include <gtest/gtest.h>

#include "core/index/RtfReader.h"

namespace tallowfin {
namespace {

TEST(RtfWriter, WrittenDocumentReadsBackWithoutLoss) {
    CRichDocument doc;
    CRichParagraph p1;
    p1.m_Format.m_Align = RichAlign::Right;
    p1.m_Format.m_nLeftIndent = 720;
    // A negative first indent makes a hanging paragraph: the first line starts at 720 - 360 = 360,
    // so the sign has to survive the round trip.
    p1.m_Format.m_nFirstIndent = -360;
    p1.m_Format.m_TabStops = {1440, 2880};
    CRichCharFormat bold;
    bold.m_strFont = "Arial";
    bold.m_bBold = true;
    bold.m_nHalfPoints = 28;
    CRichCharFormat colored;
    colored.m_strFont = "DejaVu Serif";
    colored.m_bItalic = colored.m_bUnderline = colored.m_bStrike = true;
    colored.m_bHasColor = true;
    colored.m_nColor = 0x1280FF;
    // Braces and the backslash are RTF syntax and must come back as plain text. U+1F600 lies above
    // U+FFFF, so it does not fit a single 16-bit RTF Unicode escape; the tab and U+2028 must stay
    // inside their run.
    p1.m_Runs = {{"Bold {braces} \\ back", bold}, {"caf\u00e9 \u20ac \u4e2d \U0001f600\ttab\u2028line", colored}};
    CRichParagraph empty;
    CRichParagraph bullet;
    bullet.m_Format.m_bBullet = true;
    bullet.m_Format.m_Align = RichAlign::Justify;
    bullet.m_Runs = {{"item", bold}};
    // The empty paragraph must not vanish between its neighbours, and two equal bullets in a row
    // must stay two paragraphs.
    doc.m_Paragraphs = {p1, empty, bullet, bullet};

    const std::string rtf = WriteRtf(doc);
    CRichDocument back;
    ASSERT_EQ(ReadRtf(rtf, back), 1);
    ASSERT_EQ(back.m_Paragraphs.size(), doc.m_Paragraphs.size()) << rtf;
    for (size_t i = 0; i < doc.m_Paragraphs.size(); ++i) {
        EXPECT_EQ(back.m_Paragraphs[i].m_Format, doc.m_Paragraphs[i].m_Format) << i;
        EXPECT_EQ(back.m_Paragraphs[i].m_Runs, doc.m_Paragraphs[i].m_Runs) << i;
    }
    // Only ASCII in the file.
    for (char c : rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
}

}  // namespace
}  // namespace tallowfin
