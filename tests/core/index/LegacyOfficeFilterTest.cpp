// The Office 97-2003 filter over the documents LibreOffice made (fixtures/legacy, see
// make-legacy.sh there) and over compound files built here: Word's 8-bit and UTF-16
// pieces, its marks and fields, Word 6/95, Excel's shared strings across CONTINUE
// records and its numbers, PowerPoint's text atoms, and every refusal with its reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/index/CompoundBuilder.h"
#include "core/index/IndexFormat.h"
#include "core/index/LegacyOfficeFilter.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using ::testing::HasSubstr;
using namespace testing;

std::string Legacy(const std::string& name) {
    return TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/legacy/" + name);
}

std::string Text(const std::string& bytes) {
    std::string text, reason;
    EXPECT_EQ(ExtractLegacyOfficeText(bytes, text, reason), 1) << reason;
    return text;
}

std::string Refusal(const std::string& bytes) {
    std::string text, reason;
    EXPECT_EQ(ExtractLegacyOfficeText(bytes, text, reason), -1) << text;
    EXPECT_TRUE(text.empty());
    return reason;
}

void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
    size_t at = 0;
    for (const std::string& p : pieces) {
        size_t found = text.find(p, at);
        ASSERT_NE(found, std::string::npos) << "\"" << p << "\" missing after offset " << at << " in:\n" << text;
        at = found + p.size();
    }
}

// ---- hand-made documents ---------------------------------------------------------------------

// A Word 97 document: the WordDocument stream with its FIB and its text at 0x400, and a
// "1Table" stream with the Clx of the pieces: (8-bit?, bytes at their place in the
// stream). flags adds to fWhichTblStm.
std::string Word97(const std::vector<std::pair<bool, std::string>>& pieces, uint32_t flags = 0, uint32_t clxAt = 0,
                   bool withTable = true) {
    std::string main(0x400, '\0');
    PutLe16(main, 0, 0xA5EC);
    PutLe16(main, 2, 0xC1);
    PutLe16(main, 0x0A, 0x0200 | flags);
    PutLe16(main, 0x20, 14);
    PutLe16(main, 0x3E, 22);
    PutLe16(main, 0x98, 93);
    std::string cps = Le32s(0), pcds;
    uint32_t cp = 0;
    for (const auto& [eightBit, bytes] : pieces) {
        const uint32_t at = static_cast<uint32_t>(main.size());
        main += bytes;
        cp += static_cast<uint32_t>(eightBit ? bytes.size() : bytes.size() / 2);
        cps += Le32s(cp);
        pcds += Le16s(0) + Le32s(eightBit ? (at * 2) | 0x40000000u : at) + Le16s(0);
    }
    const std::string plc = cps + pcds;
    const std::string table = std::string("\x01\x02\x00\xAA\xBB", 5) + "\x02" + Le32s(static_cast<uint32_t>(plc.size())) + plc;
    PutLe32(main, 0x1A2, clxAt);
    PutLe32(main, 0x1A6, static_cast<uint32_t>(table.size()));
    if (!withTable) return MakeCompoundFile({{"WordDocument", main}});
    return MakeCompoundFile({{"WordDocument", main}, {"1Table", table}});
}

// A Word 6/95 document whose text is the 8-bit bytes from fcMin to fcMac.
std::string Word6(const std::string& text, uint32_t flags = 0) {
    std::string main(0x300, '\0');
    PutLe16(main, 0, 0xA5DC);
    PutLe16(main, 2, 101);
    PutLe16(main, 0x0A, flags);
    PutLe32(main, 0x18, 0x300);
    PutLe32(main, 0x1C, 0x300 + static_cast<uint32_t>(text.size()));
    return MakeCompoundFile({{"WordDocument", main + text}});
}

std::string Record(uint32_t type, const std::string& data) {
    return Le16s(type) + Le16s(static_cast<uint32_t>(data.size())) + data;
}
std::string Cell(uint32_t row, uint32_t col) { return Le16s(row) + Le16s(col) + Le16s(15); }
std::string Bof() { return Record(0x0809, Le16s(0x0600) + Le16s(5) + std::string(12, '\0')); }

