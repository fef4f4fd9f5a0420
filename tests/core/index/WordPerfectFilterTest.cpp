// The WordPerfect filter over files built here from the layout: the prefix, the
// index area with its packets, and a document area of codes.
#include "core/index/WordPerfectFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Builds small WordPerfect files in memory and checks the text that comes out of them. Le32, B,
// Prefix and SimpleFile assemble the bytes; FileWithSubDocument adds an index entry and a packet
// that SubDocReference can point to from the document area. Most tests call ExtractWPDText
// directly through the fixture's Extract, while the last ones write files to disk and go through
// the loaders of the indexer and the search, which differ in how they report failure. Damaged
// input has a large share: the text must end cleanly and stay within the size of the file.
std::string Le32(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>((v >> 24) & 0xFF)};
}

// Takes ints so that codes above 0x7F can be listed without narrowing errors. Zero bytes are kept,
// which a string literal passed as a C string would cut off.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// The prefix: byte 0 0xFF, "WPC", the document area offset, product type 1.
std::string Prefix(uint32_t docOffset, int productType = 1) {
    // Nine bytes in all: the signature at 0 to 3, the offset at 4 to 7, the product type at 8.
    // FileWithSubDocument relies on this when it patches the offset in place.
    return "\xFF" "WPC" + Le32(docOffset) + static_cast<char>(productType);
}

// A file whose document area follows a 16-byte prefix.
std::string SimpleFile(const std::string& doc) {
    std::string f = Prefix(16);
    // Pads the nine prefix bytes with zeros, so the document starts at 16, the offset that Extract
    // assumes by default.
    f.resize(16, '\0');
    return f + doc;
}

// A file with an index area: entry k points at a packet whose sub-document text is
// subText; the document area starts after the packet.
struct SubDocFile {
    std::string bytes;
    // The same value as in the prefix. Tests must hand it to Extract, whose default of 16 fits
    // SimpleFile only.
    uint32_t docOffset;
};

// Index entries are 14 bytes long from offset 512, with the packet's offset at byte 10 of the
// entry. For k = 2 the entry is at 540, its pointer at 550, and the packet follows the index at
// 554. Entries before k stay zero.
SubDocFile FileWithSubDocument(int k, const std::string& subText, const std::string& doc) {
    std::string f = Prefix(0);
    const uint32_t indexEnd = 512 + 14 * (k + 1);
    f.resize(indexEnd, '\0');
    const uint32_t packet = indexEnd;
    f.replace(512 + 14 * k + 10, 4, Le32(packet));
    // Q counts from the start of the packet: 2 skipped bytes, 4 of Q and 4 of L put the text at
    // 10.
    const uint32_t q = 10;  // 2 bytes skipped, Q, L; the text right after
    f += B({0, 0}) + Le32(q) + Le32(static_cast<uint32_t>(subText.size())) + subText;
    const auto docOffset = static_cast<uint32_t>(f.size());
    // The document offset is known only once the packet is in place, so the 0 given to Prefix is
    // overwritten here.
    f.replace(4, 4, Le32(docOffset));
    return {f + doc, docOffset};
}

// A 0xD7 reference with s = 0 to index entry k, n = 12 (four trailing bytes dropped).
std::string SubDocReference(int k) {
    // The entry number is stored low byte first, in bytes 6 and 7: 1000 becomes 0xE8, 0x03. The
    // count of 12 covers the whole reference, from 0xD7 to the last 'y'.
    return B({0xD7, 0x00, 12, 'x', 'x', 'x', k & 0xFF, k >> 8, 'y', 'y', 'y', 'y'});
}

class WordPerfectFilterTest : public ::testing::Test {
protected:
    // Also checks on each call that the return value is the length of the text. A call expected to
    // return -1 therefore can't go through here.
    std::string Extract(const std::string& file, uint32_t docOffset = 16) {
        std::string text;
        int n = ExtractWPDText(m_app, file, docOffset, text);
        EXPECT_EQ(n, static_cast<int>(text.size()));
        return text;
    }

    // Must stay declared before m_app, which is constructed from it.
    CScriptedPrompt m_prompt;
    CTallowfinApp m_app{m_prompt};
    TempDir m_dir;
};

