// The office document filter over the documents LibreOffice made (fixtures/office,
// see make-office.sh there) and over hostile archives built here: the text each
// format gives, the type its content gives, and every refusal with its reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/index/IndexFormat.h"
#include "core/index/OfficeXmlFilter.h"
#include "core/index/OfficeZip.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::CZipMember;
using testing::TempDir;

// The bytes of one fixture. TALLOWFIN_TEST_DATA is a string the build supplies, the root the
// fixture folders hang from.
std::string Office(const std::string& name) {
    return TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/office/" + name);
}

// Extracts text that is expected to be accepted. EXPECT is used because a fatal ASSERT can't stand
// in a function that returns a value, so after a refusal the caller still gets whatever text there
// is, and the printed reason tells why its own comparison fails too.
std::string Text(const std::string& bytes) {
    std::string text, reason;
    EXPECT_EQ(ExtractOfficeText(bytes, text, reason), 1) << reason;
    return text;
}

// The pieces must appear in this order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
    // The search resumes behind the last match, so a piece can't be satisfied by text before or
    // inside an earlier one: "3\n" counts only after "Teapot\n". Other text between the pieces is
    // allowed. A failed ASSERT leaves only this helper, and the caller goes on with its next file.
    size_t at = 0;
    for (const std::string& p : pieces) {
        size_t found = text.find(p, at);
        ASSERT_NE(found, std::string::npos) << "\"" << p << "\" missing after offset " << at << " in:\n" << text;
        at = found + p.size();
    }
}

TEST(OfficeXmlFilterTest, EachFormatGivesItsTextInReadingOrder) {
    // One list serves all three text formats, so they must agree on order and on white space
    // inside a piece. The literal for the German line is split after \x9C because a hex escape
    // takes as many hex digits as follow, and the "be" of the next word would be read as part of
    // it.
    const std::vector<std::string> harbour = {
        "Harbour Report\n",
        "The amber lantern swung over the quay",      // a bold run inside the phrase
        "Fish & chips cost <5> shillings",            // entities decoded
        "A splittered mast",                          // a word split over two runs
        "left bollard\n", "right bollard\n",          // cells end with a line break
        "\xC3\x9C" "berfahrt nach K\xC3\xB6ln",        // UTF-8 kept as it is
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "a cello."};
    // A zipped OpenDocument package, a Word package and a flat XML file of the same text. The
    // trace names the file in a failure, since the assertion itself sits in a shared helper.
    for (const char* name : {"harbour.odt", "harbour.docx", "harbour.fodt"}) {
        SCOPED_TRACE(name);
        ExpectInOrder(Text(Office(name)), harbour);
    }
    // Cells come row by row, and each piece ends with the line break that closes its cell. With
    // that break "3\n" can't match a 3 inside a longer number such as 35.
    const std::vector<std::string> inventory = {"Item\n", "Teapot\n", "3\n", "porcelain glaze\n", "Saucer\n", "12\n",
                                                "cobalt rim, chipped\n", "Ladle\n", "7\n", "pewter\n"};
    for (const char* name : {"inventory.ods", "inventory.xlsx", "inventory.fods", "inline.xlsx"}) {
        SCOPED_TRACE(name);
        ExpectInOrder(Text(Office(name)), inventory);
    }
    // The Kettle cell is not in the shared list, so it gets its own check; it must come after the
    // last pewter cell.
    ExpectInOrder(Text(Office("inline.xlsx")), {"pewter\n", "Kettle\n"});  // an inline string
    // The notes of a slide follow it.
    const std::vector<std::string> voyage = {"Voyage of the Kestrel\n", "Provisions: hardtack & lime juice\n",
                                             "Crew of eleven sailors\n", "Remember to thank the quartermaster\n",
                                             "Landfall at Porthleven\n"};
    // The quartermaster line is from the notes and stands before "Landfall at Porthleven" in the
    // list, so an output that gathered all notes at the end would fail here.
    for (const char* name : {"voyage.odp", "voyage.pptx", "voyage.fodp"}) {
        SCOPED_TRACE(name);
        ExpectInOrder(Text(Office(name)), voyage);
    }
}

