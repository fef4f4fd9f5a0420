/*
 * Checks, on real files in a temporary folder, how a list is written to a text file and how files
 * are copied to a folder. The scripted prompt stands in for the user: an answer is queued before
 * the call that asks, and the texts shown are read back after it. The return value and the disk
 * are then compared together. In these tests 1 means done, 0 cancelled at the question and -1
 * stopped by a failure.
 */
#include "core/results/ResultsExport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

TEST(ExportList, WritesEachTextOnItsLineAndAsksBeforeOverwriting) {
    TempDir dir;
    CScriptedPrompt prompt;
    const std::string file = dir / "list.txt";
    EXPECT_EQ(ExportListToFile(prompt, {"/d/a.txt", "", "/d/b.txt"}, file), 1);
    EXPECT_EQ(TempDir::Read(file), "/d/a.txt\n\n/d/b.txt\n");
    EXPECT_TRUE(prompt.Texts().empty());

    prompt.Answer(IDCANCEL);
    EXPECT_EQ(ExportListToFile(prompt, {"other"}, file), 0);
    EXPECT_EQ(TempDir::Read(file), "/d/a.txt\n\n/d/b.txt\n");
    EXPECT_EQ(prompt.Texts().back(), "The file " + file + " already exists. Overwrite it?");

    prompt.Answer(IDOK);
    EXPECT_EQ(ExportListToFile(prompt, {"other"}, file), 1);
    EXPECT_EQ(TempDir::Read(file), "other\n");
}

TEST(CopyFiles, CopiesByNameAndConfirmsAFolderWithFiles) {
    TempDir dir;
    CScriptedPrompt prompt;
    const std::string a = dir.Write("src/a.doc", "doc bytes"), t = dir.Write("src/a.txt", "");
    std::filesystem::create_directories(dir / "out/sub");
    dir.Write("out/.hidden", "x");  // hidden files and folders do not count
    EXPECT_EQ(CopyFilesToFolder(prompt, {a, t}, dir / "out"), 1);
    EXPECT_EQ(TempDir::Read(dir / "out/a.doc"), "doc bytes");
    EXPECT_TRUE(std::filesystem::exists(dir / "out/a.txt"));
    EXPECT_EQ(std::filesystem::file_size(dir / "out/a.txt"), 0u);
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"The files have been copied to " + (dir / "out") + "\n"});

    // Drops the message of the first copy, so that front() below is the question of this call.
    prompt.Clear();
    prompt.Answer(IDCANCEL);
    dir.Write("src/a.doc", "new bytes");
    EXPECT_EQ(CopyFilesToFolder(prompt, {a}, dir / "out"), 0);
    EXPECT_EQ(prompt.Texts().front(),
              "The selected folder " + (dir / "out") + " already contains files.\nContinue with copy?");
    // The source already holds "new bytes", so the old text here shows that a cancel comes before
    // any write.
    EXPECT_EQ(TempDir::Read(dir / "out/a.doc"), "doc bytes");

    prompt.Clear();
    prompt.Answer(IDOK);
    EXPECT_EQ(CopyFilesToFolder(prompt, {a}, dir / "out"), 1);
    EXPECT_EQ(TempDir::Read(dir / "out/a.doc"), "new bytes");  // replaced
}

TEST(CopyFiles, AFailureStopsTheCopyAndKeepsWhatWasCopied) {
    TempDir dir;
    CScriptedPrompt prompt;
    const std::string a = dir.Write("src/a.txt", "a"), b = dir.Write("src/b.txt", "b");
    std::filesystem::create_directories(dir / "out/b.txt");  // a folder where b.txt should go
    const std::string failure = "Cannot create a file in the new Tallowfin folder.\n\nCorrect the problem and retry.";
    // A folder does not count as a file, so no question comes up. a.txt is copied and b.txt fails;
    // the single message shows that the copy did not go on to c.txt, which does not exist either.
    EXPECT_EQ(CopyFilesToFolder(prompt, {a, b, dir / "src/c.txt"}, dir / "out"), -1);
    EXPECT_EQ(TempDir::Read(dir / "out/a.txt"), "a");
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{failure});

    // A name that would leave the folder is refused.
    prompt.Clear();
    std::filesystem::remove_all(dir / "out");
    std::filesystem::create_directories(dir / "out");
    EXPECT_EQ(CopyFilesToFolder(prompt, {dir / "src/.."}, dir / "out"), -1);
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{failure});
}

TEST(CopyFiles, ADestinationLinkIsNotFollowed) {
    TempDir dir;
    // IDOK carries the copy past a question about existing files, so the -1 below comes from the
    // link; a cancel would give 0.
    CScriptedPrompt prompt(std::initializer_list<int>{IDOK});
    const std::string a = dir.Write("src/a.txt", "new");
    const std::string outside = dir.Write("elsewhere/target", "keep");
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(::symlink(outside.c_str(), (dir / "out/a.txt").c_str()), 0);
    EXPECT_EQ(CopyFilesToFolder(prompt, {a}, dir / "out"), -1);
    EXPECT_EQ(TempDir::Read(outside), "keep");
}

}  // namespace
}  // namespace tallowfin
