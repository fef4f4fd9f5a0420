// The PDF module (and poppler with it) is opened by the first PDF the program reads and
// by nothing else: indexing and searching documents of other kinds never map it. Run
// in a fresh process, since other tests of this program read PDFs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/PdfModule.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"

namespace tallowfin {
namespace {

using testing::TempDir;

bool Mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}

// Preprocesses and indexes a Library of one folder and runs one search with its hits; the number of
// files found, or -1.
int IndexAndSearch(TempDir& dir, const std::string& name, const std::string& pattern, const std::string& expression) {
    CScriptedPrompt prompt;
    CTallowfinApp app{prompt};
    app.m_strLocalCFGLocation = dir / (name + ".cfg");
    app.m_strLocalIndexRoot = dir / "index";
    app.m_pLibraries.push_back(testing::MakeTestLibrary(name, dir / name, {pattern}));
    app.m_pCurLibrary = app.m_pLibraries.back().get();
    if (!app.SaveAllLibraries()) return -1;
    app.SelectCurrentLibrary(name);
    CSilentProgress progress;
    {
        CSilentProgress preProgress;
        CLibraryIndexer pre(app, preProgress);
        if (pre.PreprocessLibrary() != 0) return -1;
    }
    if (RunFullIndex(app, progress) != 0) return -1;
    CSearchEngine engine(app);
    engine.SetVectorFilePath(dir / (name + ".###"));
    if (engine.Create() != 1 || !engine.ParseSearchExpression(expression) || engine.Run(SearchMode::Verify) != 1)
        return -1;
    for (int i = 0; i < engine.ResultCount(); ++i) {
        if (engine.PrepareHits(engine.ResultEntry(i).m_strPath) < 0) return -1;
        int term = 0;
        std::string hit;
        int64_t pos = 0;
        if (engine.GetNextHitInFile(term, hit, pos) != 0) return -1;
        engine.ReleaseDocument();
    }
    return engine.ResultCount();
}

// 0 when all went as it should; otherwise the step that did not.
int OnlyAPdfOpensTheModule() {
    TempDir dir;
    dir.Write("text/a.txt", "The heron stood in the reeds.\n");
    dir.Write("text/b.txt", "No bird here.\n");
    if (IndexAndSearch(dir, "text", "*.TXT", "FullText(\"heron\")") != 1) return 2;
    if (Mapped(TALLOWFIN_PDF_MODULE_FILE) || Mapped("libpoppler")) return 3;

    dir.Write("pdf/two.pdf", TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/two-pages.pdf"));
    if (IndexAndSearch(dir, "pdf", "*.PDF", "FullText(\"zeppelin\")") != 1) return 4;
    if (!Mapped(TALLOWFIN_PDF_MODULE_FILE) || !Mapped("libpoppler")) return 5;
    return 0;
}

TEST(PdfModuleLoadTest, OnlyThePdfLibraryOpensTheModule) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, not a fork of this one
    EXPECT_EXIT(std::exit(OnlyAPdfOpensTheModule()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tallowfin
