// Office documents end to end: a Library of the OpenDocument and Office Open XML
// documents LibreOffice made (tests/core/index/fixtures/office) and of hostile
// archives is preprocessed and indexed by the indexer, then searched. Each format's
// words are found, phrases across formatting runs too, the hits show the filter's
// text, and every hostile archive is refused with its log line and reason and found by
// its name only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFormat.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/OfficeZip.h"
#include "core/index/RefusedDocuments.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"

namespace tallowfin {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;
using testing::TempDir;

// Puts real and hand-made office documents in a temporary folder, indexes them through the
// application and checks what searches give back. SetUp does the whole run for each test: it
// copies the documents listed here, adds six built archives, preprocesses, indexes, and sets the
// prompts of that phase aside in m_IndexMessages. Search replaces m_pEngine with a fresh engine
// for each expression, Found turns its results into file names, and FirstHit reads from the engine
// the latest search left behind. So a search has to come before FirstHit, and each new search
// changes what FirstHit works on.
const char* const kDocuments[] = {"harbour.odt",    "harbour.docx",  "harbour.fodt", "inventory.ods",
                                  "inventory.xlsx", "inventory.fods", "inline.xlsx", "voyage.odp",
                                  "voyage.pptx",    "voyage.fodp",    "chart.xlsx",  "chart.ods"};

// A presentation whose words stand only where the filter must look beyond the slides:
// a chart (title, axis title, series name, category labels; its values are left out), a
// SmartArt data part, and a slide master and layout (a shape's text; a placeholder's
// prompt is left out). And a text document whose chart object holds its words.
std::string HiddenTextPresentation() {
    const std::string ct = "application/vnd.openxmlformats-officedocument.";
    // Ties a part to its kind: over("ppt/charts/chart1.xml", "drawingml.chart+xml") names the part
    // /ppt/charts/chart1.xml, with a leading slash that the zip members below do not have, and
    // puts ct in front of the type. Nothing in the slide's XML links to the chart, the diagram or
    // the master, so a new part needs its entry in this list.
    auto over = [&](const std::string& part, const std::string& type) {
        return "<Override PartName=\"/" + part + "\" ContentType=\"" + ct + type + "\"/>";
    };
    const std::string a = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
    const std::string pns = "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
    const std::string c = "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"";
    // ph is a placeholder element or an empty string. In a master a placeholder's words are a mere
    // prompt, while on a slide they are real text, so "Opening slide" must be found and "Quibble
    // prompt" must not, though both shapes are built with the same ph.
    auto shape = [](const std::string& ph, const std::string& words) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/><p:cNvSpPr/><p:nvPr>" + ph +
               "</p:nvPr></p:nvSpPr><p:txBody><a:p><a:r><a:t>" + words + "</a:t></a:r></a:p></p:txBody></p:sp>";
    };
    // root goes into the opening and the closing tag alike, so one helper makes the slide (sld),
    // the master (sldMaster) and the layout (sldLayout).
    auto tree = [&](const std::string& root, const std::string& shapes) {
        return "<?xml version=\"1.0\"?><p:" + root + " " + pns + " " + a + "><p:cSld><p:spTree>" + shapes +
               "</p:spTree></p:cSld></p:" + root + ">";
    };
    auto rich = [](const std::string& words) {
        return "<c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>" + words + "</a:t></a:r></a:p></c:rich></c:tx>";
    };
    // Text to find and text to leave out share element names here. A c:v under c:tx or c:cat holds
    // the series name or a label, one under c:val holds the number 31337, so the filter has to go
    // by the surrounding element. The c:f formulas, such as Sheet1!$B$1, would bring the word
    // sheet1 into the index if they were taken for text.
    const std::string chart =
        "<?xml version=\"1.0\"?><c:chartSpace " + c + " " + a + "><c:chart><c:title>" + rich("Zircon output") +
        "</c:title><c:plotArea><c:barChart><c:ser><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:pt idx=\"0\">"
        "<c:v>Marzipan series</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat><c:strRef><c:f>Sheet1!$A$2</c:f>"
        "<c:strCache><c:pt idx=\"0\"><c:v>Permafrost</c:v></c:pt><c:pt idx=\"1\"><c:v>Savanna</c:v></c:pt></c:strCache>"
        "</c:strRef></c:cat><c:val><c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:pt idx=\"0\"><c:v>31337</c:v>"
        "</c:pt></c:numCache></c:numRef></c:val></c:ser></c:barChart><c:valAx><c:title>" + rich("Quokka count") +
        "</c:title></c:valAx></c:plotArea></c:chart></c:chartSpace>";
    const std::string diagram =
        "<?xml version=\"1.0\"?><dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" " +
        a + "><dgm:ptLst><dgm:pt modelId=\"1\"><dgm:t><a:bodyPr/><a:p><a:r><a:t>Nebula step</a:t></a:r></a:p></dgm:t>"
        "</dgm:pt></dgm:ptLst></dgm:dataModel>";
    // Each phrase stands in one member only, so a failed search points to the part that was not
    // read. The master carries one prompt and one shape with text of its own: neither skipping the
    // part nor taking all of it would pass the test.
    return testing::MakeZip({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
             over("ppt/presentation.xml", "presentationml.presentation.main+xml") +
             over("ppt/slides/slide1.xml", "presentationml.slide+xml") +
             over("ppt/charts/chart1.xml", "drawingml.chart+xml") +
             over("ppt/diagrams/data1.xml", "drawingml.diagramData+xml") +
             over("ppt/slideMasters/slideMaster1.xml", "presentationml.slideMaster+xml") +
             over("ppt/slideLayouts/slideLayout1.xml", "presentationml.slideLayout+xml") + "</Types>"},
        {"ppt/presentation.xml", "<?xml version=\"1.0\"?><p:presentation " + pns + "/>"},
        {"ppt/slides/slide1.xml", tree("sld", shape("<p:ph type=\"title\"/>", "Opening slide"))},
        {"ppt/charts/chart1.xml", chart},
        {"ppt/diagrams/data1.xml", diagram},
        {"ppt/slideMasters/slideMaster1.xml",
         tree("sldMaster", shape("<p:ph type=\"title\"/>", "Quibble prompt") + shape("", "Halyard banner"))},
        {"ppt/slideLayouts/slideLayout1.xml", tree("sldLayout", shape("", "Gazebo mark"))},
    });
}

