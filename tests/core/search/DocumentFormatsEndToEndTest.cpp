// Rich text, EPUB books and e-mail end to end: indexed by the indexer as a user's
// Library and searched. Each format finds the words a reader sees (accents, the
// document information, headers, footers and notes), not the words of its markup, and
// the hits show the filter's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/RefusedDocuments.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/IndexedLibrary.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;
using Names = std::vector<std::string>;

std::string Fixture(const std::string& name) {
    return TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/" + name);
}

class DocumentFormatsEndToEndTest : public ::testing::Test {
protected:
    void Index(const std::vector<std::string>& patterns) {
        ASSERT_NO_FATAL_FAILURE(testing::IndexNewLibrary(m_App, m_Dir, "Formats", m_Dir / "docs", patterns));
    }

    // The names of the documents a search for the phrase finds; with hit, the first hit
    // of the one document found.
    Names Found(const std::string& term, std::string* hit = nullptr) {
        CSearchEngine engine(m_App);
        EXPECT_EQ(engine.Create(), 1);
        EXPECT_TRUE(engine.ParseSearchExpression("FullText(\"" + term + "\")"));
        EXPECT_EQ(engine.Run(SearchMode::Verify), 1);
        Names names;
        for (int i = 0; i < engine.ResultCount(); ++i)
            names.push_back(std::filesystem::path(engine.ResultEntry(i).m_strPath).filename().string());
        if (hit && engine.ResultCount() == 1) {
            EXPECT_GE(engine.PrepareHits(engine.ResultEntry(0).m_strPath), 0);
            int t = 0;
            int64_t pos = 0;
            EXPECT_EQ(engine.GetNextHitInFile(t, *hit, pos), 0);
            engine.ReleaseDocument();
        }
        return names;
    }

    std::vector<CRefusedDocument> Refused() { return ReadRefusedDocuments(m_Dir / "index/Formats"); }

    TempDir m_Dir;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
};

TEST_F(DocumentFormatsEndToEndTest, RichTextFindsWhatTheWordProcessorShows) {
    m_Dir.Write("docs/harbour.rtf", Fixture("rtf/harbour.rtf"));
    m_Dir.Write("docs/saved-as.doc", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}}{\\colortbl;\\red0\\green0\\blue0;}"
                                     "\\f0 Kn\\'f6del and \\u8220\\'93lobscouse\\u8221\\'94 stew{\\pict\\pngblip 0a0b}\\par}");
    m_Dir.Write("docs/broken.rtf", "{\\rtf1 Mizzenmast {\\b unclosed");
    ASSERT_NO_FATAL_FAILURE(Index({"*.RTF", "*.DOC"}));

    std::string hit;
    EXPECT_EQ(Found("cr\u00e8me br\u00fbl\u00e9e", &hit), Names{"harbour.rtf"});
    EXPECT_EQ(hit, "The caf\u00e9 on the quay served cr\u00e8me br\u00fbl\u00e9e to the Gr\u00fcnwald crew; "
                   "\u201csmoked kippers\u201d were \u2018famous\u2019.");
    for (const char* word : {"smoked kippers", "\u00e5ngstr\u00f6m", "schiffsf\u00fchrer", "quillfeather", "tidewater",
                             "barnacles", "wharfside", "gangplank", "breakwater", "marginal remark", "southerly"})
        EXPECT_EQ(Found(word), Names{"harbour.rtf"}) << word;
    EXPECT_EQ(Found("kn\u00f6del"), Names{"saved-as.doc"});
    EXPECT_EQ(Found("lobscouse"), Names{"saved-as.doc"});
    EXPECT_EQ(Found("mizzenmast"), Names{"broken.rtf"});
    // Control words, the font and colour tables and the picture marker are not text.
    for (const char* word : {"helvetica", "fswiss", "colortbl", "ansi", "pngblip", "picture", "rtf1", "pard"})
        EXPECT_TRUE(Found(word).empty()) << word;
    EXPECT_TRUE(Refused().empty());
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(DocumentFormatsEndToEndTest, EpubBooksFindTheirChaptersAndRefusedBooksTheirNames) {
    m_Dir.Write("docs/harbour.epub", Fixture("epub/harbour.epub"));
    m_Dir.Write("docs/torn.epub", Fixture("epub/harbour.epub").substr(0, 600));
    ASSERT_NO_FATAL_FAILURE(Index({"*.EPUB"}));

    std::string hit;
    EXPECT_EQ(Found("lighthouse", &hit), Names{"harbour.epub"});
    EXPECT_EQ(hit, "Schiffsf\u00fchrer \u00d8ystein counted the lighthouse 1 beams at dusk.");
    for (const char* word : {"quillfeather", "br\u00fbl\u00e9e", "na\u00efve fa\u00e7ade", "footnote about"})
        EXPECT_EQ(Found(word), Names{"harbour.epub"}) << word;
    // The zip's own words and the markup are not text; a damaged book is found by name.
    for (const char* word : {"mimetype", "oebps", "xhtml", "stylesheet", "noteref"})
        EXPECT_TRUE(Found(word).empty()) << word;
    const std::vector<CRefusedDocument> refused = Refused();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(std::filesystem::path(refused[0].m_strPath).filename(), "torn.epub");
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(DocumentFormatsEndToEndTest, MailFindsHeadersDecodedBodiesAndAttachments) {
    m_Dir.Write("docs/tide.eml", Fixture("mail/tide.eml"));
    m_Dir.Write("docs/letters.mbox", Fixture("mail/letters.mbox"));
    ASSERT_NO_FATAL_FAILURE(Index({"*.EML", "*.MBOX"}));

    std::string hit;
    EXPECT_EQ(Found("halyard", &hit), Names{"tide.eml"});  // joined across a soft line break
    EXPECT_NE(hit.find("joins the word halyard again."), std::string::npos) << hit;
    for (const char* word : {"j\u00fcrgen k\u00f6hler", "s\u00e9curit\u00e9", "sprung", "gr\u00fcnwald", "caf\u00e9",
                             "chronometer", "engine.bin", "forty barrels", "quartermaster"})
        EXPECT_EQ(Found(word), Names{"tide.eml"}) << word;
    EXPECT_EQ(Found("lanterns"), Names{"letters.mbox"});
    EXPECT_EQ(Found("ferry\u2019s horn"), Names{"letters.mbox"});
    // Encoded words, base64, markup and the other alternative are not text.
    for (const char* word : {"utf-8", "iso-8859-1", "base64", "boundary", "scrimshaw", "binarygarbageword", "color"})
        EXPECT_TRUE(Found(word).empty()) << word;
    EXPECT_TRUE(Refused().empty());
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

}  // namespace
}  // namespace tallowfin
