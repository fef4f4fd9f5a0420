// The rich text filter: the text of an office suite's rich text, what it refuses, and
// which files it reads.
#include "core/index/RtfFilter.h"

#include <gtest/gtest.h>

#include "core/index/IndexFormat.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

TEST(RtfFilterTest, OfficeSuiteDocumentGivesItsInformationParagraphsAndSideText) {
    // Read as raw bytes; the filter decodes the characters itself, so the expected text is UTF-8.
    const std::string bytes = TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/rtf/harbour.rtf");
    std::string text, reason;
    ASSERT_EQ(ExtractRtfText(bytes, text, reason), 1) << reason;
    // The information lines come first, so "Harbour Almanac" stands twice: as information and as
    // the first paragraph. Cells of a table row are parted by tabs. Header, footer, footnote and
    // remark follow the last paragraph, wherever the file has them.
    EXPECT_EQ(text,
              "Harbour Almanac\nTidewater records\nMarguerite Quillfeather\nbarnacles\n"
              "Harbour Almanac\n"
              "The caf\u00e9 on the quay served cr\u00e8me br\u00fbl\u00e9e to the Gr\u00fcnwald crew; "
              "\u201csmoked kippers\u201d were \u2018famous\u2019.\n"
              "Schiffsf\u00fchrer \u00d8ystein counted the lighthouse beams at dusk.\n"
              "The keeper trimmed the wick.\n"
              "north beacon\tsoutherly gale\n"
              "\u00c5ngstr\u00f6m\tna\u00efve fa\u00e7ade\n"
              "Fog rolled over the breakwater before midnight.\n"
              "Wharfside header line\nGangplank footer line\n\tFootnote about the breakwater.\n"
              "Marginal remark on tides.\n");
}

TEST(RtfFilterTest, LineBreaksAndPicturesAndRefusals) {
    std::string text, reason;
    // The text for the index differs from what ReadRtf shows: \line gives a line break instead of
    // U+2028, and the picture a space instead of [Picture]. Without that space "twothree" would be
    // one word.
    ASSERT_EQ(ExtractRtfText(R"({\rtf1 one\line two{\pict\pngblip 0102}three\par})", text, reason), 1);
    EXPECT_EQ(text, "one\ntwo three\n");
    // text still holds the result of the call above, so finding it empty proves that a refusal
    // clears it.
    EXPECT_EQ(ExtractRtfText("plain text", text, reason), -1);
    EXPECT_EQ(reason, "not rich text: the file does not begin with {\\rtf");
    EXPECT_TRUE(text.empty());
}

TEST(RtfFilterTest, TheNameSuggestsAndTheFirstBytesDecide) {
    TempDir dir;
    // Both conditions must hold. An .rtf or .doc name lets the file be looked at, and its first
    // bytes must then be rich text; the same bytes under a .txt name give 0, as does a missing
    // file.
    EXPECT_EQ(RtfTypeOfFile("a.rtf", dir.Write("a.rtf", "{\\rtf1 x}")), kTypeRtf);
    EXPECT_EQ(RtfTypeOfFile("B.RTF", dir.Write("B.RTF", "{\\rtf1 x}")), kTypeRtf);
    EXPECT_EQ(RtfTypeOfFile("saved.doc", dir.Write("saved.doc", "{\\rtf1 x}")), kTypeRtf);
    EXPECT_EQ(RtfTypeOfFile("plain.rtf", dir.Write("plain.rtf", "just text")), 0);
    EXPECT_EQ(RtfTypeOfFile("notes.txt", dir.Write("notes.txt", "{\\rtf1 x}")), 0);
    EXPECT_EQ(RtfTypeOfFile("gone.rtf", dir / "gone.rtf"), 0);
}

}  // namespace
}  // namespace tallowfin
