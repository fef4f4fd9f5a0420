// Index runs killed part way: a child process runs a full or incremental index and is
// killed (SIGKILL, as a logout, a power cut or the out-of-memory killer would) at a
// chosen change to the index folder. Afterwards a search gives either the results of
// the state before the run or those after it, or refuses with the unfinished-run
// message; and the next plain index gives the results of a fresh full index.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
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
        engine.SetVectorFolder(m_Lib.m_Dir / "run");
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

// A disk that fills up (and stays full) or fails once part way through a run: the run
// stops at once with one message that names the cause, the index before it is still
// searched, nothing is left aside, and the next plain index, once the disk is fine,
// gives the new results.
TEST_P(IndexKillTest, AWriteFailureStopsTheRunWithOneMessageAndKeepsTheIndex) {
    const RunKindUnderTest run = GetParam();
    SetWriteFault(INT_MAX, EIO);  // counts the writes, fails none
    ASSERT_EQ(RunIndex(run), 0);
    const int writes = WritesCounted();
    ClearWriteFault();
    ASSERT_GT(writes, 10);

    struct Fault {
        int err;
        bool onward;
    };
    for (const Fault fault : {Fault{ENOSPC, true}, Fault{EIO, false}}) {
        for (int at : {1, 2, writes / 3, writes * 2 / 3, writes - 2, writes - 1, writes}) {
            SCOPED_TRACE("write " + std::to_string(at) + " of " + std::to_string(writes) + " fails with " +
                         std::to_string(fault.err));
            Restore();
            SetWriteFault(at, fault.err, fault.onward);
            RunIndex(run);
            ClearWriteFault();
            const std::vector<std::string> texts = m_Lib.m_Prompt.Texts();
            EXPECT_TRUE(m_Lib.m_Prompt.Unexpected().empty());
            EXPECT_EQ(ReadRunMarker(m_Lib.IndexFolder()).m_State, MarkerState::None);
            for (const auto& entry : fs::directory_iterator(m_Lib.IndexFolder()))
                EXPECT_NE(entry.path().string().back(), '~') << entry.path();
            const Results found = Search();
            // A disk full from within the first two thirds of the writes (the index's
            // own) always stops the run; one failed write may fall on a file the run
            // can do without (the trigram postings) and cost nothing.
            if (fault.onward && at <= writes * 2 / 3) {
                EXPECT_EQ(found, m_Old);
            }
            if (found == m_Old) {
                ASSERT_EQ(texts.size(), 1u);
                const std::string cause = WriteFailureCause(fault.err);
                EXPECT_EQ(texts[0].substr(texts[0].size() - std::min(texts[0].size(), cause.size())), cause) << texts[0];
            } else {
                // A write past the index's own (the Library definitions saved after it).
                EXPECT_EQ(found, m_New);
                EXPECT_LE(texts.size(), 1u);
            }
            m_Lib.m_Prompt.Clear();
            PlainIndex();
            EXPECT_EQ(Search(), m_New);
        }
    }
}

// The child's side of a run paused at a change: the index folder it tests for the
// marker's phase, and the two pipes to the parent.
std::string g_strPauseFolder;
int g_nPauseAt = -1, g_nToParent = -1, g_nFromParent = -1;

// Pauses the run at change g_nPauseAt when it is still writing aside ('S' to the
// parent, then waits for its word); a run already publishing there says 'P' and goes on.
void PauseAtChange() {
    if (g_nPauseAt < 0 || g_nPauseAt-- != 0) return;
    const bool publishing = ReadRunMarker(g_strPauseFolder).m_bPublishing;
    const char said = publishing ? 'P' : 'S';
    if (::write(g_nToParent, &said, 1) != 1) ::_exit(3);
    char go = 0;
    if (!publishing && ::read(g_nFromParent, &go, 1) < 0) ::_exit(3);  // EOF too: the parent is gone
}

// Searches beside a run: while it writes aside they read the last finished index and
// keep no run out; an engine that read the control file before the run published
// refuses to read a block of the new index rather than mix the two.
TEST_P(IndexKillTest, SearchesBesideARunReadTheLastFinishedIndex) {
    const RunKindUnderTest run = GetParam();
    g_nChangesSeen = 0;
    g_nChangesLeft = -1;
    SetChangeHook(KillAtChange);
    ASSERT_EQ(RunIndex(run), 0);
    SetChangeHook(nullptr);
    const int changes = g_nChangesSeen;

    int paused = 0;
    for (int k = 1; k <= 8; ++k) {
        const int at = changes * k / 9;
        SCOPED_TRACE("paused at change " + std::to_string(at) + " of " + std::to_string(changes));
        Restore();
        int up[2], down[2];
        ASSERT_EQ(::pipe(up), 0);
        ASSERT_EQ(::pipe(down), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            g_strPauseFolder = m_Lib.IndexFolder();
            g_nPauseAt = at;
            g_nToParent = up[1];
            g_nFromParent = down[0];
            SetChangeHook(PauseAtChange);
            ::_exit(RunIndex(run) < 0 ? 1 : 0);
        }
        ::close(up[1]);
        ::close(down[0]);
        pollfd wait{up[0], POLLIN, 0};
        char said = 0;
        ASSERT_EQ(::poll(&wait, 1, 60000), 1) << "the run never reached its change";
        ASSERT_EQ(::read(up[0], &said, 1), 1);
        std::unique_ptr<CSearchEngine> early;
        if (said == 'S') {
            ++paused;
            EXPECT_EQ(TrySearch(), std::optional<Results>(m_Old));
            early = std::make_unique<CSearchEngine>(m_Lib.m_App);
            early->SetVectorFolder(m_Lib.m_Dir / "run");
            EXPECT_EQ(early->Create(), 1);
        }
        ::close(down[1]);  // the run goes on
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(up[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(Search(), m_New);
        if (early) {
            m_Lib.m_Prompt.Clear();
            m_Lib.m_Prompt.Answer(IDOK);
            ASSERT_TRUE(early->ParseSearchExpression("FullText(\"common\")"));
            EXPECT_NE(early->Run(SearchMode::Verify), 1);
            EXPECT_EQ(m_Lib.m_Prompt.Texts(), std::vector<std::string>{IndexMessageText(608)});
        }
        m_Lib.m_Prompt.Clear();
    }
    EXPECT_GE(paused, 4);
}

INSTANTIATE_TEST_SUITE_P(Runs, IndexKillTest, ::testing::Values(RunKindUnderTest::Full, RunKindUnderTest::Incremental),
                         [](const ::testing::TestParamInfo<RunKindUnderTest>& info) {
                             return info.param == RunKindUnderTest::Full ? "Full" : "Incremental";
                         });

}  // namespace
}  // namespace tallowfin