TEST(OfficeXmlFilterTest, PartNamesCompareWithoutCase) {
    // WordPackage puts the content types at index 0 and the document part at index 1; the tests
    // here that alter the document part rely on that order.
    std::vector<CZipMember> package =
        testing::WordPackage(testing::WordDocumentXml("<w:p><w:r><w:t>found anyway</w:t></w:r></w:p>"));
    package[1].m_strName = "Word/Document.XML";  // the content types say /word/document.xml
    // The first line break ends the paragraph. The Word texts here end with one more after their
    // last paragraph, which the OpenDocument texts don't have.
    EXPECT_EQ(Text(testing::MakeZip(package)), "found anyway\n\n");
}

TEST(OfficeXmlFilterTest, MarkupBecomesWhiteSpaceAndLeftOutTextStaysOut) {
    // Covers the elements that stand for white space, a hexadecimal and a decimal character
    // reference, and two kinds of run text that must not be indexed: a field instruction and
    // deleted text.
    std::string docx = testing::MakeZip(testing::WordPackage(testing::WordDocumentXml(
        "<w:p><w:r><w:t>one</w:t><w:tab/><w:t>two</w:t><w:br/><w:t>three&#x20AC;&#65;</w:t></w:r></w:p>"
        "<w:p><w:r><w:instrText>PAGE</w:instrText><w:delText>gone</w:delText><w:t>four</w:t></w:r></w:p>")));
    // w:tab gives a tab and w:br a line break; &#x20AC; becomes the three UTF-8 bytes E2 82 AC and
    // &#65; the letter A. That A stands in a literal of its own because it is a hex digit and
    // would otherwise extend the \xAC escape. "PAGE" and "gone" leave no trace before "four".
    EXPECT_EQ(Text(docx), "one\ttwo\nthree\xE2\x82\xAC" "A\nfour\n\n");

    // Paragraphs are planted in the metadata and in the tracked changes, where their words must
    // not be indexed though the same text:p element gives text in the body.
    const std::string flat =
        "<?xml version=\"1.0\"?><office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:meta><text:p>meta</text:p></office:meta>"
        "<office:body><office:text><text:tracked-changes><text:p>deleted</text:p></text:tracked-changes>"
        "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d</text:p></office:text></office:body>"
        "</office:document>";
    // text:s with a count of 3 gives three spaces, text:tab a tab, text:line-break a line break.
    // Neither "meta" nor "deleted" appears, yet the text begins with an empty line.
    EXPECT_EQ(Text(flat), "\na   b\tc\nd\n");

    // A footnote and a comment are words of their own, not glued to their anchor word.
    const std::string notes =
        "<?xml version=\"1.0\"?><office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
        "<text:p>citation<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>Footnote"
        "</text:p></text:note-body></text:note>after remark<office:annotation><text:p>Comment</text:p>"
        "</office:annotation>end</text:p></office:text></office:body></office:document>";
    // A space is set where the note, its body and the remark begin and where they end: "citation",
    // space, "1", space, "Footnote" with its paragraph break, space, "after remark" and so on.
    // Without them "citation1Footnote" would be indexed as one word and none of its three parts
    // would be found.
    EXPECT_EQ(Text(notes), "citation 1 Footnote\n after remark Comment\n end\n");

    // The header and footer of a master page; its other styles give nothing.
    const std::string masters =
        "<?xml version=\"1.0\"?><office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"><office:master-styles>"
        "<style:master-page><style:header-style/><style:header><text:p>Running head</text:p></style:header>"
        "<style:footer-left><text:p>Left foot</text:p></style:footer-left></style:master-page></office:master-styles>"
        "<text:p>not a page</text:p><office:body><office:text><text:p>body</text:p></office:text></office:body>"
        "</office:document>";
    // A flat file is read in document order, so the master page's header and footer come before
    // the body. The paragraph "not a page" lies between the master styles and the body, belongs to
    // neither, and is dropped.
    EXPECT_EQ(Text(masters), "Running head\nLeft foot\nbody\n");
    // In a package they come from styles.xml, after the body.
    const std::string ns = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"";
    // The smallest package this test needs: the mimetype member names the format, content.xml
    // holds the body and styles.xml the master page. The namespaces are declared on the root of
    // each part because each part is an XML document of its own.
    const std::string odt = testing::MakeZip(
        {{"mimetype", "application/vnd.oasis.opendocument.text"},
         {"content.xml", "<office:document-content" + ns + "><office:body><office:text><text:p>body</text:p>"
                         "</office:text></office:body></office:document-content>"},
         {"styles.xml", "<office:document-styles" + ns + "><office:master-styles><style:master-page><style:footer>"
                        "<text:p>Page footer</text:p></style:footer></style:master-page></office:master-styles>"
                        "</office:document-styles>"}});
    // Here the footer follows the body, the reverse of the flat file above, because it stands in
    // another part.
    EXPECT_EQ(Text(odt), "body\nPage footer\n");
}