// Builds a text document whose chart lies in the folder "Object 1/". The main content.xml does not
// refer to that object; the manifest is where the folder gets its chart media type. The chart's
// words stand in a title and in a table cell, and the test searches for both.
std::string ChartTextDocument() {
    const std::string office = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                               "xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\"";
    // The mimetype member has to stay at the head of this list, since an OpenDocument package
    // carries it as its first member.
    return testing::MakeZip({
        {"mimetype", "application/vnd.oasis.opendocument.text"},
        {"META-INF/manifest.xml",
         "<?xml version=\"1.0\"?><manifest:manifest "
         "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
         "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
         "<manifest:file-entry manifest:full-path=\"Object 1/content.xml\" manifest:media-type=\"text/xml\"/>"
         "<manifest:file-entry manifest:full-path=\"Object 1/\" "
         "manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/></manifest:manifest>"},
        {"content.xml", "<?xml version=\"1.0\"?><office:document-content " + office +
                            "><office:body><office:text><text:p>Body words only</text:p></office:text></office:body>"
                            "</office:document-content>"},
        {"Object 1/content.xml",
         "<?xml version=\"1.0\"?><office:document-content " + office +
             "><office:body><office:chart><chart:chart><chart:title><text:p>Fjord levels</text:p></chart:title>"
             "<table:table><table:table-row><table:table-cell><text:p>Yurt</text:p></table:table-cell></table:table-row>"
             "</table:table></chart:chart></office:chart></office:body></office:document-content>"},
    });
}

class OfficeEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDocs = m_Dir / "docs";
        const std::string fixtures = std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/office/";
        for (const char* name : kDocuments) m_Dir.Write(std::string("docs/") + name, TempDir::Read(fixtures + name));

        // The hostile archives, each otherwise a sound Word package.
        const std::string docx = TempDir::Read(fixtures + "harbour.docx");
        // A sound package with one paragraph, which the lines below then spoil in a single way.
        // The words are ordinary document text, so a search for them would succeed if a refused
        // archive's text got into the index after all.
        auto word = [](const std::string& words) {
            return testing::WordPackage(testing::WordDocumentXml("<w:p><w:r><w:t>" + words + "</w:t></w:r></w:p>"));
        };
        // 8 << 20 is 8,388,608 spaces. A run of one character compresses to a tiny share of its
        // size, so the refusal has to come from the size of the inflated member and not from that
        // of the file.
        auto bomb = testing::WordPackage(testing::WordDocumentXml(std::string(8 << 20, ' ')));
        auto dotdot = word("dotdot words");
        dotdot.push_back({"../../escaped.txt", "escaped"});
        auto encrypted = word("encrypted words");
        // Member 1 of the package is word/document.xml, the name the expected reason gives. If
        // WordPackage put its members in another order, this index would have to follow.
        encrypted[1].m_bEncrypted = true;
        m_Dir.Write("docs/bomb.docx", testing::MakeZip(bomb));
        m_Dir.Write("docs/dotdot.docx", testing::MakeZip(dotdot));
        m_Dir.Write("docs/encrypted.docx", testing::MakeZip(encrypted));
        // A zip archive keeps its directory and end record at the end of the file. Without the
        // last 100 bytes a reader cannot list the members, although the data at the front is still
        // whole.
        m_Dir.Write("docs/truncated.docx", docx.substr(0, docx.size() - 100));
        m_Dir.Write("docs/hidden.pptx", HiddenTextPresentation());
        m_Dir.Write("docs/charted.odt", ChartTextDocument());

        m_App.m_strLocalCFGLocation = m_Dir / "tallowfin.cfg";
        m_App.m_strLocalIndexRoot = m_Dir / "index";
        m_App.m_bCreateLogfile = true;
        // The log is open while the indexer runs, so that the refusals reach it, and is closed at
        // the end of SetUp, before a test reads the file.
        ASSERT_TRUE(m_App.OpenLog());
        m_App.m_pLibraries.push_back(testing::MakeTestLibrary(
            "Office", m_strDocs, {"*.ODT", "*.DOCX", "*.FODT", "*.ODS", "*.XLSX", "*.FODS", "*.ODP", "*.PPTX", "*.FODP"}));
        m_App.m_pCurLibrary = m_App.m_pLibraries.back().get();
        ASSERT_TRUE(m_App.SaveAllLibraries());
        // Selecting by name may leave no current library, so the next line checks the pointer
        // before the indexer works with it.
        m_App.SelectCurrentLibrary("Office");
        ASSERT_NE(m_App.m_pCurLibrary, nullptr);

        // A refused document is indexed by its name, without a question.
        {
            // The inner scope ends the first pass, with its indexer and progress, before the full
            // index starts. Both must return 0: a fatal failure in SetUp makes the framework skip
            // the test body, so no search runs on a half-made index.
            CSilentProgress progress;
            CLibraryIndexer pre(m_App, progress);
            ASSERT_EQ(pre.PreprocessLibrary(), 0);
        }
        CSilentProgress progress;
        ASSERT_EQ(RunFullIndex(m_App, progress), 0);
        // The texts are copied before Clear drops them. From here on m_Prompt holds only what the
        // searches cause, and that is what the checks of Messages() at the end of the tests rely
        // on.
        m_IndexMessages = m_Prompt.Texts();
        EXPECT_TRUE(m_Prompt.Unexpected().empty());
        m_Prompt.Clear();
        m_App.CloseLog();
    }

    CSearchEngine& Search(const std::string& expression) {
        // Destroys the old engine before the new one is built; the assignment alone would have
        // both alive for a moment. A reference returned by an earlier call is dangling after this
        // line.
        m_pEngine.reset();
        m_pEngine = std::make_unique<CSearchEngine>(m_App);
        EXPECT_EQ(m_pEngine->Create(), 1);
        EXPECT_TRUE(m_pEngine->ParseSearchExpression(expression));
        EXPECT_EQ(m_pEngine->Run(SearchMode::Verify), 1);
        return *m_pEngine;
    }

    // The names come in the engine's result order. Tests that expect several documents therefore
    // compare without order, while a comparison with a single name also fails when an extra
    // document turns up.
    std::vector<std::string> Found(const std::string& expression) {
        CSearchEngine& engine = Search(expression);
        std::vector<std::string> names;
        for (int i = 0; i < engine.ResultCount(); ++i)
            names.push_back(std::filesystem::path(engine.ResultEntry(i).m_strPath).filename().string());
        return names;
    }

    // The first hit string of a document found by the last search.
    std::string FirstHit(const std::string& name) {
        // PrepareHits and ReleaseDocument form a pair, so several documents can be read in turn
        // after one search. The hit is the text around the match, not the match alone: "amber
        // lantern" gives the whole sentence from "The" to "came in.", and "cobalt rim" gives
        // "cobalt rim, chipped".
        EXPECT_GE(m_pEngine->PrepareHits(m_strDocs + "/" + name), 0);
        int term = 0;
        std::string hit;
        int64_t pos = 0;
        EXPECT_EQ(m_pEngine->GetNextHitInFile(term, hit, pos), 0);
        m_pEngine->ReleaseDocument();
        return hit;
    }

    TempDir m_Dir;
    std::string m_strDocs;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
    std::vector<std::string> m_IndexMessages;
    std::unique_ptr<CSearchEngine> m_pEngine;
};

