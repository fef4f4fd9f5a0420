// Several uses of one Library at once through tallowfin-cli: searches side by side, a
// search beside an index run, Libraries created at once; and a Library folder that is
// away for a while.
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliFixture.h"
#include "core/index/RunMarker.h"
#include "core/index/VectorFile.h"

namespace tallowfin {
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SharedUseTest : public CliFixture {
protected:
    void SetUp() override {
        docs = dir / "docs";
        for (int i = 0; i < 40; ++i)
            dir.Write("docs/d" + std::to_string(i) + ".txt",
                      (i % 3 == 0 ? "a falcon over the hills " : "a sparrow in the hedge ") + std::to_string(i) + "\n");
        ASSERT_EQ(Run({"--cfg", dir / "lib.cfg", "--index-root", dir / "index", "setup"}).status, 0);
        ASSERT_EQ(Run({"library", "create", "Docs", "--folder", docs, "--ext", "txt"}).status, 0);
        ASSERT_EQ(Run({"index", "Docs"}).status, 0);
    }

    // Runs each argument list as its own tallowfin-cli process, all at once, and waits
    // for all of them.
    std::vector<CliResult> RunAtOnce(const std::vector<std::vector<std::string>>& runs) {
        std::string cmd = "cd " + ShellQuote(dir.Path()) + " || exit 1; export HOME=" + ShellQuote(dir / "home") +
                          " XDG_CONFIG_HOME=" + ShellQuote(dir / "config") + " XDG_DATA_HOME=" +
                          ShellQuote(dir / "data") + " XDG_RUNTIME_DIR=" + ShellQuote(dir / "run") + ";";
        for (size_t i = 0; i < runs.size(); ++i) {
            const std::string n = std::to_string(i);
            cmd += " { " + ShellQuote(TALLOWFIN_CLI);
            for (const auto& a : runs[i]) cmd += " " + ShellQuote(a);
            cmd += " </dev/null >" + ShellQuote(dir / ("out" + n)) + " 2>" + ShellQuote(dir / ("err" + n)) +
                   "; echo $? >" + ShellQuote(dir / ("rc" + n)) + "; } &";
        }
        cmd += " wait";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::vector<CliResult> results(runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            const std::string n = std::to_string(i);
            results[i].status = std::stoi("0" + testing::TempDir::Read(dir / ("rc" + n)));
            results[i].out = testing::TempDir::Read(dir / ("out" + n));
            results[i].err = testing::TempDir::Read(dir / ("err" + n));
        }
        return results;
    }

    std::string docs;
};

// Another search of this user holds its work file, and an index run holds the Library,
// while two more searches start at once: all of them search the finished index.
TEST_F(SharedUseTest, SearchesRunBesideEachOtherAndBesideAnIndexRun) {
    CVectorFile otherSearch;
    ASSERT_TRUE(otherSearch.Create(dir / "run/tallowfin"));
    CRunMarker run;
    ASSERT_EQ(run.Begin(dir / "index/Docs", RunKind::Incremental), CRunMarker::kBegun);

    const std::string falcons = [&] {
        std::string out;
        for (int i = 0; i < 40; i += 3) out += docs + "/d" + std::to_string(i) + ".txt\n";
        return out;
    }();
    for (int round = 0; round < 3; ++round) {
        const auto results = RunAtOnce({{"search", "Docs", "falcon", "--no-history"},
                                        {"search", "Docs", "falcon", "--count"},
                                        {"search", "Docs", "sparrow", "--count", "--no-history"}});
        EXPECT_EQ(results[0].status, 0) << results[0].err;
        EXPECT_EQ(results[0].out.size(), falcons.size()) << results[0].out;
        EXPECT_EQ(results[1].status, 0) << results[1].err;
        EXPECT_EQ(results[1].out, "14\n") << results[1].err;
        EXPECT_EQ(results[2].status, 0) << results[2].err;
        EXPECT_EQ(results[2].out, "26\n") << results[2].err;
        for (const CliResult& r : results) EXPECT_FALSE(Has(r.err, "work file")) << r.err;
    }
    // Only a second run is refused while the first holds the Library.
    const CliResult second = Run({"index", "Docs"});
    EXPECT_EQ(second.status, 2) << second.out << second.err;
    // The searches left no work file behind: only the one still held.
    int workFiles = 0;
    for (const auto& e : fs::directory_iterator(dir / "run/tallowfin"))
        if (e.path().extension() == ".###") ++workFiles;
    EXPECT_EQ(workFiles, 1);
}

// Several Libraries created at once are all kept; a name that differs from one in use
// only in case is refused, since it would share that Library's sections.
TEST_F(SharedUseTest, LibrariesCreatedAtOnceAreAllKept) {
    std::vector<std::vector<std::string>> creates;
    for (int i = 0; i < 6; ++i)
        creates.push_back({"library", "create", "L" + std::to_string(i), "--folder", docs, "--ext", "txt"});
    for (const CliResult& r : RunAtOnce(creates)) EXPECT_EQ(r.status, 0) << r.err;
    const CliResult list = Run({"library", "list"});
    ASSERT_EQ(list.status, 0) << list.err;
    for (const char* name : {"Docs\t", "L0\t", "L1\t", "L2\t", "L3\t", "L4\t", "L5\t"})
        EXPECT_TRUE(Has(list.out, name)) << name << "\n" << list.out;

    const CliResult twin = Run({"library", "create", "DOCS", "--folder", docs, "--ext", "txt"});
    EXPECT_EQ(twin.status, 2);
    EXPECT_TRUE(Has(twin.err, "A Library named \"DOCS\" already exists.")) << twin.err;
    EXPECT_FALSE(fs::exists(dir / "index/DOCS"));
}

// A folder of the Library that is away (an unmounted disk) stays in its definition
// through searches and runs; the run names it and changes nothing until it is back.
TEST_F(SharedUseTest, AFolderThatIsAwayStaysInTheLibrary) {
    fs::rename(docs, dir / "away");
    const std::string control = testing::TempDir::Read(dir / "index/Docs/tfindex.ctl");
    const CliResult search = Run({"search", "Docs", "falcon"});
    EXPECT_EQ(search.status, 1);  // its documents cannot be read: none matches
    EXPECT_TRUE(Has(search.err, "No files match the selection criteria!")) << search.err;
    const CliResult run = Run({"index", "Docs"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Has(run.err, "Access to the Library document folder:\n      \"" + docs + "\"")) << run.err;
    EXPECT_TRUE(Has(Run({"library", "show", "Docs"}).out, "Folder\t" + docs + "\t"));
    EXPECT_TRUE(Has(testing::TempDir::Read(dir / "lib.cfg"), "Folder1=Docs|" + docs + "\n"));
    EXPECT_EQ(testing::TempDir::Read(dir / "index/Docs/tfindex.ctl"), control);
    fs::rename(dir / "away", docs);
    const CliResult back = Run({"index", "Docs"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(Run({"search", "Docs", "falcon", "--count"}).out, "14\n");
}

}  // namespace
}  // namespace tallowfin
