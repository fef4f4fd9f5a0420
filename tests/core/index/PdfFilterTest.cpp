// The PDF filter over the small PDFs kept in fixtures/ (see fixtures/make-pdfs.py),
// and the raw-byte title reader.
#include "core/index/PdfFilter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;
using ::testing::HasSubstr;

std::string Fixture(const std::string& name) { return std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/" + name; }

// GoogleTest builds a fresh fixture for each TEST_F, so recorded messages do not pass from one
// test to the next. m_prompt stands before m_app because members are constructed in declaration
// order and m_app takes the prompt in its constructor. The tests then read from m_prompt what
// calls made through m_app have shown.
class PdfFilterTest : public ::testing::Test {
protected:
    CScriptedPrompt m_prompt;
    CTallowfinApp m_app{m_prompt};
    TempDir m_dir;
};

TEST_F(PdfFilterTest, TextOfBothPagesInOrder) {
    // The old content has to be replaced, not appended to: the search for "stale" further down
    // would find it otherwise.
    std::string text = "stale";
    ASSERT_EQ(LoadPdfText(m_app, Fixture("two-pages.pdf"), text), 1);
    const size_t first = text.find("Quartzite basalt granite on the first page.");
    const size_t line2 = text.find("A second line of page one.");
    const size_t second = text.find("Zeppelin airship balloon on the second page.");
    // A phrase that is missing gives npos, the largest size_t, so the order checks below could
    // pass without the second page. These assertions stop the test first and print the extracted
    // text.
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(line2, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, line2);
    EXPECT_LT(line2, second);
    EXPECT_EQ(text.find("stale"), std::string::npos);
    EXPECT_TRUE(m_prompt.Messages().empty());
}

TEST_F(PdfFilterTest, DocumentsThatCannotBeOpenedShowTheMessageOfTheirErrorCode) {
    const std::string notPdf = m_dir.Write("words.pdf", "This is a plain text file, not a PDF at all.\n");
    struct Case {
        std::string path;
        std::string message;
    };
    const std::vector<Case> cases = {
        {m_dir / "missing.pdf", "Couldn't open the PDF file."},
        {Fixture("encrypted.pdf"), "PDF file was encrypted and password was incorrect or not supplied."},
        {Fixture("damaged.pdf"), "PDF file was damaged and couldn't be repaired."},
        {notPdf, "PDF file was damaged and couldn't be repaired."},
    };
    for (const auto& c : cases) {
        // The prompt is shared by the whole loop; without clearing it, the comparison with a
        // one-element vector would fail from the second case on.
        m_prompt.Clear();
        std::string text = "stale";
        EXPECT_EQ(LoadPdfText(m_app, c.path, text), -1) << c.path;
        // A failed load empties the caller's string, so text from an earlier document cannot be
        // taken for this one's.
        EXPECT_EQ(text, "") << c.path;
        EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{c.message}) << c.path;
        EXPECT_EQ(m_prompt.Messages().at(0).buttons, Buttons::Ok);
    }
}

TEST_F(PdfFilterTest, FailuresWithoutMessages) {
    std::string text;
    // A document that does not permit copying its text is refused silently.
    EXPECT_EQ(LoadPdfText(m_app, Fixture("nocopy.pdf"), text), -1);
    EXPECT_EQ(text, "");
    // A caller may ask for no message at all.
    EXPECT_EQ(LoadPdfText(m_app, Fixture("encrypted.pdf"), text, false), -1);
    // The prompt is not cleared between the two calls, so this one check covers both. The
    // encrypted file does show a message by default, as the test above proves, so the silence here
    // comes from the false argument.
    EXPECT_TRUE(m_prompt.Messages().empty());
}

