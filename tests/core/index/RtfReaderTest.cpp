// The RTF reader on a file written by an office suite, on hand-made cases of the format
// and on hostile input.
#include "core/index/RtfReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tallowfin {
namespace {

// Binary mode keeps the bytes as they are on disk, which the offset check needs. A missing file
// gives an empty string, so a caller has to check for that.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(TALLOWFIN_TEST_DATA) + "/core/results/fixtures/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Paragraphs(const CRichDocument& doc) {
    std::vector<std::string> texts;
    for (const CRichParagraph& p : doc.m_Paragraphs) texts.push_back(p.Text());
    return texts;
}

// Compares the whole text of a run, so a match also proves that the run begins and ends exactly
// there. The pointer points into doc and is valid only while doc is unchanged; null if no run
// matches.
const CRichRun* RunWith(const CRichDocument& doc, const std::string& text) {
    for (const CRichParagraph& p : doc.m_Paragraphs)
        for (const CRichRun& r : p.m_Runs)
            if (r.m_strText == text) return &r;
    return nullptr;
}

TEST(RtfReader, OfficeSuiteFileShowsRunsParagraphsTableAndBullets) {
    const std::string bytes = ReadFixture("orchard.rtf");
    ASSERT_FALSE(bytes.empty());
    CRichDocument doc;
    ASSERT_EQ(ReadRtf(bytes, doc), 1);
    // A table row becomes one paragraph with tabs between its cells. The bullets have no character
    // in the text; they are only a flag of the paragraph, checked below.
    EXPECT_EQ(Paragraphs(doc), (std::vector<std::string>{
                                   "The orchard plan for next spring keeps the old pear trees by the wall.",
                                   "Second paragraph: both bold and italic, then plain text with a caf\u00e9 and "
                                   "na\u00efve words.",
                                   "Tree\tRows",
                                   "pear\t12",
                                   "first bullet",
                                   "second bullet",
                                   "Last paragraph names the Apple and the apple.",
                               }));
    const CRichRun* bold = RunWith(doc, "next spring");
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->m_Format.m_bBold);
    EXPECT_FALSE(bold->m_Format.m_bItalic);
    const CRichRun* italic = RunWith(doc, "old pear trees");
    ASSERT_TRUE(italic);
    EXPECT_TRUE(italic->m_Format.m_bItalic);
    EXPECT_FALSE(italic->m_Format.m_bBold);
    const CRichRun* both = RunWith(doc, "both bold and italic");
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->m_Format.m_bBold && both->m_Format.m_bItalic);
    // The spaces on both sides belong to this plain run, between the bold and the italic one.
    const CRichRun* plain = RunWith(doc, " keeps the ");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->m_Format.m_bBold || plain->m_Format.m_bItalic);
    EXPECT_EQ(plain->m_Format.m_strFont, "DejaVu Serif");  // the default font of the file
    // Sizes are in half points: 24 is 12 point.
    EXPECT_EQ(plain->m_Format.m_nHalfPoints, 24);
    EXPECT_TRUE(doc.m_Paragraphs[4].m_Format.m_bBullet);
    EXPECT_TRUE(doc.m_Paragraphs[5].m_Format.m_bBullet);
    EXPECT_FALSE(doc.m_Paragraphs[6].m_Format.m_bBullet);
    // Each paragraph knows where it began in the file.
    for (size_t i = 1; i < doc.m_Paragraphs.size(); ++i)
        EXPECT_GT(doc.m_Paragraphs[i].m_nSourceOffset, doc.m_Paragraphs[i - 1].m_nSourceOffset);
    // The offset counts bytes of the file and points at the first character of the text, not at
    // the control words before it.
    EXPECT_EQ(bytes.substr(static_cast<size_t>(doc.m_Paragraphs[6].m_nSourceOffset), 4), "Last");
}

