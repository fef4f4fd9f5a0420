// tallowfin-cli search over several Libraries: --library and --all, each path once with
// the first Library's entry, the Library in the JSON, a Library that cannot be searched
// among the others, the threshold sentence naming its Library, and the usual form
// search LIBRARY WORD... beside them.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "cli/CliFixture.h"

namespace tallowfin {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
    return out;
}

// "Docs" covers docs/; "Both" covers docs/ and notes/; "Empty" is never indexed.
class SearchLibrariesTest : public CliFixture {
protected:
    void SetUp() override {
        docs = dir / "docs";
        notes = dir / "notes";
        dir.Write("docs/fox.txt", "The quick brown fox.\n");
        dir.Write("docs/many.txt", "fox one." + std::string(300, ' ') + "fox two." + std::string(300, ' ') + "fox three.\n");
        dir.Write("notes/n.txt", "A fox and a bobcat.\n");
        ASSERT_EQ(Run({"--cfg", dir / "lib.cfg", "--index-root", dir / "index", "setup"}).status, 0);
        ASSERT_EQ(Run({"library", "create", "Docs", "--folder", docs, "--ext", "txt"}).status, 0);
        ASSERT_EQ(Run({"library", "create", "Both", "--folder", docs, "--ext", "txt", "--folder", notes, "--ext", "txt",
                       "--refine", "F:2"})
                      .status,
                  0);
        ASSERT_EQ(Run({"library", "create", "Empty", "--folder", notes, "--ext", "txt"}).status, 0);
        ASSERT_EQ(Run({"index", "Docs"}).status, 0);
        ASSERT_EQ(Run({"index", "Both"}).status, 0);
    }
    std::string docs, notes;
};

TEST_F(SearchLibrariesTest, EachPathOnceRankedTogetherWithItsLibrary) {
    CliResult r = Run({"search", "--library", "Docs", "-l", "Both", "fox", "--json", "--hits"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_FALSE(doc.contains("library"));
    EXPECT_EQ(doc["libraries"], nlohmann::json::parse(R"([{"name":"Docs","searched":true},{"name":"Both","searched":true}])"));
    EXPECT_EQ(doc["count"], 3);
    std::vector<std::string> rows;
    for (const auto& e : doc["results"])
        rows.push_back(e["library"].get<std::string>() + " " + e["path"].get<std::string>() + " " +
                       std::to_string(e["hit_count"].get<int>()) + " " + std::to_string(e["rank"].get<int>()) + " " +
                       std::to_string(e["match_count"].get<int>()));
    // The merged sequence fox (Docs), many (Docs), n (Both) in the Files view's order.
    EXPECT_EQ(rows, (std::vector<std::string>{"Docs " + docs + "/many.txt 3 100 3", "Docs " + docs + "/fox.txt 1 33 1",
                                              "Both " + notes + "/n.txt 1 33 1"}));
    // The threshold of Both (2 files) is told as a terminal sentence naming it.
    EXPECT_TRUE(Has(r.err, "Tallowfin: Library \"Both\": The Search file threshold has been exceeded.")) << r.err;
    EXPECT_TRUE(Has(r.err, "The current search results follow.\n")) << r.err;

    // The first Library given keeps a shared path; the plain lines are paths as for one Library.
    r = Run({"search", "-l", "Both", "-l", "Docs", "-l", "Both", "fox", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["results"][0]["library"], "Both");
    EXPECT_EQ(nlohmann::json::parse(r.out)["libraries"].size(), 2u);  // a name given twice is searched once
    r = Run({"search", "--all", "bobcat", "fox", "--no-history"});
    EXPECT_EQ(Lines(r.out), std::vector<std::string>{notes + "/n.txt"});

    // Counts: LIBRARY:COUNT for each, as grep -c gives FILE:COUNT.
    r = Run({"search", "-l", "Docs", "-l", "Both", "fox", "--count"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Docs:2\nBoth:3\n");
    r = Run({"search", "-l", "Docs", "-l", "Empty", "fox", "--count", "--json"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "{\"expression\":\"FullText(\\\"fox\\\")\",\"libraries\":[{\"count\":2,\"name\":\"Docs\","
                     "\"searched\":true},{\"name\":\"Empty\",\"searched\":false}]}\n");

    // Each Library keeps the search in its own history.
    EXPECT_EQ(Lines(Run({"history", "Docs"}).out).front(), "FullText(\"fox\")");
    EXPECT_EQ(Lines(Run({"history", "Both"}).out).front(), "FullText(\"fox\")");
}

TEST_F(SearchLibrariesTest, ALibraryThatCannotBeSearchedAmongOthers) {
    // Empty has no index: its message, the others' files, and status 2 (as grep with an
    // unreadable file).
    CliResult r = Run({"search", "--all", "bobcat", "--json"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "Tallowfin: The Tallowfin Index for the Library:\n      \"Empty\"\nis missing")) << r.err;
    nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["libraries"][2], nlohmann::json::parse(R"({"name":"Empty","searched":false})"));
    ASSERT_EQ(doc["results"].size(), 1u);
    EXPECT_EQ(doc["results"][0]["library"], "Both");

    r = Run({"search", "-l", "Nope", "-l", "Docs", "fox"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "No Library named \"Nope\" is defined in the CFG files.")) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 2u);

    // Nothing found and a Library left out: still 2.
    r = Run({"search", "-l", "Empty", "-l", "Docs", "zebra"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "No files match the selection criteria!")) << r.err;
}

TEST_F(SearchLibrariesTest, TheUsualFormAndBadUse) {
    // search LIBRARY WORD... as before: the first argument is the Library.
    CliResult r = Run({"search", "Docs", "fox", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["library"], "Docs");
    EXPECT_FALSE(doc.contains("libraries"));
    EXPECT_EQ(doc["results"][0]["library"], "Docs");
    EXPECT_EQ(Run({"search", "Docs", "fox", "--json", "--count"}).out,
              "{\"count\":2,\"expression\":\"FullText(\\\"fox\\\")\",\"library\":\"Docs\"}\n");
    // With --library the first argument is a word: "Docs" is searched for, in Both.
    r = Run({"search", "-l", "Both", "Docs", "fox"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(Lines(Run({"history", "Both"}).out).front(), "FullText(\"Docs\" AND \"fox\")");

    const struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"search", "--all", "-l", "Docs", "fox"}, "--library excludes --all"},
        {{"search"}, "Name a Library to search, or give --library NAME or --all"},
        {{"search", "-l", "Docs"}, "Give words to search for"},
        {{"search", "-l", "Docs", "-l", "Both", "FullText(\"fox\" OR)"}, "Improper search criteria.\nAt character"},
    };
    for (const Case& c : cases) {
        r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    }
    // The expression that is not the language is told once, not once per Library.
    r = Run({"search", "-l", "Docs", "-l", "Both", "FullText(\"fox\" OR)"});
    size_t told = 0;
    for (size_t at = 0; (at = r.err.find("Improper search criteria.", at)) != std::string::npos; ++at) ++told;
    EXPECT_EQ(told, 1u) << r.err;
}

}  // namespace
}  // namespace tallowfin