TEST_F(PdfFilterTest, LibraryErrorsGoToTheLogOnlyWhileAttached) {
    m_app.m_strLocalCFGLocation = m_dir / "tallowfin.cfg";
    ASSERT_TRUE(m_app.OpenLog());
    std::string text;

    // Logging off: poppler's reports go nowhere, not even to stderr.
    ::testing::internal::CaptureStderr();
    LoadPdfText(m_app, Fixture("damaged.pdf"), text, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The leading newline ties the match to the start of a line, so the word "Error" in the middle
    // of a line does not count.
    EXPECT_EQ(TempDir::Read(m_app.m_strLogPath).find("\nError"), std::string::npos);

    // Logging on: each report is an "Error" line.
    m_app.m_bCreateLogfile = true;
    // The flag is set before the output is attached; the part above ran with the log open but
    // without this step, and no report reached it.
    m_app.AttachLibraryErrorOutput();
    ::testing::internal::CaptureStderr();
    LoadPdfText(m_app, Fixture("damaged.pdf"), text, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const std::string log = TempDir::Read(m_app.m_strLogPath);
    EXPECT_THAT(log, HasSubstr("\nError"));
    // The number in brackets is optional: both "Error: text" and "Error (120): text" match, but
    // the text may not be empty and the line must be finished.
    EXPECT_THAT(log, ::testing::ContainsRegex("\nError( \\([0-9]+\\))?: [^\n]+\n"));

    // Closing the log takes the error output away.
    m_app.CloseLog();
    // The copy is taken after CloseLog, so anything written while closing is already in it and
    // only a later report could make a difference.
    const std::string closed = TempDir::Read(m_app.m_strLogPath);
    LoadPdfText(m_app, Fixture("damaged.pdf"), text, false);
    EXPECT_EQ(TempDir::Read(m_app.m_strLogPath), closed);
}

TEST_F(PdfFilterTest, TitleFromRawBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
        std::string title;
    };
    // The longest title that is accepted. One character more is refused outright, not cut to
    // length.
    const std::string long259(259, 'x');
    // Some values worked out: in <41 6e 4> the last digit stands alone and is read as 40, which is
    // "@". In <FEFFD83DDE00> the leading FEFF only marks UTF-16BE; the pair gives 0x10000 + 0x3D *
    // 0x400 + 0x200 = 0x1F600, four bytes in UTF-8. In the escape case the literal ends at the
    // first closing bracket, even after a backslash, and the backslash stays in the title.
    const std::vector<Case> cases = {
        {"literal", "1 0 obj << /Title (Annual Report) >>", true, "Annual Report"},
        {"white space before the value", "/Title\r\n  (A B)", true, "A B"},
        {"escapes not interpreted", "/Title (Q\\) rest)", true, "Q\\"},
        {"259 characters", "/Title (" + long259 + ")", true, long259},
        {"260 characters", "/Title (" + long259 + "y)", false, ""},
        {"unclosed literal", "/Title (Annual", false, ""},
        {"no /Title", "<< /Author (Ann) >>", false, ""},
        {"first /Title wins", "/Title (One) /Title (Two)", true, "One"},
        {"longer names are not the key", "/TitleStyle (No) /Title (Yes)", true, "Yes"},
        {"hexadecimal", "/Title <416E6E75616C>", true, "Annual"},
        {"hexadecimal with white space and odd digits", "/Title <41 6e 4>", true, std::string("An@")},
        {"hexadecimal UTF-16BE to UTF-8", "/Title <FEFF005200E9>", true, "R\xC3\xA9"},
        {"hexadecimal surrogate pair", "/Title <FEFFD83DDE00>", true, "\xF0\x9F\x98\x80"},
        {"hexadecimal not closed", "/Title <4142", false, ""},
        {"hexadecimal with a bad digit", "/Title <41G2>", false, ""},
        {"an indirect reference is not followed", "/Title 12 0 R /Author (Ann)", false, ""},
        {"a dictionary is not a title", "/Title << /X (Y) >>", false, ""},
    };
    for (const auto& c : cases) {
        // The cases that find nothing expect an empty title, so this value shows that a failed
        // search clears the argument.
        std::string title = "stale";
        EXPECT_EQ(FindPdfTitle(c.bytes, title), c.found) << c.name;
        EXPECT_EQ(title, c.title) << c.name;
    }
}

TEST_F(PdfFilterTest, TitleOfFixtureFiles) {
    std::string title;
    EXPECT_TRUE(ReadPdfTitle(Fixture("title-literal.pdf"), title));
    EXPECT_EQ(title, "Annual Report");
    EXPECT_TRUE(ReadPdfTitle(Fixture("title-hex.pdf"), title));
    EXPECT_EQ(title, "R\xC3\xA9sum\xC3\xA9 2001");
    EXPECT_FALSE(ReadPdfTitle(Fixture("two-pages.pdf"), title));
    EXPECT_FALSE(ReadPdfTitle(m_dir / "missing.pdf", title));
    // The string last held the title of title-hex.pdf, so an empty value here means that failed
    // reads clear it.
    EXPECT_EQ(title, "");
}

}  // namespace
}  // namespace tallowfin
