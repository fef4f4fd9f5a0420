// The search run both front ends share: which runs it makes, when the threshold asks,
// the three messages, the history, and the ends it reports.
#include "core/search/SearchFlow.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "SearchTestLibrary.h"
#include "core/platform/File.h"
#include "core/search/SearchStart.h"

namespace tallowfin {
namespace {

using testing::CSearchTestLibrary;

// Records what the run asked of it; fails the runs it is told to.
class CRecordingFront : public ISearchFront {
public:
    void FilesClosed() override { m_Log += "closed "; }
    int RunEngine(CSearchEngine& engine, SearchMode mode) override {
        m_Log += mode == SearchMode::Count ? "count " : "verify ";
        if (mode == m_FailMode) return -1;
        return engine.Run(mode);
    }
    bool RefineAtThreshold() override {
        m_Log += "asked ";
        return m_bRefine;
    }
    std::string m_Log;
    bool m_bRefine = false;
    std::optional<SearchMode> m_FailMode;
};

// Five files with "fox", one without; the Library's threshold is two files.
class SearchFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 5; ++i) lib.Add("f" + std::to_string(i) + ".txt", "a fox and a dog\n");
        lib.Add("g.txt", "only a dog\n");
        ASSERT_NO_FATAL_FAILURE(lib.BuildWithIndexer());
        library().m_strRefineType = "F";
        library().m_strRefineValue = "2";
        engine = lib.Engine();
    }
    CLibrary& library() { return *lib.m_App.m_pCurLibrary; }
    CSearchOutcome Run(const std::string& expression, bool alwaysCheck = false) {
        CSearchRequest request;
        request.m_strExpression = expression;
        request.m_strFullTextPart = FullTextPartOf(expression);
        request.m_bAlwaysCheck = alwaysCheck;
        return RunSearchFlow(*engine, library(), request, front);
    }

    CSearchTestLibrary lib;
    std::unique_ptr<CSearchEngine> engine;
    CRecordingFront front;
};

TEST_F(SearchFlowTest, TheThresholdAsksOnlyForExpressionsItCanRefine) {
    const struct Case {
        const char* expression;
        bool alwaysCheck, refine;
        const char* log;
        SearchRunEnd end;
        int results;
    } cases[] = {
        {"FullText(\"fox\")", false, false, "closed count asked verify ", SearchRunEnd::Performed, 5},
        {"FullText(\"fox\")", false, true, "closed count asked ", SearchRunEnd::Refine, 0},
        // OR and PROX cannot be narrowed with AND or NOT: not compared on the full-text pages.
        {"FullText(\"fox\" OR \"cat\")", false, true, "closed count verify ", SearchRunEnd::Performed, 5},
        {"FullText(\"fox\" OR \"cat\")", true, true, "closed count asked ", SearchRunEnd::Refine, 0},
        {"FullText(\"only\")", false, true, "closed count verify ", SearchRunEnd::Performed, 1},  // below it
        {"Document(Name=\"g.txt\")", true, true, "closed count verify ", SearchRunEnd::Performed, 1},
    };
    for (const Case& c : cases) {
        front.m_Log.clear();
        front.m_bRefine = c.refine;
        const CSearchOutcome outcome = Run(c.expression, c.alwaysCheck);
        EXPECT_EQ(front.m_Log, c.log) << c.expression;
        EXPECT_EQ(outcome.m_End, c.end) << c.expression;
        if (c.end == SearchRunEnd::Performed) {
            EXPECT_EQ(engine->ResultCount(), c.results) << c.expression;
        }
        EXPECT_EQ(library().m_SearchHistory.front(), c.expression);
    }
    EXPECT_TRUE(lib.m_Prompt.Texts().empty());
    // Each expression once, most recent first.
    EXPECT_EQ(library().m_SearchHistory.size(), 4u);
    EXPECT_EQ(library().m_SearchHistory[1], "FullText(\"only\")");
    // A typed spelling is kept as the pages write it.
    front.m_Log.clear();
    EXPECT_EQ(Run("Document( name = \"g.txt\" )", true).m_End, SearchRunEnd::Performed);
    EXPECT_EQ(library().m_SearchHistory.front(), "Document(Name=\"g.txt\")");
}

