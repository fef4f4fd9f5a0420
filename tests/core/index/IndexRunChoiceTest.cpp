// What the Index command decides before a run: its checks, and full or incremental
// from the state of the set and the answers to its two questions.
#include "core/index/RunMarker.h"
#include "core/index/IndexRunChoice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/app/LibraryEditing.h"
#include "core/index/ControlFile.h"
#include "core/index/IndexFolder.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Prompt.h"
#include "support/IndexedLibrary.h"

namespace tallowfin {
namespace {

// The stream is a temporary that is destroyed at the end of the statement, so the bytes are
// flushed and the file closed before the next line runs. Opening it this way empties an existing
// file first, so nothing of a longer old version remains.
void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The two questions are told apart by their captions. This one is asked when there is no usable
// index: Yes leads to a full run and No cancels.
const char* const kNewLibrary = "Initializing Library";
// Asked when a usable index exists: Yes indexes everything again, No updates it incrementally and
// Cancel does neither.
const char* const kExisting = "Index Update is Manual";

// Starts each test from a Library that has really been indexed, so the cases damage a genuine set
// of files instead of imitating one.
class IndexRunChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("docs/a.txt", "a lynx\n");
        // A fatal assertion inside the helper only returns from the helper. The wrapper makes
        // SetUp stop too, so that the rest doesn't go on with a half-built Library.
        ASSERT_NO_FATAL_FAILURE(testing::IndexNewLibrary(app, dir, "Letters", dir / "docs", {"*.TXT"}));
        prompt.Clear();
    }
    // Needs a current Library, which the indexing in SetUp leaves selected.
    CLibrary& lib() { return *app.m_pCurLibrary; }
    std::string Folder() { return IndexFolderPath(app, lib()); }
    // The caption of the one question asked, "" when none was.
    std::string Asked() {
        if (prompt.Messages().empty()) return "";
        EXPECT_EQ(prompt.Messages().size(), 1u);
        return prompt.Messages().back().caption;
    }

    testing::TempDir dir;
    CScriptedPrompt prompt;
    CTallowfinApp app{prompt};
};

TEST_F(IndexRunChoiceTest, TheSetAndTheAnswersChooseTheRun) {
    // Keeps the bytes of the sound files, so every case can start from the same indexed state
    // whatever the case before it removed or overwrote.
    const std::string table = testing::TempDir::Read(TableFilePath(Folder()));
    const std::string control = testing::TempDir::Read(ControlFilePath(Folder()));
    // The two values in given answer the two questions in advance, first the new Library question
    // and then the existing index question. So {IDYES, IDNO} gives an incremental run on a sound
    // index, by its second value, but a full run when the header is bad, by its first.
    const struct Case {
        const char* what;
        const char* state;  // "indexed", "no control file", "bad header", "unfinished"
        int answer;         // the prompt's answer, 0 for none
        CIndexAnswers given;
        const char* asked;
        IndexRunKind kind;
    } cases[] = {
        {"existing, Yes", "indexed", IDYES, {}, kExisting, IndexRunKind::Full},
        {"existing, No", "indexed", IDNO, {}, kExisting, IndexRunKind::Incremental},
        {"existing, Cancel", "indexed", IDCANCEL, {}, kExisting, IndexRunKind::Cancelled},
        {"existing, answered", "indexed", 0, {IDYES, IDNO}, "", IndexRunKind::Incremental},
        {"preprocessed only, Yes", "no control file", IDYES, {}, kNewLibrary, IndexRunKind::Full},
        {"preprocessed only, No", "no control file", IDNO, {}, kNewLibrary, IndexRunKind::Cancelled},
        // An incremental run could not update a control file whose counters are wrong.
        {"bad header", "bad header", IDYES, {}, kNewLibrary, IndexRunKind::Full},
        {"bad header, answered", "bad header", 0, {IDYES, IDNO}, "", IndexRunKind::Full},
        {"unfinished", "unfinished", 0, {}, "", IndexRunKind::Full},
    };
    for (const Case& c : cases) {
        Put(TableFilePath(Folder()), table);
        Put(ControlFilePath(Folder()), control);
        // A run marker left by the "unfinished" case would turn any case after it into an
        // unfinished one.
        RemoveFile(Folder() + "/tfindex.run");
        const std::string state = c.state;
        if (state == "no control file") RemoveFile(ControlFilePath(Folder()));
        // With every byte 0xFF each counter reads as -1, while the file keeps its size. The fault
        // is in the values and not in a short file.
        if (state == "bad header") Put(ControlFilePath(Folder()), std::string(control.size(), '\xff'));
        // The marker's contents make no sense, yet its presence is enough: the run is a full one
        // and no question is asked.
        if (state == "unfinished") Put(Folder() + "/tfindex.run", "garbled");
        prompt.Clear();
        if (c.answer) prompt.Answer(c.answer);
        const CIndexRunChoice choice = ChooseIndexRun(app, lib(), c.given);
        EXPECT_EQ(choice.m_Kind, c.kind) << c.what;
        EXPECT_EQ(Asked(), c.asked) << c.what;
        // An unfinished set doesn't count as an existing index, although its control and table
        // files are the sound ones restored above.
        EXPECT_EQ(choice.m_bExistingIndex, state == "indexed") << c.what;
        EXPECT_EQ(choice.m_bUnfinished, state == "unfinished") << c.what;
        // Catches a question that was asked without an answer having been scripted for it.
        EXPECT_TRUE(prompt.Unexpected().empty()) << c.what;
    }
}

// Goes through the checks one by one, clearing the prompt between them so that each message can be
// counted on its own.
TEST_F(IndexRunChoiceTest, TheChecksBeforeAnything) {
    EXPECT_EQ(CheckIndexStart(app, lib()), IndexStart::Ok);
    EXPECT_TRUE(prompt.Texts().empty());

    {
        CFile reader;  // a reader's lock keeps no run out
        ASSERT_TRUE(reader.Open(ControlFilePath(Folder()), OpenMode::Read, Share::Exclusive));
        EXPECT_EQ(CheckIndexStart(app, lib()), IndexStart::Ok);
        EXPECT_TRUE(prompt.Texts().empty());
        CRunMarker held;  // a run elsewhere does
        ASSERT_EQ(held.Begin(Folder(), RunKind::Full), CRunMarker::kBegun);
        EXPECT_EQ(CheckIndexStart(app, lib()), IndexStart::Refused);
        // Ends the pretended run, so its marker can't influence the checks that follow.
        EXPECT_TRUE(held.Finish());
        ASSERT_EQ(prompt.Texts().size(), 1u);
        EXPECT_EQ(prompt.Texts()[0].find("A sharing violation has occured on the Control file"), 0u);
    }

    prompt.Clear();
    lib().m_strScope = kScopeNetwork;
    app.m_nNetworkAccess = 1;
    // Lacking network rights has a result of its own, Denied, distinct from the Refused of the
    // other checks.
    EXPECT_EQ(CheckIndexStart(app, lib()), IndexStart::Denied);
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{NetworkDeniedMessage("index")});

    prompt.Clear();
    lib().m_Folders.clear();
    // The Library is still on the network with access 1, yet the result is Refused and the only
    // message is about the folders. The folder list is therefore checked before the access rights,
    // and swapping the two would break this test.
    EXPECT_EQ(CheckIndexStart(app, lib()), IndexStart::Refused);
    ASSERT_EQ(prompt.Texts().size(), 1u);
    EXPECT_EQ(prompt.Texts()[0].find("There are no document folders assigned to the Library:"), 0u);
}

}  // namespace
}  // namespace tallowfin
