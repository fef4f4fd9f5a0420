// Index runs killed part way: a child process runs a full or incremental index and is
// killed (SIGKILL, as a logout, a power cut or the out-of-memory killer would) at a
// chosen change to the index folder. Afterwards a search gives either the results of
// the state before the run or those after it, or refuses with the unfinished-run
// message; and the next plain index gives the results of a fresh full index.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "SearchTestLibrary.h"
#include "core/index/IncrementalIndex.h"
#include "core/index/RunMarker.h"

namespace tallowfin {
namespace {

using testing::CSearchTestLibrary;
namespace fs = std::filesystem;

using Results = std::map<std::string, std::set<std::string>>;

int g_nChangesLeft = -1;  // the child's countdown to its kill
int g_nChangesSeen = 0;

void KillAtChange() {
    ++g_nChangesSeen;
    if (g_nChangesLeft >= 0 && g_nChangesLeft-- == 0) ::raise(SIGKILL);
}

enum class RunKindUnderTest { Full, Incremental };

class IndexKillTest : public ::testing::TestWithParam<RunKindUnderTest> {
protected:
    const std::vector<std::string> m_Queries{"alpha", "beta", "epsilon", "delta", "omega", "common"};

    void SetUp() override {
        m_Lib.Add("a.txt", "alpha common words");
        m_Lib.Add("b.txt", "beta common words");
        m_Lib.Add("c.txt", "gamma common words");
        m_Lib.Add("d.txt", "delta common words");
        m_Lib.BuildWithIndexer();
        ASSERT_FALSE(HasFatalFailure());
        m_strSnapshot = m_Lib.m_Dir / "snapshot";
        fs::copy(m_Lib.IndexFolder(), m_strSnapshot);
        // The documents after the change: b and d rewritten, e new.
        m_Lib.m_Dir.Write("docs/b.txt", "beta epsilon common words, longer now");
        m_Lib.m_Dir.Write("docs/d.txt", "omega common words");
        m_Lib.m_Dir.Write("docs/e.txt", "epsilon common words");
        // The old index verified against the changed documents.
        m_Old = Search();
        m_New = Results{{"alpha", {"a.txt"}},          {"beta", {"b.txt"}},
                        {"epsilon", {"b.txt", "e.txt"}}, {"delta", {}},
                        {"omega", {"d.txt"}},          {"common", {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}}};
        ASSERT_NE(m_Old, m_New);
    }

    void TearDown() override { SetChangeHook(nullptr); }

    void Restore() {
        fs::remove_all(m_Lib.IndexFolder());
        fs::copy(m_strSnapshot, m_Lib.IndexFolder());
        m_Lib.m_Prompt.Clear();
    }

    int RunIndex(RunKindUnderTest run) {
        CSilentProgress progress;
        return run == RunKindUnderTest::Full ? RunFullIndex(m_Lib.m_App, progress) : IncrementalIndex(m_Lib.m_App, progress);
    }

    // What the command line's plain index does: incremental on a sound index, a full
    // index otherwise and when the incremental run asks for one.
    void PlainIndex() {
        CSilentProgress progress;
        IndexLocation where = LocationOf(*m_Lib.m_App.m_pCurLibrary);
        bool sound = CheckIndexFiles(m_Lib.m_App, where, "Lib") == 0 &&
                     CheckControlFile(m_Lib.m_App, where, "Lib") == kControlValid;
        if (!sound || IncrementalIndex(m_Lib.m_App, progress) == 1) {
            CSilentProgress full;
            ASSERT_EQ(RunFullIndex(m_Lib.m_App, full), 0);
        }
    }

    // The results of every query, or nothing when the engine refused to open the set.
    std::optional<Results> TrySearch() {
        CSearchEngine engine(m_Lib.m_App);
        engine.SetVectorFilePath(m_Lib.m_Dir / "run/tfindex.###");
        if (engine.Create() != 1) return std::nullopt;
        Results out;
        for (const std::string& q : m_Queries) {
            auto names = m_Lib.Search(engine, "FullText(\"" + q + "\")");
            out[q] = std::set<std::string>(names.begin(), names.end());
        }
        return out;
    }

    Results Search() {
        std::optional<Results> r = TrySearch();
        EXPECT_TRUE(r.has_value());
        return r.value_or(Results{});
    }

    // Runs the index in a child that is killed at change `killAt` (never when -1);
    // true when the child was killed.
    bool RunChild(RunKindUnderTest run, int killAt) {
        pid_t pid = ::fork();
        if (pid == 0) {
            g_nChangesLeft = killAt;
            SetChangeHook(KillAtChange);
            RunIndex(run);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    CSearchTestLibrary m_Lib;
    std::string m_strSnapshot;
    Results m_Old, m_New;
};

TEST_P(IndexKillTest, EveryKillLeavesOldNewOrUnfinishedAndThePlainIndexRecovers) {
    const RunKindUnderTest run = GetParam();
    // Count the changes the uninterrupted run makes, then put it back.
    g_nChangesSeen = 0;
    g_nChangesLeft = -1;
    SetChangeHook(KillAtChange);
    ASSERT_EQ(RunIndex(run), 0);
    SetChangeHook(nullptr);
    ASSERT_EQ(Search(), m_New);
    const int changes = g_nChangesSeen;
    ASSERT_GT(changes, 20);

    // The first and last changes, and a spread between them.
    std::set<int> points;
    for (int i = 0; i < 6; ++i) points.insert(i);
    for (int i = 1; i <= 6; ++i) points.insert(changes - i);
    for (int k = 1; k < 24; ++k) points.insert(changes * k / 24);

    int unfinished = 0, killed = 0;
    for (int at : points) {
        SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
        Restore();
        if (RunChild(run, at)) ++killed;
        std::optional<Results> found = TrySearch();
        IndexLocation where = LocationOf(*m_Lib.m_App.m_pCurLibrary);
        if (found) {
            EXPECT_TRUE(*found == m_Old || *found == m_New);
        } else {
            ++unfinished;
            ASSERT_FALSE(m_Lib.m_Prompt.Texts().empty());
            EXPECT_EQ(m_Lib.m_Prompt.Texts().back(), CheckControlFileMessage(kControlUnfinished, "Lib"));
            // The search start's test does not call it ready either.
            EXPECT_EQ(CheckControlFile(m_Lib.m_App, where, "Lib"), kControlUnfinished);
        }
        m_Lib.m_Prompt.Clear();
        PlainIndex();
        EXPECT_EQ(ReadRunMarker(m_Lib.IndexFolder()).m_State, MarkerState::None);
        EXPECT_EQ(Search(), m_New);
        if (!found) {
            // The recovery told the user why it indexed in full.
            const auto& texts = m_Lib.m_Prompt.Texts();
            EXPECT_NE(std::find(texts.begin(), texts.end(), UnfinishedRunMessage("Lib")), texts.end());
        }
    }
    EXPECT_EQ(killed, static_cast<int>(points.size()));
    EXPECT_GT(unfinished, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, IndexKillTest, ::testing::Values(RunKindUnderTest::Full, RunKindUnderTest::Incremental),
                         [](const ::testing::TestParamInfo<RunKindUnderTest>& info) {
                             return info.param == RunKindUnderTest::Full ? "Full" : "Incremental";
                         });

}  // namespace
}  // namespace tallowfin
