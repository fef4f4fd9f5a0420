// When a Library was last brought up to date, as the status bar tells it: the time of
// the last finished run, also while the next run writes aside beside it.
#include "core/index/LibraryUpdate.h"

#include <gtest/gtest.h>

#include "IndexerFixture.h"
#include "core/index/RunMarker.h"
#include "core/platform/Directory.h"

namespace tallowfin {
namespace {

using testing::IndexerFixture;

class LibraryUpdateTest : public IndexerFixture {};

TEST_F(LibraryUpdateTest, TheLastFinishedRunStandsUntilARunPutsItsFilesInPlace) {
    EXPECT_EQ(LastBroughtUpToDate(m_App, *m_App.m_pCurLibrary), 0u);  // never indexed
    Doc("a.txt", "alpha words");
    BuildIndex();  // reads the Libraries again: the Library is a new object
    const CLibrary& lib = *m_App.m_pCurLibrary;
    const FileTime finished = StatPath(ControlFilePath(m_strIndex)).modified;
    ASSERT_NE(finished, 0u);
    EXPECT_EQ(LastBroughtUpToDate(m_App, lib), finished);
    {
        CRunMarker run;  // a watch run or an index run of another process, writing aside
        ASSERT_EQ(run.Begin(m_strIndex, RunKind::Incremental), CRunMarker::kBegun);
        EXPECT_EQ(LastBroughtUpToDate(m_App, lib), finished);
        ASSERT_TRUE(run.EnterPublishing());
        EXPECT_EQ(LastBroughtUpToDate(m_App, lib), 0u);
    }  // killed while it put its files in place: no finished index any more
    EXPECT_EQ(LastBroughtUpToDate(m_App, lib), 0u);
}

}  // namespace
}  // namespace tallowfin
