// The EPUB filter: an office suite's book, the spine's order and references, and the
// books it refuses.
#include "core/index/EpubFilter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/index/IndexFormat.h"
#include "OfficeZip.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::CZipMember;
using testing::MakeZip;
using testing::TempDir;
using ::testing::HasSubstr;

// The package document lies in "Book/", so manifest references in these tests are resolved from
// there and not from the root of the archive.
const char* const kContainer =
    "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"Book/package.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
    "</container>";

// The three parts are inserted as raw XML, so the caller escapes its text. Empty parts still give
// a well-formed package, which is how the empty spine case below is made.
std::string Opf(const std::string& metadata, const std::string& manifest, const std::string& spine) {
    return "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" + metadata + "</metadata><manifest>" + manifest +
           "</manifest><spine>" + spine + "</spine></package>";
}

// The head title is the same in each chapter, so it shows up in the expected text as a line "t"
// before the chapter's body.
std::string Chapter(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
           "</head><body>" + body + "</body></html>";
}

TEST(EpubFilterTest, OfficeSuiteBookGivesItsTitleAuthorAndChapter) {
    const std::string bytes = TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/epub/harbour.epub");
    std::string text, reason;
    ASSERT_EQ(ExtractEpubText(bytes, text, reason), 1) << reason;
    // The title stands twice, first from the book's metadata and then from the chapter. The text
    // is UTF-8, and list entries and table-like short pieces each come out on a line of their own.
    EXPECT_EQ(text,
              "Harbour Almanac\nMarguerite Quillfeather\nHarbour Almanac\n"
              "The caf\u00e9 on the quay served cr\u00e8me br\u00fbl\u00e9e to the Gr\u00fcnwald crew; "
              "\u201csmoked kippers\u201d were \u2018famous\u2019.\n"
              "Schiffsf\u00fchrer \u00d8ystein counted the lighthouse 1 beams at dusk.\n"
              "The keeper trimmed the wick.\n"
              "north beacon\nsoutherly gale\n\u00c5ngstr\u00f6m\nna\u00efve fa\u00e7ade\n"
              "Fog rolled over the breakwater before midnight.\n"
              "1 Footnote about the breakwater.\n");
}

TEST(EpubFilterTest, ChaptersAreReadInSpineOrderByTheirReferences) {
    // The references are resolved from "Book/": "../Other/two%20parts.xhtml#start" becomes
    // "Other/two parts.xhtml", with the escape decoded and the fragment dropped.
    // "../../escape.xhtml" would climb above the root of the archive.
    const std::string opf =
        Opf("<dc:creator>Second Author</dc:creator><dc:title>Logbook</dc:title><dc:subject>tides</dc:subject>"
            "<dc:creator>First Author</dc:creator>",
            "<item id=\"a\" href=\"Text/one.xhtml\" media-type=\"application/xhtml+xml\"/>"
            "<item id=\"b\" href=\"../Other/two%20parts.xhtml#start\" media-type=\"application/xhtml+xml\"/>"
            "<item id=\"pic\" href=\"Images/cover.svg\" media-type=\"image/svg+xml\"/>"
            "<item id=\"out\" href=\"../../escape.xhtml\" media-type=\"application/xhtml+xml\"/>",
            "<itemref idref=\"b\"/><itemref idref=\"pic\"/><itemref idref=\"a\"/><itemref idref=\"out\"/>"
            "<itemref idref=\"a\"/><itemref idref=\"missing\"/>");
    const std::string book = MakeZip({{"mimetype", "application/epub+zip"},
                                      {"META-INF/container.xml", kContainer},
                                      {"Book/package.opf", opf},
                                      {"Book/Text/one.xhtml", Chapter("<p>First harbour</p>")},
                                      {"Other/two parts.xhtml", Chapter("<p>Second &amp; last</p>")},
                                      {"Book/Images/cover.svg", "<svg><text>cover words</text></svg>"}});
    ASSERT_FALSE(book.empty());
    std::string text, reason;
    ASSERT_EQ(ExtractEpubText(book, text, reason), 1) << reason;
    // The title leads although a creator precedes it in the package, then come the creators in
    // their own order and the subject. The spine puts b before a, against the manifest. The
    // picture, the reference out of the archive, the second mention of a and the unknown id add
    // nothing, and none of them makes the book fail.
    EXPECT_EQ(text, "Logbook\nSecond Author\nFirst Author\ntides\nt\nSecond & last\nt\nFirst harbour\n");
}

