// UTF-8 text end to end: documents indexed by the indexer and searched by the engine,
// each text as a plain text file (streamed) and as a Word document (filtered, scanned
// in memory). Words next to quotes, dashes, emoji, no-break spaces and bidirectional
// marks are found, "?" stands for one character, and Han, Hiragana and Katakana terms
// are found inside runs of such characters. Text files in UTF-16 and Windows-1252 are
// searched as their UTF-8 text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/OfficeZip.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/IndexedLibrary.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Each text goes into name.txt and name.docx.
const struct {
    const char* m_pName;
    const char* m_pText;
} kTexts[] = {
    {"quotes", "He said \xE2\x80\x9Chello\xE2\x80\x9D; John\xE2\x80\x99s dog; non\xC2\xA0" "breaking; wait\xE2\x80\xA6"},
    {"marks", "\xC2\xAB" "mots\xC2\xBB and \xE2\x80\x9Cwords\xE2\x80\x9D, an em\xE2\x80\x94" "dash, tacos\xF0\x9F\x8C\xAE"},
    {"bidi", "\xE2\x80\x8F\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xE2\x80\x8F \xE2\x80\x8E\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\xE2\x80\x8E"},
    {"cjk", "\xE6\x88\x91\xE5\x9C\xA8\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB7\xA5\xE4\xBD\x9C\xE3\x80\x82"     // 我在北京工作。
            "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE3\x81\xAE\xE5\xA4\xA9\xE6\xB0\x97"},                // 東京都の天気
    {"cafe", "un caf\xC3\xA9 plain text"},
    {"accents", "Z\xC3\xBCrich \xC3\xA9l\xC3\xA9gant CAF\xC3\x89 cr\xC3\xA8me bru\xCC\x82le\xCC\x81" "e na\xC3\xAFve"},
};

// The bytes of a UTF-16 text with its byte order mark.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// Text files in other encodings: name and bytes.
const std::pair<const char*, std::string> kEncodedFiles[] = {
    {"utf16le.txt", Utf16(u"Little \u201Cendian\u201D words, na\u00EFve \u5317\u4EAC\U0001F32E\n", false)},
    {"utf16be.txt", Utf16(u"Big \u00ABendian\u00BB text, Z\u00FCrich\n", true)},
    {"cp1252.txt", "\x93Smart\x94 quotes, na\xEFve caf\xE9 \x96 dash\r\n"},
    // Not UTF-8 only past the first pieces the indexer reads.
    {"late1252.txt", std::string(300000, 'x') + " na\xEFve ending\n"},
    {"utf8bom.txt", "\xEF\xBB\xBF" "Marked words\n"},
};

class UnicodeTextEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDocs = m_Dir / "docs";
        for (const auto& [name, bytes] : kEncodedFiles) m_Dir.Write(std::string("docs/") + name, bytes);
        for (const auto& t : kTexts) {
            m_Dir.Write(std::string("docs/") + t.m_pName + ".txt", std::string(t.m_pText) + "\n");
            m_Dir.Write(std::string("docs/") + t.m_pName + ".docx",
                        testing::MakeZip(testing::WordPackage(
                            testing::WordDocumentXml(std::string("<w:p><w:r><w:t>") + t.m_pText + "</w:t></w:r></w:p>"))));
        }
        ASSERT_NO_FATAL_FAILURE(testing::IndexNewLibrary(m_App, m_Dir, "Texts", m_strDocs, {"*.TXT", "*.DOCX"}));
        ASSERT_TRUE(m_Prompt.Texts().empty());
    }

    // The files a one-term search finds, sorted ("cafe.docx", "cafe.txt"): of the UTF-8
    // texts, or of the files in other encodings.
    std::vector<std::string> Found(const std::string& term, bool encoded = false) {
        CSearchEngine engine(m_App);
        EXPECT_EQ(engine.Create(), 1);
        EXPECT_TRUE(engine.ParseSearchExpression("FullText(\"" + term + "\")")) << term;
        EXPECT_EQ(engine.Run(SearchMode::Verify), 1);
        std::vector<std::string> names;
        for (int i = 0; i < engine.ResultCount(); ++i) {
            std::string name = std::filesystem::path(engine.ResultEntry(i).m_strPath).filename().string();
            const bool isEncoded = std::any_of(std::begin(kEncodedFiles), std::end(kEncodedFiles),
                                               [&](const auto& f) { return name == f.first; });
            if (isEncoded == encoded) names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir m_Dir;
    std::string m_strDocs;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
};

TEST_F(UnicodeTextEndToEndTest, EveryWordIsFoundInPlainTextAndFilteredDocuments) {
    using V = std::vector<std::string>;
    const auto both = [](const char* name) { return V{std::string(name) + ".docx", std::string(name) + ".txt"}; };
    const struct {
        const char* m_pTerm;
        V m_Found;
    } cases[] = {
        {"hello", both("quotes")},
        {"john", both("quotes")},
        {"non", both("quotes")},
        {"breaking", both("quotes")},
        {"non breaking", both("quotes")},
        {"wait", both("quotes")},
        {"mots", both("marks")},
        {"words", both("marks")},
        {"dash", both("marks")},
        {"tacos", both("marks")},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", both("bidi")},           // שלום
        {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", both("bidi")},           // سلام
        {"\xE5\x8C\x97\xE4\xBA\xAC", both("cjk")},                    // 北京
        {"\xE6\x9D\xB1\xE4\xBA\xAC", both("cjk")},                    // 東京
        {"\xE5\xA4\xA9\xE6\xB0\x97", both("cjk")},                    // 天気
        {"caf?", V{"accents.docx", "accents.txt", "cafe.docx", "cafe.txt"}},
        {"plain text", both("cafe")},
        {"caf", {}},                                                  // é is a letter of the word
        {"cafe", V{"accents.docx", "accents.txt", "cafe.docx", "cafe.txt"}},  // café and CAFÉ
        {"caf\xC3\xA9", V{"accents.docx", "accents.txt", "cafe.docx", "cafe.txt"}},
        {"CAFE", both("accents")},                                    // case exact, accents not
        {"zurich", both("accents")},
        {"elegant", both("accents")},
        {"creme brulee", both("accents")},                            // brûlée decomposed
        {"br\xC3\xBBl\xC3\xA9" "e", both("accents")},                      // brûlée precomposed finds it
        {"brul\xC3\xA9" "e", {}},                                        // an accent the text lacks
        {"naive", both("accents")},
        {"said", both("quotes")},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.m_pTerm), c.m_Found) << c.m_pTerm;
    EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{});
}

TEST_F(UnicodeTextEndToEndTest, TextFilesInOtherEncodingsAreSearchedAsTheirUtf8Text) {
    using V = std::vector<std::string>;
    const struct {
        const char* m_pTerm;
        V m_Found;
    } cases[] = {
        {"little", {"utf16le.txt"}},
        {"endian", {"utf16be.txt", "utf16le.txt"}},
        {"words", {"utf16le.txt", "utf8bom.txt"}},
        {"na\xC3\xAFve", {"cp1252.txt", "late1252.txt", "utf16le.txt"}},  // naïve
        {"\xE5\x8C\x97\xE4\xBA\xAC", {"utf16le.txt"}},                   // 北京
        {"text", {"utf16be.txt"}},
        {"z\xC3\xBCrich", {"utf16be.txt"}},                                  // zürich
        {"smart", {"cp1252.txt"}},
        {"Smart", {"cp1252.txt"}},
        {"quotes", {"cp1252.txt"}},
        {"caf\xC3\xA9", {"cp1252.txt"}},                                     // café
        {"naive cafe", {"cp1252.txt"}},
        {"dash", {"cp1252.txt"}},
        {"ending", {"late1252.txt"}},
        {"marked words", {"utf8bom.txt"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.m_pTerm, true), c.m_Found) << c.m_pTerm;
    EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tallowfin