TEST_F(SearchFlowTest, FailuresShowTheirMessageAndEndTheRun) {
    CSearchOutcome outcome = Run("FullText(\"fox\"");
    EXPECT_EQ(outcome.m_End, SearchRunEnd::NotRun);
    EXPECT_EQ(lib.m_Prompt.Texts(),
              std::vector<std::string>{"Improper search criteria.\nAt character 15: expected AND, OR, NOT, PROX[n] or "
                                       "\")\" after the term, found the end of the expression."});
    EXPECT_TRUE(library().m_SearchHistory.empty());  // only expressions that parse are kept
    EXPECT_EQ(front.m_Log, "closed ");

    // A failed count run has shown its own message: nothing more, no verify run.
    lib.m_Prompt.Clear();
    front.m_Log.clear();
    front.m_FailMode = SearchMode::Count;
    EXPECT_EQ(Run("FullText(\"fox\")").m_End, SearchRunEnd::NotRun);
    EXPECT_EQ(front.m_Log, "closed count ");
    EXPECT_TRUE(lib.m_Prompt.Texts().empty());

    front.m_FailMode = SearchMode::Verify;
    front.m_bRefine = false;
    EXPECT_EQ(Run("FullText(\"fox\")").m_End, SearchRunEnd::Fatal);
    EXPECT_EQ(lib.m_Prompt.Texts(), std::vector<std::string>{"Could not access one or more of the document files.\n"
                                                             "Correct the problem and try again."});
}

TEST_F(SearchFlowTest, CountOnlyAndTheCountRunSkippedWhenNothingNeedsIt) {
    CSearchRequest request;
    request.m_strExpression = "FullText(\"fox\" OR \"cat\")";
    request.m_strFullTextPart = FullTextPartOf(request.m_strExpression);
    request.m_bRecordHistory = false;
    request.m_bCountOnlyWhenNeeded = true;
    EXPECT_EQ(RunSearchFlow(*engine, library(), request, front).m_End, SearchRunEnd::Performed);
    EXPECT_EQ(front.m_Log, "closed verify ");
    EXPECT_EQ(engine->ResultCount(), 5);

    front.m_Log.clear();
    request.m_bCountOnly = true;
    EXPECT_EQ(RunSearchFlow(*engine, library(), request, front).m_End, SearchRunEnd::Counted);
    EXPECT_EQ(front.m_Log, "closed count ");
    EXPECT_EQ(engine->MatchedCount(), 5);
    EXPECT_TRUE(library().m_SearchHistory.empty());
}

TEST_F(SearchFlowTest, AHistoryThatCannotBeSavedIsReportedAndTheSearchGoesOn) {
    SetWriteFault(1, ENOSPC);  // the configuration file's write
    const CSearchOutcome outcome = Run("FullText(\"only\")");
    ClearWriteFault();
    EXPECT_FALSE(outcome.m_bHistorySaved);
    EXPECT_EQ(outcome.m_End, SearchRunEnd::Performed);
    EXPECT_EQ(engine->ResultCount(), 1);
    EXPECT_EQ(library().m_SearchHistory, std::vector<std::string>{"FullText(\"only\")"});
    ASSERT_EQ(lib.m_Prompt.Texts().size(), 1u);
    EXPECT_NE(lib.m_Prompt.Texts()[0].find("tallowfin.cfg"), std::string::npos) << lib.m_Prompt.Texts()[0];

    // A disk that stays full fails the count run's work file as well.
    lib.m_Prompt.Clear();
    SetWriteFault(1, ENOSPC, true);
    EXPECT_EQ(Run("FullText(\"only\")").m_End, SearchRunEnd::NotRun);
    ClearWriteFault();
    EXPECT_EQ(lib.m_Prompt.Texts().back(), "A Tallowfin work file could not be written or read.\n"
                                           "Correct the problem and try again.");
}

}  // namespace
}  // namespace tallowfin

namespace tallowfin {
namespace {

// A vector that does not reach its slot of the work file would change the result
// without a word; the run ends with a message instead, whichever write fails.
TEST(SearchWorkFile, AFailedSlotWriteEndsTheRun) {
    CSearchTestLibrary lib;
    for (int i = 0; i < 3; ++i) lib.Add("f" + std::to_string(i) + ".txt", "a fox and a dog\n");
    ASSERT_NO_FATAL_FAILURE(lib.BuildWithIndexer());
    auto engine = lib.Engine();
    ASSERT_TRUE(engine->ParseSearchExpression("FullText(\"fox\" AND \"dog\")"));
    SetWriteFault(1000000, EIO);  // counts the writes of a sound run
    ASSERT_EQ(engine->Run(SearchMode::Verify), 1);
    const int writes = WritesCounted();
    ClearWriteFault();
    ASSERT_GT(writes, 1);
    for (const int nth : {1, writes}) {
        for (const int err : {EIO, ENOSPC}) {
            lib.m_Prompt.Clear();
            SetWriteFault(nth, err);
            EXPECT_EQ(engine->Run(SearchMode::Verify), -1) << nth;
            ClearWriteFault();
            EXPECT_EQ(lib.m_Prompt.Texts(), std::vector<std::string>{"A Tallowfin work file could not be written or "
                                                                     "read.\nCorrect the problem and try again."})
                << nth;
        }
    }
    EXPECT_EQ(engine->Run(SearchMode::Verify), 1);
    EXPECT_EQ(engine->ResultCount(), 3);
}

}  // namespace
}  // namespace tallowfin
