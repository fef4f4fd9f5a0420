// Library definitions beside index runs: a Library another program creates while a run
// goes on outlives the run's save, and a Library whose folders hold no files today keeps
// the index it has.
#include "IndexerFixture.h"

#include "core/index/IndexFolder.h"
#include "core/index/RunMarker.h"

namespace tallowfin::testing {
namespace {

class LibraryDefinitionsTest : public IndexerFixture {};

TEST_F(LibraryDefinitionsTest, ALibraryCreatedDuringARunIsKeptWhenTheRunEnds) {
    Doc("a.txt", "harbour lights\n");
    ASSERT_TRUE(m_App.SaveAllLibraries());
    ASSERT_TRUE(m_App.ReloadLibraries());
    m_App.SelectCurrentLibrary("Lib");
    // While this program runs, another one creates a Library.
    CScriptedPrompt otherPrompt;
    CTallowfinApp other(otherPrompt);
    other.m_strLocalCFGLocation = m_App.m_strLocalCFGLocation;
    ASSERT_TRUE(other.ReloadLibraries());
    other.m_pLibraries.push_back(MakeTestLibrary("Created", m_strDocs, {"*.TXT"}, false));
    ASSERT_TRUE(other.SaveAllLibraries());
    BuildIndex();  // each run ends by saving the Library's size text
    CScriptedPrompt readerPrompt;
    CTallowfinApp reader(readerPrompt);
    reader.m_strLocalCFGLocation = m_App.m_strLocalCFGLocation;
    ASSERT_TRUE(reader.ReloadLibraries());
    ASSERT_NE(reader.FindLibrary("Created"), nullptr);
    ASSERT_NE(reader.FindLibrary("Lib"), nullptr);
    EXPECT_FALSE(reader.FindLibrary("Lib")->m_strLibrarySize.empty());
}

TEST_F(LibraryDefinitionsTest, ALibraryWithoutFilesTodayKeepsItsIndex) {
    Doc("a.txt", "harbour lights\n");
    Doc("b.txt", "harbour wall\n");
    BuildIndex();
    const std::string control = TempDir::Read(ControlFilePath(m_strIndex));
    const std::string table = TempDir::Read(m_strIndex + "/tfindex.tbl");
    std::filesystem::remove(m_strDocs + "/a.txt");
    std::filesystem::remove(m_strDocs + "/b.txt");
    EXPECT_EQ(Preprocess(), -1);
    ASSERT_EQ(m_Prompt.Texts().size(), 1u);
    EXPECT_EQ(m_Prompt.Texts()[0].rfind("There are no files in the Library\n", 0), 0u) << m_Prompt.Texts()[0];
    EXPECT_EQ(TempDir::Read(ControlFilePath(m_strIndex)), control);
    EXPECT_EQ(TempDir::Read(m_strIndex + "/tfindex.tbl"), table);
    EXPECT_EQ(ReadRunMarker(m_strIndex).m_State, MarkerState::None);
}

}  // namespace
}  // namespace tallowfin::testing
