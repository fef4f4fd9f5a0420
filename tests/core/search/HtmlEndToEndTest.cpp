// HTML pages end to end: indexed by the indexer and searched. Entities match the
// characters they stand for, the words of markup, styles and scripts give no hits, and
// the hits show the visible text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/IndexedLibrary.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// Both pages are indexed once, then each term is searched through the found helper, which returns
// file names and can also hand back the first hit's text.
TEST(HtmlEndToEndTest, VisibleWordsAreFoundAndMarkupIsNot) {
    TempDir dir;
    CScriptedPrompt prompt;
    CTallowfinApp app{prompt};
    dir.Write("docs/menu.html",
              "<html><head><title>Harbour Menu</title><style>body{font-family:Arial}</style>"
              "<script>var tracker = 'analytics';</script></head><body class=\"widecolumn\">"
              "<h1>Today</h1><p>Caf&eacute; au lait with <a href=\"kipper.html\">smoked kippers</a>.</p></body></html>");
    // The byte FC is ü in windows-1252 but is not valid UTF-8, so the page depends on its declared
    // charset to match the UTF-8 query below.
    dir.Write("docs/legacy.htm", "<meta charset=\"windows-1252\"><p>Gr\xFCnwald lighthouse</p>");
    ASSERT_NO_FATAL_FAILURE(testing::IndexNewLibrary(app, dir, "Web", dir / "docs", {"*.HTML", "*.HTM"}));

    // Each call builds its own engine, so no result list or open document carries over from one
    // term to the next.
    auto found = [&](const std::string& term, std::string* hit = nullptr) {
        CSearchEngine engine(app);
        EXPECT_EQ(engine.Create(), 1);
        EXPECT_TRUE(engine.ParseSearchExpression("FullText(\"" + term + "\")"));
        EXPECT_EQ(engine.Run(SearchMode::Verify), 1);
        std::vector<std::string> names;
        for (int i = 0; i < engine.ResultCount(); ++i)
            names.push_back(std::filesystem::path(engine.ResultEntry(i).m_strPath).filename().string());
        // The hit is read only when exactly one page matched; otherwise the caller's string keeps
        // its earlier value.
        if (hit && engine.ResultCount() == 1) {
            EXPECT_GE(engine.PrepareHits(engine.ResultEntry(0).m_strPath), 0);
            int t = 0;
            int64_t pos = 0;
            EXPECT_EQ(engine.GetNextHitInFile(t, *hit, pos), 0);
            engine.ReleaseDocument();
        }
        return names;
    };
    using V = std::vector<std::string>;
    std::string hit;
    EXPECT_EQ(found("caf\xC3\xA9 au lait", &hit), V{"menu.html"});
    // The entity comes back as é and the link's tags vanish, while the heading "Today" stays out
    // of the hit.
    EXPECT_EQ(hit, "Caf\xC3\xA9 au lait with smoked kippers.");
    EXPECT_EQ(found("harbour menu"), V{"menu.html"});  // the title
    EXPECT_EQ(found("gr\xC3\xBCnwald"), V{"legacy.htm"});
    // In order: an entity name, a style value, a script string, a class value, a link target and
    // an attribute name.
    for (const char* markup : {"eacute", "arial", "analytics", "widecolumn", "kipper.html", "href"})
        EXPECT_TRUE(found(markup).empty()) << markup;
    EXPECT_TRUE(prompt.Messages().empty());
}

}  // namespace
}  // namespace tallowfin
