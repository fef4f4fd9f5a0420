// One search over several Libraries: the merged list (each path once, the first
// Library's entry kept, ranks against the largest count of all), a Library that cannot
// be searched among them, an expression that is not the language, Refine.
#include "core/results/LibrariesSearch.h"

#include <gtest/gtest.h>

#include "core/search/SearchStart.h"
#include "core/search/SearchTestLibrary.h"

namespace tallowfin {
namespace {

using Names = std::vector<std::string>;

class CAnswerFront : public ISearchFront {
public:
    bool RefineAtThreshold() override {
        ++m_nAsked;
        return m_bRefine;
    }
    int m_nAsked = 0;
    bool m_bRefine = false;
};

// "Lib" covers docs/ (a.txt, shared.txt); "Two" covers docs/ too and more/ (b.txt, with the
// most hits); "Absent" has never been indexed.
class LibrariesSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        lib.Add("a.txt", "a fox\n");
        lib.Add("shared.txt", "fox one." + std::string(300, ' ') + "fox two.\n");
        ASSERT_NO_FATAL_FAILURE(lib.BuildWithIndexer());
        lib.m_Dir.Write("more/b.txt", "fox" + std::string(300, ' ') + "fox" + std::string(300, ' ') + "fox" +
                                          std::string(300, ' ') + "fox\n");
        CLibrary& first = *lib.m_App.m_pCurLibrary;
        auto two = std::make_unique<CLibrary>(first);
        two->m_strName = "Two";
        two->m_SearchHistory.clear();
        CLibraryFolder more = first.m_Folders[0];
        more.m_strPath = lib.m_Dir / "more";
        two->m_Folders.push_back(more);
        app().m_pLibraries.push_back(std::move(two));
        auto absent = std::make_unique<CLibrary>(first);
        absent->m_strName = "Absent";
        app().m_pLibraries.push_back(std::move(absent));
        ASSERT_NO_FATAL_FAILURE(Index("Two"));
        app().SelectCurrentLibrary("Lib");
    }
    CTallowfinApp& app() { return lib.m_App; }
    void Index(const std::string& name) {
        app().SelectCurrentLibrary(name);
        CSilentProgress pre;
        CLibraryIndexer indexer(app(), pre);
        ASSERT_EQ(indexer.PreprocessLibrary(), 0);
        CSilentProgress progress;
        ASSERT_EQ(RunFullIndex(app(), progress), 0);
        ASSERT_TRUE(lib.m_Prompt.Unexpected().empty());
        lib.m_Prompt.Clear();
    }
    CLibrariesResult Search(const Names& names, const std::string& expression) {
        std::vector<CLibrary*> libraries;
        for (const std::string& n : names) libraries.push_back(app().FindLibrary(n));
        CSearchRequest request;
        request.m_strExpression = expression;
        request.m_strFullTextPart = FullTextPartOf(expression);
        return SearchLibraries(app(), libraries, request, front, false, lib.m_Dir / "run");
    }
    // Each entry as "library:file name:hits:rank", in the list's order.
    static Names Rows(const CLibrariesResult& r) {
        Names out;
        for (size_t i = 0; i < r.m_List.size(); ++i) {
            const FileEntry& e = r.m_List[i];
            out.push_back(e.m_strLibrary + ":" + FileNameOf(e.m_strPath) + ":" + std::to_string(e.m_nHitCount) + ":" +
                          std::to_string(r.m_List.Rank(i)));
        }
        return out;
    }

    testing::CSearchTestLibrary lib;
    CAnswerFront front;
};

