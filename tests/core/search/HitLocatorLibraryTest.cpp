// Verification and hit stepping over a Library built by the indexer itself: every
// document exists as a plain text file (streamed) and as a word-processor file (loaded
// whole), so both ways of reading agree with the records the indexer wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/IndexedLibrary.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// 256 characters: the next one begins the stretch of record 1.
const std::string kToBoundary = std::string(254, 'z') + ". ";

std::string ThreeSentences() {
    std::string out;
    for (const char* what : {"hunted in the long grass", "slept under the old stone bridge", "drank"}) {
        std::string s = std::string("The ocelot ") + what;
        while (s.size() < 90) s += " and then rested";
        out += s + ". ";
    }
    return out + "\n";
}

class HitLocatorLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDocs = m_Dir / "docs";
        const std::map<std::string, std::string> docs = {
            {"kernel", std::string(250, ' ') + "xx In-kernel module\n"},
            {"tabby", kToBoundary + "tabby nap\n" + std::string(300, ' ') + "end\n"},
            {"ocelot", ThreeSentences()},
            {"lynx", std::string(251, ' ') + "See: lynx" + std::string(300, 'z') + " end\n"},
            {"puma", "Did the puma go out? The hound barked.\n"},
            {"york", "Flights to New\r\n   York daily.\n"},
        };
        for (const auto& [name, text] : docs) {
            m_Dir.Write("docs/" + name + ".txt", text);
            m_Dir.Write("docs/" + name + ".doc", text);
        }
        m_App.m_bWordAvailable = true;  // .doc files are loaded whole
        ASSERT_NO_FATAL_FAILURE(testing::IndexNewLibrary(m_App, m_Dir, "Hits", m_strDocs, {"*.TXT", "*.DOC"}));
        ASSERT_TRUE(m_Prompt.Messages().empty()) << m_Prompt.Messages()[0].text;
    }

    struct Found {
        std::string name;
        std::vector<std::pair<int, std::string>> hits;  // term, hit string
        std::vector<int64_t> positions;
        bool operator==(const Found& o) const { return name == o.name && hits == o.hits; }
    };

    // The files a verified search finds, each with its hits in order.
    std::vector<Found> Search(const std::string& expression) {
        std::vector<Found> out;
        CSearchEngine engine(m_App);
        EXPECT_EQ(engine.Create(), 1);
        EXPECT_TRUE(engine.ParseSearchExpression(expression));
        EXPECT_EQ(engine.Run(SearchMode::Verify), 1);
        for (int i = 0; i < engine.ResultCount(); ++i) {
            const std::string path = engine.ResultEntry(i).m_strPath;
            Found f;
            f.name = std::filesystem::path(path).filename().string();
            EXPECT_GE(engine.PrepareHits(path), 0);
            int term = 0;
            std::string hit;
            int64_t pos = 0;
            while (engine.GetNextHitInFile(term, hit, pos) == 0 && f.hits.size() < 10) {
                f.hits.push_back({term, hit});
                f.positions.push_back(pos);
            }
            engine.ReleaseDocument();
            out.push_back(f);
        }
        EXPECT_TRUE(m_Prompt.Messages().empty());
        std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
        return out;
    }

    // Both copies of a document with the same hits.
    static std::vector<Found> Both(const std::string& name, const std::vector<std::pair<int, std::string>>& hits) {
        return {{name + ".doc", hits, {}}, {name + ".txt", hits, {}}};
    }

    TempDir m_Dir;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
    std::string m_strDocs;
};

TEST_F(HitLocatorLibraryTest, WordsTheScannerKeptInTheEarlierRecordAreFoundOnce) {
    std::vector<Found> found = Search("FullText(\"kernel\")");
    EXPECT_EQ(found, Both("kernel", {{0, "xx In-kernel module"}}));
    for (const Found& f : found) EXPECT_EQ(f.positions, (std::vector<int64_t>{250})) << f.name;

    // Begins a record's stretch: the stream reads it into two records, one hit.
    found = Search("FullText(\"tabby\")");
    EXPECT_EQ(found, Both("tabby", {{0, "tabby nap"}}));
    for (const Found& f : found) EXPECT_EQ(f.positions, (std::vector<int64_t>{256})) << f.name;

    // Begins at a boundary and runs past the next one.
    found = Search("FullText(\"lynx*\")");
    ASSERT_EQ(found.size(), 2u);
    for (const Found& f : found) {
        ASSERT_EQ(f.hits.size(), 1u) << f.name;
        EXPECT_EQ(f.hits[0].second.substr(0, 9), "See: lynx") << f.name;
    }
}

TEST_F(HitLocatorLibraryTest, HitsOfOneRecordAndPhrasesAndPairs) {
    const std::string text = ThreeSentences();
    std::vector<std::pair<int, std::string>> sentences;
    for (size_t at = 0, dot; (dot = text.find(". ", at)) != std::string::npos; at = dot + 2)
        sentences.push_back({0, text.substr(at, dot + 1 - at)});
    ASSERT_EQ(sentences.size(), 3u);
    EXPECT_EQ(Search("FullText(\"ocelot\")"), Both("ocelot", sentences));

    EXPECT_EQ(Search("FullText(\"new york\")"), Both("york", {{0, "Flights to New"}}));
    EXPECT_TRUE(Search("FullText(\"New york\")").empty());

    EXPECT_EQ(Search("FullText(\"puma\" PROX[5] \"hound\")"),
              Both("puma", {{0, "Did the puma go out"}, {1, "The hound barked."}}));
    EXPECT_TRUE(Search("FullText(\"puma\" PROX[3] \"hound\")").empty());
}

}  // namespace
}  // namespace tallowfin