TEST(OfficeXmlFilterTest, TitleSubjectAuthorAndKeywordsComeFirst) {
    // The properties part is only added as a member; the content types of WordPackage still name
    // the document part alone, and the properties must be found all the same.
    std::vector<CZipMember> docx = testing::WordPackage(testing::WordDocumentXml("<w:p><w:r><w:t>body</w:t></w:r></w:p>"));
    docx.push_back({"docProps/core.xml",
                    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Tide Tables</dc:title>"
                    "<dc:subject>Harbour</dc:subject><dc:creator>Ann Keeper</dc:creator><cp:keywords>tides, moon"
                    "</cp:keywords><cp:lastModifiedBy>not this</cp:lastModifiedBy></cp:coreProperties>"});
    // Each property is a line of its own ahead of the body. lastModifiedBy is in the same part but
    // is not among the properties taken.
    EXPECT_EQ(Text(testing::MakeZip(docx)), "Tide Tables\nHarbour\nAnn Keeper\ntides, moon\nbody\n\n");
    const std::string flat =
        "<?xml version=\"1.0\"?><office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\"><office:meta><dc:title>Log</dc:title>"
        "<meta:keyword>fog</meta:keyword><meta:initial-creator>Ben</meta:initial-creator><meta:generator>no</meta:generator>"
        "</office:meta><office:body><office:text><text:p>body</text:p></office:text></office:body></office:document>";
    // The keyword comes before the author here, as in the file, so the order of the properties is
    // that of the document and not a fixed one. meta:generator is dropped.
    EXPECT_EQ(Text(flat), "Log\nfog\nBen\nbody\n");
}

// Every refusal: the filter gives -1, no text, and a reason naming the fault.
TEST(OfficeXmlFilterTest, HostileAndDamagedArchivesAreRefused) {
    // 4 << 20 is 4194304 spaces, about four times the 1048576 bytes named in the expected reason.
    // A run of equal bytes deflates to very little, so the archive itself stays small.
    const std::string bombXml = testing::WordDocumentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p>" + std::string(4 << 20, ' '));
    // The document part is valid with an empty body, so the added member is the only thing left to
    // refuse. The path enters one folder and climbs two, which ends above the root of the package.
    std::vector<CZipMember> dotdot = testing::WordPackage(testing::WordDocumentXml(""));
    dotdot.push_back({"word/../../evil.txt", "x"});
    std::vector<CZipMember> absolute = testing::WordPackage(testing::WordDocumentXml(""));
    absolute.push_back({"/etc/evil.txt", "x"});
    std::vector<CZipMember> encrypted = testing::WordPackage(testing::WordDocumentXml(""));
    // Index 1 is word/document.xml, the member the expected reason names.
    encrypted[1].m_bEncrypted = true;
    std::vector<CZipMember> many = testing::WordPackage(testing::WordDocumentXml(""));
    // With the two members of the package this makes kMaxMembers + 2, over the limit whatever the
    // constant is. The expected reason spells the number out as 20000, so a change of the constant
    // must be followed there.
    for (int i = 0; i < kMaxMembers; ++i) many.push_back({"m/" + std::to_string(i), ""});
    const std::string docx = Office("harbour.docx");

    // m_pReason is only a part of the expected message. The truncated case loses the central
    // directory, which a zip archive keeps at its end. The password case uses no zip encryption:
    // the manifest declares it, and content.xml is garbage, so the manifest has to be looked at
    // before the content or the reason would be about broken XML.
    struct Case {
        const char* m_pName;
        std::string m_strBytes;
        const char* m_pReason;
    } cases[] = {
        {"zip bomb", testing::MakeZip(testing::WordPackage(bombXml)), "inflates beyond 1048576 bytes"},
        {"../ member", testing::MakeZip(dotdot), "member path word/../../evil.txt leaves the package"},
        {"absolute member", testing::MakeZip(absolute), "member path /etc/evil.txt leaves the package"},
        {"encrypted member", testing::MakeZip(encrypted), "member word/document.xml is encrypted"},
        {"too many members", testing::MakeZip(many), "more than 20000"},
        {"truncated", docx.substr(0, docx.size() / 2), "not a readable zip archive"},
        {"password-protected ODF",
         testing::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                           {"META-INF/manifest.xml", "<manifest:manifest><manifest:file-entry><manifest:encryption-data/>"
                                                     "</manifest:file-entry></manifest:manifest>"},
                           {"content.xml", "\x93\x11garbage"}}),
         "encrypted with a password"},
        {"OLE container", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'), "OLE container"},
        {"unrelated zip", testing::MakeZip({{"readme.txt", "hello"}}), "neither an OpenDocument nor"},
        {"broken XML", testing::MakeZip(testing::WordPackage("<w:document><w:t>open")), "not well-formed XML"},
        {"plain text", "just words", "neither a zip package nor"},
        {"empty", "", "neither a zip package nor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        // MakeZip returns an empty string when it fails. This stops the test there, so that a
        // failed build of an archive isn't taken for a fault of the filter; only the case named
        // "empty" may have no bytes.
        ASSERT_FALSE(c.m_strBytes.empty() && std::string(c.m_pName) != "empty");
        // Starts with old content, so that the check for an empty text proves the filter clears it
        // on refusal.
        std::string text = "stale", reason;
        EXPECT_EQ(ExtractOfficeText(c.m_strBytes, text, reason), -1);
        EXPECT_EQ(text, "");
        EXPECT_THAT(reason, HasSubstr(c.m_pReason));
    }
}

