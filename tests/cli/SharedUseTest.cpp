// Several uses of one Library at once through tallowfin-cli: searches side by side, a
// search beside an index run.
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

}  // namespace
}  // namespace tallowfin