TEST_F(OfficeEndToEndTest, EveryFormatIsFoundAndHitsShowItsText) {
    using V = std::vector<std::string>;
    EXPECT_THAT(Found("FullText(\"amber lantern\")"), UnorderedElementsAreArray(V{"harbour.odt", "harbour.docx", "harbour.fodt"}));
    // harbour.fodt holds the index's first record, beside the dropped archives.
    for (const char* name : {"harbour.fodt", "harbour.odt", "harbour.docx"})
        EXPECT_EQ(FirstHit(name), "The amber lantern swung over the quay while the tide came in.") << name;
    // A word whose letters lie in two runs.
    EXPECT_THAT(Found("FullText(\"splittered mast\")"), UnorderedElementsAreArray(V{"harbour.odt", "harbour.docx", "harbour.fodt"}));
    // Still works on the "splittered mast" search of the check above; the loop before it used the
    // "amber lantern" one.
    EXPECT_EQ(FirstHit("harbour.docx"), "A splittered mast lay on the shingle.");
    // Late in the text: the records of the filter's text line up with the index.
    EXPECT_THAT(Found("FullText(\"customs shed\")"), UnorderedElementsAreArray(V{"harbour.odt", "harbour.docx", "harbour.fodt"}));

    EXPECT_THAT(Found("FullText(\"cobalt rim\")"),
                UnorderedElementsAreArray(V{"inventory.ods", "inventory.xlsx", "inventory.fods", "inline.xlsx"}));
    EXPECT_EQ(FirstHit("inventory.xlsx"), "cobalt rim, chipped");
    EXPECT_EQ(Found("FullText(\"kettle\")"), V{"inline.xlsx"});

    EXPECT_THAT(Found("FullText(\"quartermaster\")"), UnorderedElementsAreArray(V{"voyage.odp", "voyage.pptx", "voyage.fodp"}));
    EXPECT_EQ(FirstHit("voyage.pptx"), "Remember to thank the quartermaster");
    EXPECT_EQ(FirstHit("voyage.fodp"), "Remember to thank the quartermaster");
    // An ampersand cannot stand bare in XML text, so the files hold it in escaped form, and the
    // phrase as typed has to match in all three formats.
    EXPECT_THAT(Found("FullText(\"hardtack & lime\")"), UnorderedElementsAreArray(V{"voyage.odp", "voyage.pptx", "voyage.fodp"}));
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(OfficeEndToEndTest, ChartsSmartArtAndMasterTextAreFound) {
    using V = std::vector<std::string>;
    // In order: a series name, two category labels, the diagram, the master's own shape and the
    // layout's. The queries are in lower case though the parts say "Marzipan series" or "Nebula
    // step", so case must not matter here.
    for (const char* words : {"marzipan series", "permafrost", "savanna", "nebula step", "halyard banner", "gazebo mark"})
        EXPECT_EQ(Found(std::string("FullText(\"") + words + "\")"), V{"hidden.pptx"}) << words;
    // Chart values and formulas, and a master's placeholder prompt, are not text.
    for (const char* words : {"31337", "sheet1", "quibble"})
        EXPECT_TRUE(Found(std::string("FullText(\"") + words + "\")").empty()) << words;
    EXPECT_EQ(Found("FullText(\"opening slide\")"), V{"hidden.pptx"});
    EXPECT_EQ(FirstHit("hidden.pptx"), "Opening slide");

    // The titles of a chart LibreOffice made, in its Office Open XML and its OpenDocument form.
    for (const char* words : {"zircon output", "quokka count"})
        EXPECT_THAT(Found(std::string("FullText(\"") + words + "\")"),
                    UnorderedElementsAreArray(V{"hidden.pptx", "chart.xlsx", "chart.ods"}))
            << words;

    // These words occur only in the embedded object, and the next line needs this search still in
    // place. The last search of the group shows that the main text is indexed beside the chart's.
    EXPECT_EQ(Found("FullText(\"fjord levels\")"), V{"charted.odt"});
    EXPECT_EQ(FirstHit("charted.odt"), "Fjord levels");
    EXPECT_EQ(Found("FullText(\"yurt\")"), V{"charted.odt"});
    EXPECT_EQ(Found("FullText(\"body words\")"), V{"charted.odt"});
    EXPECT_TRUE(m_Prompt.Messages().empty());
}

TEST_F(OfficeEndToEndTest, HostileArchivesAreRefusedLoggedAndFoundByName) {
    // The element after << is read only when the check fails, which means that there is at least
    // one message, so the index 0 is valid.
    EXPECT_TRUE(m_IndexMessages.empty()) << m_IndexMessages[0];
    const char* const refused[] = {"bomb.docx", "dotdot.docx", "encrypted.docx", "truncated.docx"};
    const std::string log = TempDir::Read(m_Dir / "logfile.txt");
    // Entry i belongs to entry i of refused; both arrays must keep the same order. Each reason is
    // matched as a part of the full one, so the limit that follows "inflates beyond" is left open.
    const char* const reasons[] = {"member word/document.xml inflates beyond", "member path ../../escaped.txt leaves the package",
                                   "member word/document.xml is encrypted", "not a readable zip archive"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_THAT(log, HasSubstr("\nOffice document refused:\n\t" + m_strDocs + "/" + refused[i] + "\n\t" + reasons[i]));

    // Listed with their reasons, in file-number order (the run sorts by type, then by name).
    const std::vector<CRefusedDocument> list = ReadRefusedDocuments(m_Dir / "index/Office");
    // Fatal, because the loop below reads four entries by index.
    ASSERT_EQ(list.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].m_strPath, m_strDocs + "/" + refused[i]);
        EXPECT_THAT(list[i].m_strReason, HasSubstr(reasons[i]));
    }
    // Found by name, never by their words; nothing was written beside the documents or
    // the index.
    EXPECT_EQ(Found("Document(Name=\"dotdot\")"), std::vector<std::string>{"dotdot.docx"});
    EXPECT_EQ(Found("Document(Name=\"truncated\")"), std::vector<std::string>{"truncated.docx"});
    // The word stands both in the file's name and in its paragraph, so an empty result shows that
    // neither got into the full-text index.
    EXPECT_TRUE(Found("FullText(\"dotdot\")").empty());
    EXPECT_TRUE(Found("FullText(\"encrypted words\")").empty());
    std::set<std::string> docs;
    for (const auto& e : std::filesystem::directory_iterator(m_strDocs)) docs.insert(e.path().filename().string());
    // Twelve copied documents and the six archives written by SetUp make 18. A file unpacked or
    // left behind in the folder would raise the count.
    EXPECT_EQ(docs.size(), std::size(kDocuments) + 6);
    // Two steps up from index/Office is m_Dir, and two steps up from a folder inside it is index;
    // the member ../../escaped.txt must not have been written at either place.
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "index/escaped.txt"));
    // The sound documents must still be found with refused ones in the same index.
    EXPECT_EQ(Found("FullText(\"quartermaster\")").size(), 3u);
}

}  // namespace
}  // namespace tallowfin
