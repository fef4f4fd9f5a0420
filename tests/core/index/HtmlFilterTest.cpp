// The HTML filter over the page LibreOffice made (fixtures/html) and pages written here:
// the visible text and the title, entities decoded, the charset honoured, scripts,
// styles and attributes left out, block ends as line breaks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/index/HtmlFilter.h"
#include "core/index/IndexFormat.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;

// ExtractHtmlText returns 1 on success, and a page with nothing visible also succeeds, with empty
// text. The reason is shown only when the result differs. The check does not stop the test, so the
// caller still compares whatever text came out.
std::string Text(const std::string& bytes) {
    std::string text, reason;
    EXPECT_EQ(ExtractHtmlText(bytes, text, reason), 1) << reason;
    return text;
}

TEST(HtmlFilterTest, LibreOfficePageGivesItsTitleAndVisibleText) {
    const std::string text = Text(TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/html/ledger.html"));
    // The title forms a line of its own before the body, so the page's heading of the same words
    // appears a second time. The literal is split after \x9C because a hex escape takes every hex
    // digit that follows, and the b and e of the next word are such digits.
    EXPECT_EQ(text,
              "Lighthouse Ledger\n"  // the title
              "Lighthouse Ledger\nThe keeper trimmed the wick at dusk and logged the weather.\n"
              "Caf\xC3\xA9 cr\xC3\xA8me for the Gr\xC3\xBCnwald crew; \xC3\x9C" "berfahrt nach K\xC3\xB6ln.\n"
              "north beacon\nsouth beacon\nFog rolled over the breakwater before midnight.\n");
    EXPECT_THAT(text, Not(HasSubstr("DejaVu")));  // the style block
}

// Runs of white space shrink to one blank outside pre, while a no-break space stays as U+00A0. An
// inline tag adds nothing, so splin, ter and ed make one word. A link whose href starts with #
// gets blanks around it, which keeps a note number out of the word, as in "beacon 1 s"; the link
// to other.html joins like other inline text.
TEST(HtmlFilterTest, MarkupScriptsAndAttributesStayOut) {
    struct Case {
        const char* what;
        std::string page;
        std::string text;
    } cases[] = {
        {"entities and references", "<p>caf&eacute; &amp; cr&#232;me &#x2014; &lt;tag&gt;&nbsp;x</p>",
         "caf\xC3\xA9 & cr\xC3\xA8me \xE2\x80\x94 <tag>\xC2\xA0x\n"},
        {"scripts, styles, comments, attributes",
         "<html><head><style>p{font:arial}</style><script>var hidden=1;</script></head><body>"
         "<p title=\"tooltip\">shown <img alt=\"picture words\" src=\"a.png\"><!-- remark --></p>"
         "<noscript>enable scripts</noscript><script>document.write('late')</script>end</body></html>",
         "shown\nend\n"},
        {"blocks and white space", "<div>one\n  two</div><ul><li>three</li><li>four</li></ul>five<br>six",
         "one two\nthree\nfour\nfive\nsix\n"},
        {"pre keeps its spacing", "<pre>a  b\n  c</pre>", "a  b\n  c\n"},
        {"inline runs join a word", "<p>splin<b>ter</b>ed mast</p>", "splintered mast\n"},
        {"a link within the page stands apart",
         "<p>beacon<sup><a href=\"#n1\">1</a></sup>s and <a href=\"other.html\">har</a>bour</p>"
         "<aside><a href=\"#back\">1</a>Note</aside>",
         "beacon 1 s and harbour\n1 Note\n"},
        {"broken markup as a browser reads it", "<p>open <b>bold <i>both</p><p>next", "open bold both\nnext\n"},
        {"only a title", "<title>Just &quot;this&quot;</title>", "Just \"this\"\n"},
        {"nothing visible", "<script>x</script>", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.page), c.text) << c.what;
}

// A declared charset is used where it is known, with ISO-8859-1 read as windows-1252, so byte 0x80
// gives the euro sign. Without a declaration, valid UTF-8 is taken as such and other bytes as
// 1252: a lone 0xFC is no UTF-8 sequence. The UTF-16 page passes its length, 2 bytes of mark and 6
// characters of 2 bytes, because a plain literal would end at its first zero byte.
TEST(HtmlFilterTest, TheCharsetIsHonoured) {
    struct Case {
        const char* what;
        std::string page;
        std::string text;
    } cases[] = {
        {"meta charset windows-1252", "<meta charset=\"windows-1252\"><p>caf\xE9 \x93quoted\x94</p>",
         "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D\n"},
        {"http-equiv ISO-8859-1 read as 1252", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
                                               "<p>na\xEFve \x80</p>",
         "na\xC3\xAFve \xE2\x82\xAC\n"},
        {"XML declaration", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><html><body><p>K\xF6ln</p></body></html>",
         "K\xC3\xB6ln\n"},
        {"koi8-r through iconv", "<meta charset=koi8-r><p>\xD0\xD2\xC9\xD7\xC5\xD4</p>",
         "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n"},
        {"undeclared UTF-8", "<p>\xC3\x9C" "berfahrt</p>", "\xC3\x9C" "berfahrt\n"},
        {"undeclared and not UTF-8: 1252", "<p>Z\xFCrich</p>", "Z\xC3\xBCrich\n"},
        {"UTF-16LE with its mark", std::string("\xFF\xFE<\0p\0>\0\xE9\0t\0\xE9\0", 14), "\xC3\xA9t\xC3\xA9\n"},
        {"an unknown charset: 1252", "<meta charset=\"no-such-charset\"><p>caf\xE9</p>", "caf\xC3\xA9\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.page), c.text) << c.what;
}

// Upper and lower case count the same, and only the last extension is looked at: b.html.gz is not
// HTML, nor is a file named html without a dot.
TEST(HtmlFilterTest, TheNameDecides) {
    for (const char* name : {"a.htm", "b.HTML", "c.xhtml", "d.xht"}) EXPECT_EQ(HtmlTypeOfName(name), kTypeHtml) << name;
    for (const char* name : {"a.txt", "html", "b.html.gz"}) EXPECT_EQ(HtmlTypeOfName(name), 0) << name;
}

}  // namespace
}  // namespace tallowfin