TEST(OfficeXmlFilterTest, ContentDecidesTheType) {
    // By name alone the extension decides, in either case of letters. "docx" without a dot is a
    // bare name and has no office type, which is 0.
    EXPECT_EQ(OfficeTypeOfName("Report.ODT"), kTypeOpenDocument);
    EXPECT_EQ(OfficeTypeOfName("sheet.fods"), kTypeOpenDocument);
    EXPECT_EQ(OfficeTypeOfName("deck.pptx"), kTypeOfficeXml);
    EXPECT_EQ(OfficeTypeOfName("notes.txt"), 0);
    EXPECT_EQ(OfficeTypeOfName("docx"), 0);

    TempDir dir;
    const std::string docx = Office("harbour.docx");
    const std::string ole = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0');
    // m_cSuggested is the type the name stands for, m_cType what the content makes of it, 0 for no
    // office document. A readable zip of another kind gives 0, while a cut-off one keeps the
    // suggestion so that the filter can refuse it with a reason. The OLE bytes keep the suggestion
    // for an Office XML name but give 0 for an OpenDocument one.
    struct Case {
        const char* m_pFile;
        std::string m_strBytes;
        char m_cSuggested;
        char m_cType;
    } cases[] = {
        {"a.docx", docx, kTypeOfficeXml, kTypeOfficeXml},
        {"b.odt", Office("voyage.odp"), kTypeOpenDocument, kTypeOpenDocument},  // the content, not the name
        {"c.docx", Office("harbour.odt"), kTypeOfficeXml, kTypeOpenDocument},
        {"d.fods", Office("inventory.fods"), kTypeOpenDocument, kTypeOpenDocument},
        {"e.docx", "plain words, not a package", kTypeOfficeXml, 0},
        {"f.docx", testing::MakeZip({{"readme.txt", "hello"}}), kTypeOfficeXml, 0},
        {"g.docx", docx.substr(0, docx.size() / 2), kTypeOfficeXml, kTypeOfficeXml},  // refused later, and logged
        {"h.docx", ole, kTypeOfficeXml, kTypeOfficeXml},
        {"i.odt", ole, kTypeOpenDocument, 0},
        {"j.fodt", "<?xml version=\"1.0\"?><html><p>not office</p></html>", kTypeOpenDocument, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pFile);
        EXPECT_EQ(OfficeTypeOfFile(dir.Write(c.m_pFile, c.m_strBytes), c.m_cSuggested), c.m_cType);
    }
    // A file that can't be opened is no office document: 0 and no error, whatever the name
    // suggests.
    EXPECT_EQ(OfficeTypeOfFile(dir / "missing.docx", kTypeOfficeXml), 0);
}

}  // namespace
}  // namespace tallowfin
