// The run marker: what readers conclude from it, a second run while one is in progress,
// and the recovery of an unfinished set by the next index run.
#include "core/index/RunMarker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "IndexerFixture.h"

namespace tallowfin {
namespace {

using testing::IndexerFixture;
using testing::TempDir;

class RunMarkerTest : public IndexerFixture {};

TEST_F(RunMarkerTest, ReadersTellNoneInProgressAndUnfinishedApart) {
    Doc("a.txt", "alpha words");
    BuildIndex();
    EXPECT_EQ(ReadRunMarker(m_strIndex).m_State, MarkerState::None);
    {
        CRunMarker marker;
        ASSERT_EQ(marker.Begin(m_strIndex, RunKind::Incremental), CRunMarker::kBegun);
        EXPECT_EQ(ReadRunMarker(m_strIndex).m_State, MarkerState::InProgress);
        // The run writes aside: the set beside it is the last finished one and is read.
        EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
        // A second writer finds the folder taken and leaves the marker as it is.
        CRunMarker second;
        EXPECT_EQ(second.Begin(m_strIndex, RunKind::Full), CRunMarker::kRunInProgress);
        EXPECT_FALSE(std::filesystem::exists(m_strIndex + "/" + kRunMarkerTempName));
    }  // the writer dies without finishing
    CMarkerInfo left = ReadRunMarker(m_strIndex);
    EXPECT_EQ(left.m_State, MarkerState::Unfinished);
    EXPECT_EQ(left.m_Kind, RunKind::Incremental);
    // It died before it changed the set: the set is still sound.
    EXPECT_FALSE(left.m_bPublishing);
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
    {
        CRunMarker publishing;
        ASSERT_EQ(publishing.Begin(m_strIndex, RunKind::Full), CRunMarker::kBegun);
        ASSERT_TRUE(publishing.EnterPublishing());
        EXPECT_TRUE(ReadRunMarker(m_strIndex).m_bPublishing);
    }  // dies while putting its files in place
    EXPECT_TRUE(ReadRunMarker(m_strIndex).SetIsUnfinished());
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlUnfinished);

    // A garbled marker still says unfinished, of the kind that redoes the most.
    m_Dir.Write("Index/Lib/" + std::string(kRunMarkerName), "TF");
    EXPECT_EQ(ReadRunMarker(m_strIndex).m_State, MarkerState::Unfinished);
    EXPECT_EQ(ReadRunMarker(m_strIndex).m_Kind, RunKind::Preprocess);

    CRunMarker next;
    ASSERT_EQ(next.Begin(m_strIndex, RunKind::Full), CRunMarker::kBegun);
    EXPECT_TRUE(next.Finish());
    EXPECT_EQ(ReadRunMarker(m_strIndex).m_State, MarkerState::None);
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
}

TEST_F(RunMarkerTest, ARunInProgressTurnsAwaySecondRunsAndSearchesAndTheyChangeNothing) {
    Doc("a.txt", "alpha words");
    BuildIndex();
    Doc("b.txt", "beta words");
    const std::string control = TempDir::Read(ControlFilePath(m_strIndex));
    const std::string block = Block(0);
    CRunMarker running;
    ASSERT_EQ(running.Begin(m_strIndex, RunKind::Incremental), CRunMarker::kBegun);

    EXPECT_EQ(Incremental(), -1);
    EXPECT_EQ(FullIndex(), -1);
    CSilentProgress progress;
    CLibraryIndexer preprocess(m_App, progress);
    EXPECT_EQ(preprocess.PreprocessLibrary(), -1);
    EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>(3, IndexMessageText(604)));
    EXPECT_EQ(TempDir::Read(ControlFilePath(m_strIndex)), control);
    EXPECT_EQ(Block(0), block);
    EXPECT_TRUE(std::filesystem::exists(TableFilePath(m_strIndex)));
    EXPECT_EQ(ReadRunMarker(m_strIndex).m_State, MarkerState::InProgress);
}

TEST_F(RunMarkerTest, InterruptedRunsOfEveryKindAreRecoveredByTheNextIndex) {
    Doc("a.txt", "alpha words");
    Doc("b.txt", "beta words");
    struct Case {
        RunKind kind;
        bool loseTable;  // what an interrupted preprocessing may leave
    } cases[] = {{RunKind::Full, false}, {RunKind::Incremental, false}, {RunKind::Preprocess, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        m_Prompt.Clear();
        BuildIndex();
        {
            CRunMarker killed;
            ASSERT_EQ(killed.Begin(m_strIndex, c.kind), CRunMarker::kBegun);
            ASSERT_TRUE(killed.EnterPublishing());
            // The run got as far as emptying the control file.
            m_Dir.Write("Index/Lib/tfindex.ctl", "");
            if (c.loseTable) std::filesystem::remove(TableFilePath(m_strIndex));
        }
        // The incremental run hands over to the full index, which says why.
        EXPECT_EQ(Incremental(), 1);
        EXPECT_TRUE(m_Prompt.Texts().empty());
        EXPECT_EQ(FullIndex(), 0);
        EXPECT_EQ(m_Prompt.Texts(), std::vector<std::string>{UnfinishedRunMessage("Lib")});
        EXPECT_EQ(ReadRunMarker(m_strIndex).m_State, MarkerState::None);
        EXPECT_EQ(ReadControl().m_Items.size(), 2u);
        EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
    }
}

TEST_F(RunMarkerTest, ACancelledIncrementalRunThatWroteNothingLeavesTheIndexSound) {
    Doc("a.txt", "alpha words");
    BuildIndex();
    Doc("b.wpd", std::string("\xFFWPC\0\0\0\0\x01\0\0\0", 12) + "junk");
    m_Prompt.Answer(IDCANCEL);  // at the document that cannot be indexed
    EXPECT_EQ(Incremental(), 0);
    EXPECT_EQ(ReadRunMarker(m_strIndex).m_State, MarkerState::None);
    EXPECT_EQ(CheckControlFile(m_App, IndexLocation::Local, "Lib"), kControlValid);
}

}  // namespace
}  // namespace tallowfin