TEST_F(WordPerfectFilterTest, CodesOfTheDocumentArea) {
    struct Case {
        const char* name;
        std::string doc;
        std::string text;
    };
    // Counts include the code itself and the bytes before the data: 0xE0, 0x01, 6 and three
    // letters make six bytes. A 0xD0 or 0xD2 whose next byte is above 28 has already consumed the
    // byte after it as n, so that byte is lost and the one above 28 is handled as a code. In the
    // chained case the first 0xD0 takes 0xD0 and 'n'; the second 0xD0 then reads subgroup 10 with
    // count 3 and gives tab, bar and blank.
    const std::vector<Case> cases = {
        {"printable characters", "Hello,World!~", "Hello,World!~"},
        {"0x20 and control bytes dropped", "a b\tc\nd" + B({0x7F, 0x00}) + "e", "abcde"},
        {"0x80 and 0x81 blanks", "one" + B({0x80}) + "two" + B({0x81}) + "three", "one two three"},
        {"0x84 hyphen", "well" + B({0x84}) + "known", "well-known"},
        {"newline codes", "a" + B({0xCC}) + "b" + B({0xCF}) + "c" + B({0x88, 0x89, 0xB4}) + "d",
         "a\nb\nc\n\n\nd"},
        {"ignored single-byte codes", "a" + B({0x82, 0x90, 0xB3}) + "b", "ab"},
        {"0xE0 tab and counted skip", "a" + B({0xE0, 0x01, 6, 'X', 'Y', 'Z'}) + "b", "a\tb"},
        {"0xE1 and 0xE2 skip", "a" + B({0xE1, 0x01, 5, 'X', 'Y', 0xE2, 0x00, 3}) + "b", "ab"},
        {"length below 3 skips nothing", "a" + B({0xE1, 0x01, 1}) + "b", "ab"},
        {"0xF0 set 0 printable", "x" + B({0xF0, 'Q', 0, 0xF0}) + B({0xF0, ' ', 0, 0xF0}) + "y", "xQ y"},
        {"0xF0 set 0 outside printable", "x" + B({0xF0, 0x7F, 0, 0xF0, 0xF0, 0x10, 0, 0xF0}) + "y", "x  y"},
        {"0xF0 other sets give blanks", "x" + B({0xF0, 'A', 1, 0xF0, 0xF0, 0x25, 8, 0xF0}) + "y", "x  y"},
        {"discard until the same code", "a" + B({0xF1, 'h', 'i', 0xF2, 0xF1}) + "b" + B({0xFF, 'z', 0xFF}) + "c",
         "abc"},
        {"other discard-until codes", B({0xF2, 'x', 0xF2, 0xF3, 'x', 0xF3, 0xFB, 'x', 0xFB, 0xFC, 'x', 0xFC}) + "k",
         "k"},
        {"0xD0 subgroup newline", "a" + B({0xD0, 4, 5, 'X', 'Y'}) + "b", "a\nb"},
        {"0xD2 subgroup tab bar blank", "a" + B({0xD2, 10, 4, 'X'}) + "b", "a\t| b"},
        {"0xD0 subgroups 20 to 22 blanks", B({0xD0, 20, 3, 0xD0, 21, 3, 0xD0, 22, 3}) + "b", "   b"},
        {"0xD0 subgroups appending nothing", B({0xD0, 0, 3, 0xD0, 17, 3, 0xD0, 18, 3, 0xD0, 19, 3}) + "b", "b"},
        {"0xD0 subgroups 1, 9, 11, 16, 23, 28 newlines",
         B({0xD0, 1, 3, 0xD0, 9, 3, 0xD0, 11, 3, 0xD0, 16, 3, 0xD0, 23, 3, 0xD0, 28, 3}), "\n\n\n\n\n\n"},
        {"0xD0 with a byte above 28 is the next code, n dropped", "a" + B({0xD0, 'B', 0x07}) + "C", "aBC"},
        {"0xD2 with a newline code above 28", "a" + B({0xD2, 0xCC, 'Z'}) + "b", "a\nb"},
        {"0xD0 above 28 chains into another subgroup", B({0xD0, 0xD0, 'n', 10, 3}) + "x", "\t| x"},
        {"0xD0 with 29 is an ignored control", "a" + B({0xD0, 29, 'Z'}) + "b", "ab"},
        {"other 0xD1-0xDF codes skip", "a" + B({0xD1, 1, 4, 'X', 0xD3, 1, 5, 'X', 'Y', 0xDF, 0, 3}) + "b", "ab"},
        {"0xD7 with s not 0 is a counted skip", "a" + B({0xD7, 2, 7, 'X', 'Y', 'Z'}) + "b", "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Extract(SimpleFile(c.doc)), c.text) << c.name;
    }
}

// What a code appends before its skip survives the cut: 0xE0 still gives its tab and subgroup 4
// its newline. 0xF0 without its closing byte gives nothing, even though the character and set were
// there.
TEST_F(WordPerfectFilterTest, TruncatedFilesEndTheTextWhereTheFileEnds) {
    struct Case {
        const char* name;
        std::string doc;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"inside 0xE0", "ab" + B({0xE0, 0x01}), "ab\t"},
        {"counted skip past the end", "ab" + B({0xE1, 0x01, 0xFF, 'c'}), "ab"},
        {"inside 0xF0", "ab" + B({0xF0, 'Q', 0}), "ab"},
        {"discard-until never closed", "ab" + B({0xF1}) + "cdefg", "ab"},
        {"0xD0 without s", "ab" + B({0xD0}), "ab"},
        {"0xD0 without n", "ab" + B({0xD0, 'c'}), "ab"},
        {"0xD0 subgroup skip past the end", "ab" + B({0xD0, 4, 0xFF, 'c'}), "ab\n"},
        {"0xD7 cut after s", "ab" + B({0xD7, 0}), "ab"},
        {"0xD7 cut inside the reference", "ab" + B({0xD7, 0, 12, 'x', 'x', 'x', 0}), "ab"},
        {"0xD7 counted skip past the end", "ab" + B({0xD7, 1, 0xFF, 'x', 'c'}), "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Extract(SimpleFile(c.doc)), c.text) << c.name;
    }
}

TEST_F(WordPerfectFilterTest, DocumentOffsetBoundsTheText) {
    const std::string file = SimpleFile("text");
    EXPECT_EQ(Extract(file, 18), "xt");
    EXPECT_EQ(Extract(file, static_cast<uint32_t>(file.size())), "");
    EXPECT_EQ(Extract(file, 0xFFFFFFF0u), "");  // past the end: nothing, no read outside
    std::string text = "stale";
    // Offset 0 is an error, unlike an offset past the end, which gives an empty text and returns
    // 0.
    EXPECT_EQ(ExtractWPDText(m_app, file, 0, text), -1);
}

// Entry 2 leads to the packet at 554 and its text at 564. The five bytes from 0xD0 vanish without
// a newline, 0x80 gives the blank and 0xCC the newline; then the main text goes on after the 12
// bytes of the reference.
TEST_F(WordPerfectFilterTest, SubDocumentIsInsertedAtItsReference) {
    const auto f = FileWithSubDocument(2, "Foot note" + B({0xD0, 4, 5, 'Q', 'Q', 0x80, 0xCC}) + "end",
                                       "Before" + SubDocReference(2) + "After");
    // Inside a sub-document 0x20 is kept, 0xD0 codes are skipped.
    EXPECT_EQ(Extract(f.bytes, f.docOffset), "BeforeFoot note \nendAfter");
}

// Sub-documents follow rules of their own. 0xF2 leaves a blank before discarding, where the main
// text leaves nothing, and 0xF0 discards up to the next 0xF0 instead of giving a character.
TEST_F(WordPerfectFilterTest, SubDocumentCodes) {
    struct Case {
        const char* name;
        std::string sub;
        std::string text;
    };
    // The expected "\x1f" "a" must stay two literals: joined, the 'a' would be read as another hex
    // digit of the escape.
    const std::vector<Case> cases = {
        {"0x1F kept, 0x1E dropped", B({0x1F, 0x1E}) + "a", "\x1f" "a"},
        {"0x84 and 0x88", "a" + B({0x84, 0x88}) + "b", "a-\nb"},
        {"0xF2 blank then discard", "a" + B({0xF2, 'q', 'z', 'z', 0xF2}) + "b", "a b"},
        {"0xF0 discarded", "a" + B({0xF0, 'Q', 0, 0xF0}) + "b", "ab"},
        {"0xE2 skip", "a" + B({0xE2, 0, 4, 'Z'}) + "b", "ab"},
    };
    for (const auto& c : cases) {
        // The angle brackets show that the main text resumes right after the reference, with
        // nothing lost or added at the seams.
        const auto f = FileWithSubDocument(0, c.sub, "<" + SubDocReference(0) + ">");
        EXPECT_EQ(Extract(f.bytes, f.docOffset), "<" + c.text + ">") << c.name;
    }
}

TEST_F(WordPerfectFilterTest, DamagedSubDocumentPointersKeepTheMainText) {
    // Entry 1000 lies past the end of the file.
    auto f = FileWithSubDocument(0, "Sub", "A" + SubDocReference(1000) + "B");
    EXPECT_EQ(Extract(f.bytes, f.docOffset), "AB");

    // A packet offset past the end of the file.
    f = FileWithSubDocument(0, "Sub", "A" + SubDocReference(0) + "B");
    std::string bad = f.bytes;
    // 512 + 10 is the packet pointer of entry 0.
    bad.replace(512 + 10, 4, Le32(0x7FFFFFF0u));
    EXPECT_EQ(Extract(bad, f.docOffset), "AB");

    // A length that runs past the end of the file reads to the end, then returns.
    bad = f.bytes;
    // With one index entry the packet starts at 512 + 14 = 526, and its length field is 6 bytes
    // in.
    bad.replace(526 + 6, 4, Le32(0xFFFFFFFFu));
    const std::string text = Extract(bad, f.docOffset);
    // The overlong note runs on into the bytes of the document area, so the middle is left open.
    // Only the start of the note and the 'B' after the reference are fixed.
    EXPECT_EQ(text.substr(0, 4), "ASub");
    EXPECT_EQ(text.back(), 'B');

    // A sub-document that never closes a discard-until code still returns.
    f = FileWithSubDocument(0, "S" + B({0xF4}) + "ub", "A" + SubDocReference(0) + "B");
    // 0xF4 discards up to the next 0xF4, which never comes, so "ub" is lost but the main text is
    // not.
    EXPECT_EQ(Extract(f.bytes, f.docOffset), "ASB");
}

// Without a limit, 2000 references to 5000 characters would give 10,000,000 characters from a file
// of 526 + 10 + 5000 + 24,000 = 29,536 bytes. The limit must still let the first note through
// whole.
TEST_F(WordPerfectFilterTest, RepeatedReferencesCannotGrowTheTextPastTheFile) {
    std::string doc;
    for (int i = 0; i < 2000; ++i) doc += SubDocReference(0);
    const auto f = FileWithSubDocument(0, std::string(5000, 'w'), doc);
    const std::string text = Extract(f.bytes, f.docOffset);
    EXPECT_LE(text.size(), f.bytes.size());
    EXPECT_EQ(text.substr(0, 5000), std::string(5000, 'w'));
}

// Damaged files of every shape: whatever the bytes, the filter stays inside them,
// ends, and writes no more than the file holds (run under AddressSanitizer in CI).
TEST_F(WordPerfectFilterTest, ArbitraryBytesStayInsideTheFile) {
    // The fixed seed makes every run draw the same numbers, so a failing round can be repeated.
    std::mt19937 rng(20011);
    const std::string codes = B({0xD0, 0xD2, 0xD7, 0xE0, 0xF0, 0xF1, 0xFF, 0x00, 0x01, 0x02, 0x03, 0x0C});
    for (int round = 0; round < 3000; ++round) {
        const size_t size = 9 + rng() % 700;
        std::string file(size, '\0');
        // About a third of the bytes come from codes, which holds openers, closers and small
        // counts; purely random bytes would seldom form nested or cut-off sequences.
        for (auto& b : file) b = (rng() % 3 == 0) ? codes[rng() % codes.size()] : static_cast<char>(rng());
        // Reaches up to 19 bytes past the end, so offsets outside the file are covered too.
        const auto docOffset = static_cast<uint32_t>(rng() % (size + 20));
        std::string text;
        // Offset 0 would return -1 and fail the length check below, so it is replaced by 1.
        const int n = ExtractWPDText(m_app, file, docOffset == 0 ? 1 : docOffset, text);
        ASSERT_EQ(n, static_cast<int>(text.size()));
        ASSERT_LE(text.size(), file.size());
    }
}

// The offset is returned as stored, not compared with the size: the valid case gives 300 for a
// file of 13 bytes, so bounds are left to the extraction. The signed 64-bit result keeps -1 apart
// from any 32-bit offset.
TEST_F(WordPerfectFilterTest, PrefixCheck) {
    struct Case {
        const char* name;
        std::string bytes;
        int64_t offset;
    };
    const std::vector<Case> cases = {
        {"valid", Prefix(300) + "rest", 300},
        {"byte 0 is any value", std::string(1, '\0') + "WPC" + Le32(16) + "\x01", 16},
        {"signature missing", "\xFF" "WPD" + Le32(16) + "\x01", -1},
        {"product type 2", Prefix(16, 2), -1},
        {"offset 0", Prefix(0), -1},
        {"shorter than the prefix", Prefix(16).substr(0, 8), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(WPDDocumentOffset(c.bytes), c.offset) << c.name;
}

// "WPC" must stand at bytes 1 to 3, and four bytes are enough. A product type of 7 passes here
// although WPDDocumentOffset accepts only files that also pass its own checks, and a missing file
// simply gives false.
TEST_F(WordPerfectFilterTest, IsWordPerfectFileLooksAtTheSignatureOnly) {
    EXPECT_TRUE(IsWordPerfectFile(m_dir.Write("a.wpd", Prefix(16, 7))));
    EXPECT_TRUE(IsWordPerfectFile(m_dir.Write("b.wpd", "xWPC")));
    EXPECT_FALSE(IsWordPerfectFile(m_dir.Write("c.wpd", "WPC plain text")));
    EXPECT_FALSE(IsWordPerfectFile(m_dir.Write("d.wpd", "xWP")));
    EXPECT_FALSE(IsWordPerfectFile(m_dir / "missing.wpd"));
}

TEST_F(WordPerfectFilterTest, IndexerLoaderFillsTextAndLogs) {
    m_app.m_strLocalCFGLocation = m_dir / "tallowfin.cfg";
    ASSERT_TRUE(m_app.OpenLog());
    m_app.m_bCreateLogfile = true;

    // The document is 11 bytes, so the file has 27. The closing 0xD0 takes 3 as its count and
    // hands 0xCC on as a code, which gives the final newline.
    const std::string path = m_dir.Write("doc.wpd", SimpleFile("Hi" + B({0x80}) + "there" + B({0xD0, 0xCC, 3})));
    std::string text;
    EXPECT_EQ(InitializeWPDDocument(m_app, path, text), 1);
    EXPECT_EQ(text, "Hi there\n");

    // A file without the signature and one that can't be opened both return -1; for the second,
    // the log tells the reason.
    EXPECT_EQ(InitializeWPDDocument(m_app, m_dir.Write("plain.wpd", "just text here"), text), -1);
    EXPECT_EQ(InitializeWPDDocument(m_app, m_dir / "gone.wpd", text), -1);
    EXPECT_TRUE(m_prompt.Messages().empty());  // the indexer shows its own message

    // Closed before it is read back, so that no line is still waiting in a buffer.
    m_app.CloseLog();
    const std::string log = TempDir::Read(m_app.m_strLogPath);
    EXPECT_NE(log.find("\nInitializeWPDDocument f="), std::string::npos);
    EXPECT_NE(log.find(" docSize=37 docoffset=16"), std::string::npos);  // 27 bytes + 10
    EXPECT_NE(log.find("\nStart filter:"), std::string::npos);
    // The chained codes share a line: 0xD0 is logged first, then the 0xCC it handed on.
    EXPECT_NE(log.find("\nc=d0c=cc"), std::string::npos);
    // 9 is the length of the extracted text "Hi there\n", not of the file.
    EXPECT_NE(log.find("\nExtractWPDText docsize=9"), std::string::npos);
    EXPECT_NE(log.find("\nCould not open file:\n\t" + (m_dir / "gone.wpd")), std::string::npos);
}

TEST_F(WordPerfectFilterTest, SearchLoaderShowsItsMessages) {
    std::string text;
    const std::string good = m_dir.Write("doc.wpd", SimpleFile("word" + B({0x80}) + "two"));
    EXPECT_EQ(LoadWPDDocument(m_app, good, text), 1);
    EXPECT_EQ(text, "word two");

    const std::string plain = m_dir.Write("plain.wpd", "not a WordPerfect file");
    EXPECT_EQ(LoadWPDDocument(m_app, plain, text), -1);
    const std::string missing = m_dir / "missing.wpd";
    EXPECT_EQ(LoadWPDDocument(m_app, missing, text), -1);
    // The whole list is compared, so the successful load must have shown nothing and each failure
    // exactly one message, in this order.
    EXPECT_EQ(m_prompt.Texts(), (std::vector<std::string>{
                                    plain + "\nhas a WPD extension but is not a WordPerfect file.\n",
                                    missing + "\nCould not open the WordPerfect file.\n",
                                }));
}

// The index and the search must see the same text, or a hit from one would not be found by the
// other. The literal is checked as well, since two loaders with the same mistake would still
// agree.
TEST_F(WordPerfectFilterTest, IndexerAndSearchLoadersGiveTheSameText) {
    const auto f = FileWithSubDocument(1, "note text", "Main" + B({0x80}) + "body" + SubDocReference(1) + "tail");
    const std::string path = m_dir.Write("doc.wpd", f.bytes);
    std::string indexed, searched;
    ASSERT_EQ(InitializeWPDDocument(m_app, path, indexed), 1);
    ASSERT_EQ(LoadWPDDocument(m_app, path, searched), 1);
    EXPECT_EQ(indexed, "Main bodynote texttail");
    EXPECT_EQ(indexed, searched);
}

}  // namespace
}  // namespace tallowfin
