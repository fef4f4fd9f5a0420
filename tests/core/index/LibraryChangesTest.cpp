// Deleting and renaming a Library with its index folder: the checks and their messages,
// an index in use left alone, and CFG files that cannot be written putting the name and
// the folder back.
#include "core/index/RunMarker.h"
#include "core/index/LibraryChanges.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/index/IndexFolder.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Prompt.h"
#include "support/IndexedLibrary.h"

namespace tallowfin {
namespace {

// Sets up two Libraries: "Letters" with a real index and a search history, and "Ledgers", which is
// only defined. The second serves as a name already taken and as a neighbour that must survive
// each change.
class LibraryChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("docs/a.txt", "a lynx\n");
        ASSERT_NO_FATAL_FAILURE(testing::IndexNewLibrary(app, dir, "Letters", dir / "docs", {"*.TXT"}));
        app.m_pLibraries.push_back(testing::MakeTestLibrary("Ledgers", dir / "docs", {"*.TXT"}));
        ASSERT_TRUE(app.SaveAllLibraries());
        app.SelectCurrentLibrary("Letters");
        // Set through the current Library, so "Letters" has to be selected first. The save that
        // follows puts the history into the files, where the rename test looks for it.
        app.m_pCurLibrary->m_SearchHistory = {"FullText(\"lynx\")"};
        ASSERT_TRUE(app.SaveAllLibraries());
        // Taken after the last save, so tests can compare the whole file byte for byte and notice
        // any write by an operation that should have changed nothing.
        cfg = testing::TempDir::Read(dir / "tallowfin.cfg");
        prompt.Clear();
    }
    // Takes the control file as the sign of an index, since a bare folder of that name could exist
    // without one.
    bool IndexIn(const std::string& name) { return PathExists(ControlFilePath(dir / ("index/" + name))); }

    testing::TempDir dir;
    CScriptedPrompt prompt;
    CTallowfinApp app{prompt};
    std::string cfg;
};

TEST_F(LibraryChangesTest, RenameMovesTheIndexFolderAndTheHistory) {
    EXPECT_EQ(RenameLibraryWithIndex(app, "Letters", "Harbour letters"), LibraryChangeEnd::Done);
    EXPECT_FALSE(PathExists(dir / "index/Letters"));
    EXPECT_TRUE(IndexIn("Harbour letters"));
    // The renamed Library stays the current one, so callers needn't select it again after a
    // rename.
    ASSERT_NE(app.m_pCurLibrary, nullptr);
    EXPECT_EQ(app.m_pCurLibrary->m_strName, "Harbour letters");
    // Reads the definitions back from disk. Without this the checks below would only see the
    // objects in memory and miss a rename that was never saved.
    ASSERT_TRUE(app.ReloadLibraries());
    ASSERT_NE(app.FindLibrary("Harbour letters"), nullptr);
    EXPECT_EQ(app.FindLibrary("Letters"), nullptr);
    app.SelectCurrentLibrary("Harbour letters");
    EXPECT_EQ(app.m_pCurLibrary->m_SearchHistory, std::vector<std::string>{"FullText(\"lynx\")"});
    EXPECT_TRUE(prompt.Texts().empty());
}

TEST_F(LibraryChangesTest, ABadNewNameChangesNothing) {
    // No Library is called "Taken", so that name passes the check against the other Libraries and
    // is stopped only by the folder on disk.
    MakeDirectories(dir / "index/Taken");
    // The messages are compared by their beginnings, so just the part that identifies each one is
    // given. The long name has 35 characters, one more than the 34 allowed.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "No name was entered for the name change.\nSelect OK to re-enter name change or to continue."},
        {"A name of thirty-five characters...", "The Library name is limited to 34 characters.\n"},
        {".hidden", "The Library name \".hidden\" cannot name a folder"},
        {"a/b", "The Library name \"a/b\" cannot name a folder"},
        {"Ledgers", "A Library named \"Ledgers\" already exists.\nChoose another name."},
        {"Taken", "The index folder\n"},  // a folder of that name is in the way
    };
    for (const auto& c : cases) {
        prompt.Clear();
        EXPECT_EQ(RenameLibraryWithIndex(app, "Letters", c.name), LibraryChangeEnd::Refused) << c.name;
        ASSERT_EQ(prompt.Texts().size(), 1u) << c.name;
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        EXPECT_EQ(prompt.Texts()[0].rfind(c.message, 0), 0u) << prompt.Texts()[0];
        EXPECT_TRUE(IndexIn("Letters")) << c.name;
        EXPECT_EQ(testing::TempDir::Read(dir / "tallowfin.cfg"), cfg) << c.name;
    }
}