std::string Workbook(const std::string& records) { return MakeCompoundFile({{"Workbook", Bof() + records + Record(0x000A, "")}}); }

TEST(LegacyOfficeFilterTest, EachFormatGivesItsTextInReadingOrder) {
    ExpectInOrder(Text(Legacy("ledger.doc")),
                  {"Lighthouse Ledger\n",  // the title of the summary information
                   "Lighthouse Ledger\n", "The keeper trimmed the wick at dusk and logged the weather.\n",
                   "Caf\xC3\xA9 cr\xC3\xA8me for the Gr\xC3\xBCnwald crew; \xC3\x9C" "berfahrt nach K\xC3\xB6ln.\n",
                   "north beacon\n", "south beacon\n", "Fog rolled over the breakwater before midnight.\n"});
    ExpectInOrder(Text(Legacy("inventory.xls")), {"Item\n", "Quantity\n", "Note\n", "Teapot\n", "3\n",
                                                  "porcelain glaze\n", "Saucer\n", "12\n", "cobalt rim, chipped\n",
                                                  "Ladle\n", "7\n", "pewter\n"});
    ExpectInOrder(Text(Legacy("voyage.ppt")),
                  {"Voyage of the Kestrel\n", "Provisions: hardtack & lime juice\n", "Crew of eleven sailors\n",
                   "Landfall at Porthleven\n", "Remember to thank the quartermaster\n"});  // notes after the slides
    // The master's placeholder prompts are no text of the presentation.
    EXPECT_THAT(Text(Legacy("voyage.ppt")), ::testing::Not(HasSubstr("Click to edit")));
}

TEST(LegacyOfficeFilterTest, WordPiecesMarksAndFields) {
    // An 8-bit piece in Windows-1252, then a UTF-16 piece with a surrogate pair, a field
    // whose code is left out and whose result stays, and Word's marks.
    const std::string wide = Utf16("K") + std::string("\xF6\x00", 2) + Utf16("ln ") + std::string("\x3D\xD8\x00\xDE", 4) +
                             Utf16(" \x13 HYPERLINK gone \x14shown\x15 a\x07" "b\x0B" "c\x1E" "d\x1F" "e\x02" "f\x0D");
    EXPECT_EQ(Text(Word97({{true, "Caf\xE9 \x93q\x94 "}, {false, wide}})),
              "Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D K\xC3\xB6ln \xF0\x9F\x98\x80 shown a\nb\nc-de f\n");
    // Word 6/95: the 8-bit text between fcMin and fcMac.
    EXPECT_EQ(Text(Word6("Stra\xDF" "e nach Z\xFCrich\x0D")), "Stra\xC3\x9F" "e nach Z\xC3\xBCrich\n");
}

TEST(LegacyOfficeFilterTest, ExcelStringsAcrossContinuationsAndNumbers) {
    // Two shared strings; the second begins 8-bit in the SST record and continues as
    // UTF-16 in a CONTINUE record behind its new flags byte.
    const std::string sst = Record(0x00FC, Le32s(2) + Le32s(2) + Le16s(5) + std::string(1, '\0') + "amber" + Le16s(7) +
                                               std::string(1, '\0') + "lan") +
                            Record(0x003C, "\x01" + Utf16("tern"));
    const std::string cells = Record(0x00FD, Cell(0, 0) + Le32s(1)) + Record(0x00FD, Cell(0, 1) + Le32s(0)) +
                              Record(0x027E, Cell(1, 0) + Le32s((42u << 2) | 2)) +      // RK integer
                              Record(0x027E, Cell(1, 1) + Le32s((1234u << 2) | 3)) +    // RK integer / 100
                              Record(0x00BD, Le16s(2) + Le16s(0) + Le16s(15) + Le32s((5u << 2) | 2) + Le16s(15) +
                                                 Le32s((6u << 2) | 2) + Le16s(1)) +     // MULRK
                              Record(0x0203, Cell(3, 0) + std::string("\x00\x00\x00\x00\x00\x00\x0C\x40", 8)) +  // 3.5
                              Record(0x0204, Cell(4, 0) + Le16s(4) + std::string(1, '\0') + "kelp") + Record(0x0085, Le32s(0) + std::string(2, '\0') + "\x05" + std::string(1, '\0') + "Stock");
    EXPECT_EQ(Text(Workbook(sst + cells)), "lantern\namber\n42\n12.34\n5\n6\n3.5\nkelp\nStock\n");
}