TEST(EpubFilterTest, BooksThatCannotBeReadAreRefusedWithTheirReason) {
    const std::string opf = Opf("<dc:title>Locked</dc:title>",
                                "<item id=\"a\" href=\"one.xhtml\" media-type=\"application/xhtml+xml\"/>",
                                "<itemref idref=\"a\"/>");
    // Names the chapter by its full path in the archive, not by the href of the manifest, and the
    // refusal quotes that path.
    const std::string encryption =
        "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
        "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:CipherData>"
        "<enc:CipherReference URI=\"Book/one.xhtml\"/></enc:CipherData></enc:EncryptedData></encryption>";
    // Each archive gets one step further than a simpler failure would. The first 40 bytes of a zip
    // still begin with its signature but lack the central directory, so the reason differs from
    // that for plain words. The last chapter is 3 MiB of spaces and an "x", which deflate can
    // shrink about a thousandfold.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not a zip", "plain words", "not a zip archive"},
        {"truncated", MakeZip({{"META-INF/container.xml", kContainer}}).substr(0, 40), "not a readable zip archive"},
        {"no container", MakeZip({{"mimetype", "application/epub+zip"}}), "no META-INF/container.xml"},
        {"no package document", MakeZip({{"META-INF/container.xml", kContainer}}), "Book/package.opf is missing"},
        {"broken package document",
         MakeZip({{"META-INF/container.xml", kContainer}, {"Book/package.opf", "<package><spine>"}}),
         "not well-formed XML"},
        {"empty spine",
         MakeZip({{"META-INF/container.xml", kContainer}, {"Book/package.opf", Opf("", "", "")}}),
         "names no chapter"},
        {"encrypted chapter",
         MakeZip({{"META-INF/container.xml", kContainer},
                  {"META-INF/encryption.xml", encryption},
                  {"Book/package.opf", opf},
                  {"Book/one.xhtml", "\x01\x02 scrambled"}}),
         "encrypted: Book/one.xhtml"},
        {"zip bomb",
         MakeZip({{"META-INF/container.xml", kContainer},
                  {"Book/package.opf", opf},
                  {"Book/one.xhtml", std::string(size_t{3} << 20, ' ') + "x"}}),
         "zip bomb"},
    };
    for (const auto& c : cases) {
        // The old text must be gone after a refusal, so a caller cannot index what an earlier
        // document left behind.
        std::string text = "old", reason;
        EXPECT_EQ(ExtractEpubText(c.bytes, text, reason), -1) << c.what;
        // Compared as a part of the message, which leaves the wording around it free to change.
        EXPECT_THAT(reason, HasSubstr(c.reason)) << c.what;
        EXPECT_TRUE(text.empty()) << c.what;
    }
}

// The type comes from the name alone, without opening a file. Case does not matter, but the name
// has to end in the whole extension with its dot: "epub" and "a.epub.txt" both give 0.
TEST(EpubFilterTest, TheNameDecides) {
    for (const char* name : {"a.epub", "B.EPUB"}) EXPECT_EQ(EpubTypeOfName(name), kTypeEpub) << name;
    for (const char* name : {"a.epub.txt", "epub", "a.epu", "a.epubx"}) EXPECT_EQ(EpubTypeOfName(name), 0) << name;
}

}  // namespace
}  // namespace tallowfin