// Both operations must look for a run in progress before they touch anything, because the run is
// writing to the folder they would move or remove.
TEST_F(LibraryChangesTest, AnIndexInUseIsNeitherRenamedNorDeleted) {
    CRunMarker held;  // an index run
    ASSERT_EQ(held.Begin(dir / "index/Letters", RunKind::Incremental), CRunMarker::kBegun);
    EXPECT_EQ(RenameLibraryWithIndex(app, "Letters", "Other"), LibraryChangeEnd::Refused);
    EXPECT_EQ(DeleteLibraryWithIndex(app, "Letters"), LibraryChangeEnd::Refused);  // asked nothing
    ASSERT_EQ(prompt.Texts().size(), 2u);
    for (const std::string& text : prompt.Texts())
        EXPECT_EQ(text.find("A sharing violation has occured on the Control file"), 0u) << text;
    // No answer was scripted, so an "Are you sure?" from the delete would show up here. The
    // refusal has to come before the question.
    EXPECT_TRUE(prompt.Unexpected().empty());
    EXPECT_TRUE(IndexIn("Letters"));
    EXPECT_FALSE(PathExists(dir / "index/Other"));
    EXPECT_EQ(testing::TempDir::Read(dir / "tallowfin.cfg"), cfg);
}

TEST_F(LibraryChangesTest, CfgFilesThatCannotBeWrittenPutTheRenameBack) {
    // Only the first write fails. The rename then has to undo itself with writes that succeed, and
    // this puts both the folder and the name in the files back.
    SetWriteFault(1, ENOSPC);  // the first write of the CFG file; the putting back is written
    EXPECT_EQ(RenameLibraryWithIndex(app, "Letters", "Other"), LibraryChangeEnd::Failed);
    // Cleared before the checks, so that the fault can't reach into later writes or other tests.
    ClearWriteFault();
    EXPECT_TRUE(IndexIn("Letters"));
    EXPECT_FALSE(PathExists(dir / "index/Other"));
    EXPECT_FALSE(prompt.Texts().empty());
    // The files hold the old name again (their sections in another order).
    ASSERT_TRUE(app.ReloadLibraries());
    EXPECT_NE(app.FindLibrary("Letters"), nullptr);
    EXPECT_EQ(app.FindLibrary("Other"), nullptr);
    // Both Libraries are there exactly once: putting the name back neither lost a definition nor
    // left a second one under the new name.
    EXPECT_EQ(app.m_pLibraries.size(), 2u);
}

TEST_F(LibraryChangesTest, DeleteAsksThenRemovesTheIndexAndTheDefinition) {
    // Answering No must leave everything as it was, which also lets the same Library be used for
    // the real deletion below.
    prompt.Answer(IDNO);
    EXPECT_EQ(DeleteLibraryWithIndex(app, "Letters"), LibraryChangeEnd::Cancelled);
    EXPECT_TRUE(IndexIn("Letters"));
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"You are about to delete the library\n      Letters.\nAre you sure?"});

    prompt.Answer(IDYES);
    EXPECT_EQ(DeleteLibraryWithIndex(app, "Letters"), LibraryChangeEnd::Done);
    EXPECT_FALSE(PathExists(dir / "index/Letters"));
    // Deleting the current Library leaves none selected, so code that runs after a delete has to
    // expect a null pointer here.
    EXPECT_EQ(app.m_pCurLibrary, nullptr);
    ASSERT_TRUE(app.ReloadLibraries());
    EXPECT_EQ(app.FindLibrary("Letters"), nullptr);
    EXPECT_NE(app.FindLibrary("Ledgers"), nullptr);
    // Only the index and the definition go. The indexed documents belong to the user and stay
    // where they are.
    EXPECT_TRUE(PathExists(dir / "docs/a.txt"));

    prompt.Clear();
    // The name is no longer known, so the delete is refused with one message and without asking
    // for confirmation.
    EXPECT_EQ(DeleteLibraryWithIndex(app, "Letters"), LibraryChangeEnd::Refused);
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"No Library exists to remove!!"});
}

}  // namespace
}  // namespace tallowfin