TEST(RtfReader, CasesOfTheFormat) {
    const struct {
        const char* what;
        std::string rtf;
        std::string text;
    } cases[] = {
        {"escapes", R"({\rtf1 a\\b\{c\}d\~e\tab f\line g})", "a\\b{c}d\u00a0e\tf\u2028g"},
        {"paragraphs", "{\\rtf1 one\\par two\\par\r\nthree}", "one\ntwo\nthree"},
        {"code page 1252 by default", R"({\rtf1\ansi caf\'e9 \'80})", "caf\u00e9 \u20ac"},
        {"document code page", R"({\rtf1\ansi\ansicpg1251 \'e4\'e0})", "\u0434\u0430"},
        {"font code page", R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset238 Arial CE;}}\f1 \'b9\f0 \'b9})", "\u0105\u00b9"},
        {"two-byte code page", R"({\rtf1\ansicpg932 \'82\'a0})", "\u3042"},
        {"unicode with replacement", R"({\rtf1\uc1 caf\u233?s \uc2\u8364\'80\'80 end})", "caf\u00e9s \u20ac end"},
        {"negative unicode", R"({\rtf1 \u-3913?})", "\uf0b7"},
        {"surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", "\U0001f600"},
        {"unknown destination", R"({\rtf1 a{\*\unknownthing secret}b{\*\panose 0102}c})", "abc"},
        {"skipped destinations", R"({\rtf1{\info{\title T}}{\stylesheet{\s0 Normal;}}{\header H}x})", "x"},
        {"picture marker", R"({\rtf1 a{\pict\pngblip 89504e47}b})", "a[Picture]b"},
        {"field result kept", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
        {"table row", R"({\rtf1 \trowd\cellx100\cellx200 a\cell b\cell\row c})", "a\tb\nc"},
        {"unknown words ignored", R"({\rtf1 \foo12 a\bar-3 b})", "ab"},
        {"symbols", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
         "\u2014\u2013\u2022\u2018\u2019\u201c\u201d"},
        // Found by fuzzing: a raw control byte was kept, and lost when the document was saved.
        {"control characters left out", std::string("{\\rtf1 a\x18\x01" "b\\'07c\\u27?d\tt}"), "abcd\tt"},
    };
    for (const auto& c : cases) {
        // A fresh document for each case, so nothing can carry over from the one before.
        CRichDocument doc;
        ASSERT_EQ(ReadRtf(c.rtf, doc), 1) << c.what;
        EXPECT_EQ(doc.Text(), c.text) << c.what;
    }
}

TEST(RtfReader, FormattingWordsAndGroups) {
    CRichDocument doc;
    // The colour table begins with an empty entry before its first semicolon, number 0, so \cf1 is
    // the red one. No default font is named, and text outside the \f1 group gets \f0.
    ReadRtf(R"({\rtf1{\fonttbl{\f0\froman Times;}{\f1\fswiss Arial;}}{\colortbl;\red255\green0\blue0;})"
            R"(\pard\qc\li720\ri360\fi-180\tx1440 {\b\f1\fs32\cf1 big}{\i\ul it}\strike s\strike0\par)"
            R"(\pard n\b b\b0 p})",
            doc);
    ASSERT_EQ(doc.m_Paragraphs.size(), 2u);
    const CRichParagraph& p = doc.m_Paragraphs[0];
    EXPECT_EQ(p.m_Format.m_Align, RichAlign::Center);
    EXPECT_EQ(p.m_Format.m_nLeftIndent, 720);
    EXPECT_EQ(p.m_Format.m_nRightIndent, 360);
    // A negative first indent hangs the first line out to the left of the left indent.
    EXPECT_EQ(p.m_Format.m_nFirstIndent, -180);
    EXPECT_EQ(p.m_Format.m_TabStops, std::vector<int>{1440});
    ASSERT_EQ(p.m_Runs.size(), 3u);
    EXPECT_EQ(p.m_Runs[0].m_strText, "big");
    EXPECT_TRUE(p.m_Runs[0].m_Format.m_bBold);
    EXPECT_EQ(p.m_Runs[0].m_Format.m_strFont, "Arial");
    EXPECT_EQ(p.m_Runs[0].m_Format.m_nHalfPoints, 32);
    EXPECT_TRUE(p.m_Runs[0].m_Format.m_bHasColor);
    // Red, green and blue are packed from the high byte down: 255, 0, 0 is FF0000.
    EXPECT_EQ(p.m_Runs[0].m_Format.m_nColor, 0xFF0000u);
    EXPECT_TRUE(p.m_Runs[1].m_Format.m_bItalic && p.m_Runs[1].m_Format.m_bUnderline);
    EXPECT_FALSE(p.m_Runs[1].m_Format.m_bBold);  // the group ended the bold
    // The font too is back to what it was before the group.
    EXPECT_EQ(p.m_Runs[1].m_Format.m_strFont, "Times");
    EXPECT_TRUE(p.m_Runs[2].m_Format.m_bStrike);
    EXPECT_EQ(doc.m_Paragraphs[1].m_Format.m_Align, RichAlign::Left);  // \pard
    // \b and \b0 without a group split the line into "n", "b" and "p"; only the middle run is
    // bold.
    ASSERT_EQ(doc.m_Paragraphs[1].m_Runs.size(), 3u);
    EXPECT_TRUE(doc.m_Paragraphs[1].m_Runs[1].m_Format.m_bBold);
    EXPECT_FALSE(doc.m_Paragraphs[1].m_Runs[2].m_Format.m_bBold);
}