TEST_F(LibrariesSearchTest, MergedListKeepsTheFirstLibrarysEntryOfAPath) {
    // shared.txt is in both Libraries: listed once, as the first Library given found it,
    // with its own count (2 records), not the two counts added.
    CLibrariesResult r = Search({"Lib", "Two"}, "FullText(\"fox\")");
    ASSERT_EQ(r.m_End, SearchRunEnd::Performed);
    EXPECT_EQ(Rows(r), (Names{"Two:b.txt:4:100", "Lib:shared.txt:2:50", "Lib:a.txt:1:25"}));
    EXPECT_EQ(r.FailedCount(), 0);
    EXPECT_EQ(r.EngineOf(r.m_List[1]), r.m_Searches[0].m_pEngine.get());
    EXPECT_EQ(r.EngineOf(r.m_List[0]), r.m_Searches[1].m_pEngine.get());
    EXPECT_EQ(app().m_pCurLibrary, app().FindLibrary("Lib"));  // as before the search
    EXPECT_EQ(app().FindLibrary("Two")->m_SearchHistory, (Names{"FullText(\"fox\")"}));

    r = {};  // its engines hold the vector files the next search takes
    r = Search({"Two", "Lib"}, "FullText(\"fox\")");
    EXPECT_EQ(Rows(r), (Names{"Two:b.txt:4:100", "Two:shared.txt:2:50", "Two:a.txt:1:25"}));
}

TEST_F(LibrariesSearchTest, ALibraryThatCannotBeSearchedIsLeftOut) {
    const CLibrariesResult r = Search({"Lib", "Absent", "Two"}, "FullText(\"fox\")");
    ASSERT_EQ(r.m_End, SearchRunEnd::Performed);
    EXPECT_EQ(Rows(r), (Names{"Two:b.txt:4:100", "Lib:shared.txt:2:50", "Lib:a.txt:1:25"}));
    EXPECT_EQ(r.FailedCount(), 1);
    EXPECT_EQ(r.m_Searches[1].m_strLibrary, "Absent");
    EXPECT_EQ(r.m_Searches[1].m_Outcome.m_End, SearchRunEnd::NotRun);
    EXPECT_EQ(r.m_Searches[1].m_pEngine, nullptr);
    ASSERT_EQ(lib.m_Prompt.Messages().size(), 1u);  // the readiness check's own message, once

    // Alone, it ends the search as a one-Library search ends.
    lib.m_Prompt.Clear();
    EXPECT_EQ(Search({"Absent"}, "FullText(\"fox\")").m_End, SearchRunEnd::NotRun);
    EXPECT_EQ(lib.m_Prompt.Messages().size(), 1u);
}

TEST_F(LibrariesSearchTest, AnExpressionThatIsNotTheLanguageIsToldOnce) {
    const CLibrariesResult r = Search({"Lib", "Two"}, "FullText(\"fox\" OR)");
    EXPECT_EQ(r.m_End, SearchRunEnd::NotRun);
    ASSERT_EQ(lib.m_Prompt.Messages().size(), 1u);
    EXPECT_EQ(lib.m_Prompt.Messages()[0].text.rfind("Improper search criteria.\nAt character ", 0), 0u);
    EXPECT_EQ(r.FailedCount(), 2);
    EXPECT_TRUE(app().FindLibrary("Lib")->m_SearchHistory.empty());
}

TEST_F(LibrariesSearchTest, RefineAtAnyThresholdEndsTheSearch) {
    CLibrary& two = *app().FindLibrary("Two");
    two.m_strRefineType = "F";
    two.m_strRefineValue = "1";
    front.m_bRefine = true;
    CLibrariesResult r = Search({"Lib", "Two"}, "FullText(\"fox\")");
    EXPECT_EQ(r.m_End, SearchRunEnd::Refine);
    EXPECT_EQ(front.m_nAsked, 1);
    EXPECT_TRUE(r.m_List.empty());

    front.m_bRefine = false;  // Continue: the search goes on
    r = {};
    r = Search({"Two", "Lib"}, "FullText(\"fox\")");
    EXPECT_EQ(r.m_End, SearchRunEnd::Performed);
    EXPECT_EQ(r.m_List.size(), 3u);
}

}  // namespace
}  // namespace tallowfin