TEST(LegacyOfficeFilterTest, PowerPointTextAtomsInRecordOrder) {
    const std::string chars = Utf16("Slide one\rsecond line");
    const std::string atoms = Le16s(0) + Le16s(0x0FA0) + Le32s(static_cast<uint32_t>(chars.size())) + chars + Le16s(0) +
                              Le16s(0x0FA8) + Le32s(4) + "caf\xE9" + Le16s(0) + Le16s(0x0FBA) + Le32s(4) + Utf16("no");
    const std::string stream = Le16s(0x000F) + Le16s(0x03E8) + Le32s(static_cast<uint32_t>(atoms.size())) + atoms;
    EXPECT_EQ(Text(MakeCompoundFile({{"PowerPoint Document", stream}})), "Slide one\nsecond line\ncaf\xC3\xA9\n");
}

TEST(LegacyOfficeFilterTest, EncryptedDamagedAndForeignFilesAreRefused) {
    const std::string doc = Legacy("ledger.doc");
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"plain text", "just some words, no compound file at all", "not a readable compound file"},
        {"truncated", doc.substr(0, 600), "not a readable compound file"},
        {"no known stream", MakeCompoundFile({{"Contents", "words"}}), "holds no Word, Excel or PowerPoint document"},
        {"encrypted Word", Word97({{true, "secret"}}, 0x0100), "the document is encrypted"},
        {"encrypted Word 6", Word6("secret", 0x0100), "the document is encrypted"},
        {"piece table outside", Word97({{true, "words"}}, 0, 4000), "its piece table lies outside its table stream"},
        {"no table stream", Word97({{true, "words"}}, 0, 0, false), "its table stream is missing"},
        {"encrypted workbook", Workbook(Record(0x002F, std::string(6, '\0'))), "the workbook is encrypted"},
        {"no workbook BOF", MakeCompoundFile({{"Workbook", Record(0x0204, Cell(0, 0) + Le16s(1) + std::string(1, '\0') + "x")}}),
         "does not begin a workbook"},
        {"encrypted presentation", MakeCompoundFile({{"PowerPoint Document", ""}, {"EncryptedSummary", "x"}}),
         "the presentation is encrypted"},
    };
    for (const Case& c : cases) EXPECT_THAT(Refusal(c.bytes), HasSubstr(c.reason)) << c.what;
}

TEST(LegacyOfficeFilterTest, TheNameSuggestsAndTheContentDecides) {
    for (const char* name : {"a.doc", "B.DOT", "c.xls", "d.Xlt", "e.ppt", "f.pps", "g.pot"})
        EXPECT_EQ(LegacyOfficeTypeOfName(name), kTypeLegacyOffice) << name;
    for (const char* name : {"a.docx", "b.rtf", "c", "d.doc.txt"}) EXPECT_EQ(LegacyOfficeTypeOfName(name), 0) << name;
    TempDir dir;
    EXPECT_EQ(LegacyOfficeTypeOfFile(dir.Write("real.doc", Legacy("ledger.doc"))), kTypeLegacyOffice);
    EXPECT_EQ(LegacyOfficeTypeOfFile(dir.Write("rich.doc", "{\\rtf1 rich text saved as .doc}")), 0);
    EXPECT_EQ(LegacyOfficeTypeOfFile(dir.Write("short.doc", "\xD0\xCF")), 0);
}

}  // namespace
}  // namespace tallowfin