TEST(RtfReader, InformationAndSideTextAreKeptApartFromTheParagraphs) {
    CRichDocument doc;
    ASSERT_EQ(ReadRtf(R"({\rtf1{\info{\title Caf\'e9 log}{\author Ann}{\operator Bob}{\*\company Acme}{\keywords k1}})"
                      R"({\header {\b Top} line\par two}{\footer Foot})"
                      R"(body{\super\chftn}{\*\footnote \chftn\pard note\tab text}{\*\atnauthor X}{\*\annotation remark} end)"
                      R"({\shp{\*\shpinst{\sp{\sn shapeType}{\sv 202}}{\shptxt boxed}}} {\pict\pngblip 89})",
                      doc),
              1);
    // The note mark, the footnote, the remark and the shape stand in the middle of the line but
    // add nothing to it: "body", " end", a space and the picture marker are left.
    EXPECT_EQ(doc.Text(), "body end [Picture]");
    EXPECT_EQ(doc.m_strTitle, "Caf\u00e9 log");
    EXPECT_EQ(doc.m_strAuthor, "Ann");
    // The information group has no subject, so the field stays empty. Operator and company have no
    // part in the checked fields.
    EXPECT_EQ(doc.m_strSubject, "");
    EXPECT_EQ(doc.m_strKeywords, "k1");
    // Side texts come in file order, each closed by a line break, and without formatting: the bold
    // "Top" is plain here. The author of the remark and the shape's type number are not text and
    // stay out.
    EXPECT_EQ(doc.m_strAside, "Top line\ntwo\nFoot\nnote\ttext\nremark\nboxed\n");
    // The picture marker is a run of its own, whatever its format.
    ASSERT_EQ(doc.m_Paragraphs.size(), 1u);
    EXPECT_TRUE(doc.m_Paragraphs[0].m_Runs.back().m_bPicture);
    EXPECT_FALSE(doc.m_Paragraphs[0].m_Runs.front().m_bPicture);
}

TEST(RtfReader, NotRichTextIsNotRead) {
    CRichDocument doc;
    // 0 stands for input that isn't rich text, where ExtractRtfText gives -1 and a reason.
    EXPECT_EQ(ReadRtf("plain text", doc), 0);
    EXPECT_TRUE(doc.m_Paragraphs.empty());
}

TEST(RtfReader, HostileInputIsReadWithoutACrash) {
    // Deep groups: the text beyond the nesting limit is skipped, the rest is read.
    std::string deep = "{\\rtf1 a";
    // Each group adds one level and holds an "x". All are closed again, so the final "b" is back
    // at the level of the "a"; it is read only if the reader goes on counting braces in the part
    // it skips.
    for (int i = 0; i < 100000; ++i) deep += "{x";
    for (int i = 0; i < 100000; ++i) deep += "}";
    deep += "b}";
    CRichDocument doc;
    ASSERT_EQ(ReadRtf(deep, doc), 1);
    EXPECT_EQ(doc.Text().substr(0, 1), "a");
    EXPECT_EQ(doc.Text().back(), 'b');

    // Huge numbers are clamped.
    ASSERT_EQ(ReadRtf(R"({\rtf1\fs99999999999999999999999{\uc99999999999 \u99999999999999?x}\li-99999999999999 y\cf999999999 z})",
                      doc),
              1);
    EXPECT_NE(doc.Text().find('z'), std::string::npos);
    // A size that overflowed could come out negative or zero; a clamped one stays usable.
    EXPECT_GT(doc.m_Paragraphs[0].m_Runs.back().m_Format.m_nHalfPoints, 0);

    // A hostile table: deep rows, cells with no row, a row with no cells, a truncated row.
    std::string table = "{\\rtf1 ";
    // Each round gives a cell position too large for an int, a \cell three groups deep and a
    // second \row without a row. The tail adds cells outside a row and ends inside a hex escape
    // that has no digits.
    for (int i = 0; i < 5000; ++i) table += "\\trowd\\cellx99999999999{{{a\\cell}}}\\row\\row";
    table += "\\cell\\cell\\nestcell\\nestrow\\trowd\\cellx1 b\\cell {\\'";
    ASSERT_EQ(ReadRtf(table, doc), 1);
    // At least one paragraph for each of the 5000 rounds: the extra \row words must not make the
    // reader drop rows.
    EXPECT_GE(doc.m_Paragraphs.size(), 5000u);

    // Every prefix of a real file: what could be read, never more paragraphs than the whole.
    const std::string bytes = ReadFixture("orchard.rtf");
    CRichDocument whole;
    ReadRtf(bytes, whole);
    // Five bytes, "{\rtf", are the shortest prefix tried, and each must still be taken as rich
    // text. The step of 7 makes the cuts fall at changing places within control words, escapes and
    // groups.
    for (size_t n = 5; n < bytes.size(); n += 7) {
        CRichDocument part;
        ASSERT_EQ(ReadRtf(std::string_view(bytes).substr(0, n), part), 1);
        EXPECT_LE(part.m_Paragraphs.size(), whole.m_Paragraphs.size());
    }

    // Stray bytes: a "}" too many, NUL bytes, a backslash at the very end.
    ASSERT_EQ(ReadRtf(std::string("{\\rtf1 a}}}b\0c\\", 15), doc), 1);
    // The first "}" closes the document and all after it is ignored. The length 15 is given
    // because the literal holds a NUL, at which a plain C string would end. Nothing of the big
    // table is left in doc, so ReadRtf starts the document anew on each call.
    EXPECT_EQ(doc.Text(), "a");
}

}  // namespace
}  // namespace tallowfin
