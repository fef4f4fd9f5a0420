// The filter modules are opened by the first document that needs them and by nothing
// else: the PDF module (and poppler) by a PDF, the office module (and libzip and expat)
// by an office document; indexing and searching documents of other kinds never map
// them. Each case runs in a fresh process, as a module is opened once per process;
// this program links nothing beyond the engine, so what it maps is the engine's doing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/OfficeModule.h"
#include "core/index/PdfModule.h"
#include "core/index/RefusedDocuments.h"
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

std::string Fixture(const std::string& name) {
    return TempDir::Read(std::string(TALLOWFIN_TEST_DATA) + "/core/index/fixtures/" + name);
}

// Preprocesses and indexes a Library of one folder and runs one search with its hits;
// the number of files found, or -1. The messages shown are left in prompt.
int IndexAndSearch(TempDir& dir, const std::string& name, const std::vector<std::string>& patterns,
                   const std::string& expression, CScriptedPrompt& prompt) {
    CTallowfinApp app{prompt};
    app.m_strLocalCFGLocation = dir / (name + ".cfg");
    app.m_strLocalIndexRoot = dir / "index";
    app.m_pLibraries.push_back(testing::MakeTestLibrary(name, dir / name, patterns));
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

int IndexAndSearch(TempDir& dir, const std::string& name, const std::vector<std::string>& patterns,
                   const std::string& expression) {
    CScriptedPrompt prompt;
    return IndexAndSearch(dir, name, patterns, expression, prompt);
}

// The libraries only the office module brings in (poppler brings expat in as well).
bool AnyOfficeLibraryMapped(bool withExpat = true) {
    return Mapped(TALLOWFIN_OFFICE_MODULE_FILE) || Mapped("libzip") || (withExpat && Mapped("libexpat"));
}

// 0 when all went as it should; otherwise the step that did not.
int OnlyAPdfOpensTheModule() {
    TempDir dir;
    dir.Write("text/a.txt", "The heron stood in the reeds.\n");
    dir.Write("text/b.txt", "No bird here.\n");
    if (IndexAndSearch(dir, "text", {"*.TXT"}, "FullText(\"heron\")") != 1) return 2;
    if (Mapped(TALLOWFIN_PDF_MODULE_FILE) || Mapped("libpoppler")) return 3;

    dir.Write("pdf/two.pdf", Fixture("two-pages.pdf"));
    if (IndexAndSearch(dir, "pdf", {"*.PDF"}, "FullText(\"zeppelin\")") != 1) return 4;
    if (!Mapped(TALLOWFIN_PDF_MODULE_FILE) || !Mapped("libpoppler")) return 5;
    if (AnyOfficeLibraryMapped(false)) return 6;
    return 0;
}

TEST(ModuleLoadTest, OnlyThePdfLibraryOpensTheModule) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, not a fork of this one
    EXPECT_EXIT(std::exit(OnlyAPdfOpensTheModule()), ::testing::ExitedWithCode(0), "");
}

int OnlyAnOfficeDocumentOpensTheModule(const char* document) {
    TempDir dir;
    dir.Write("text/a.txt", "The amber lantern swung.\n");
    dir.Write("text/b.txt", "No light here.\n");
    if (IndexAndSearch(dir, "text", {"*.TXT"}, "FullText(\"lantern\")") != 1) return 2;
    if (AnyOfficeLibraryMapped()) return 3;

    dir.Write(std::string("office/") + document, Fixture(std::string("office/") + document));
    dir.Write("office/a.txt", "The amber lantern swung.\n");
    if (IndexAndSearch(dir, "office", {"*.TXT", "*.ODT", "*.DOCX"}, "FullText(\"lantern\")") != 2) return 4;
    if (!Mapped(TALLOWFIN_OFFICE_MODULE_FILE) || !Mapped("libzip") || !Mapped("libexpat")) return 5;
    return 0;
}

TEST(ModuleLoadTest, OnlyAnOfficeDocumentOpensTheOfficeModule) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* document : {"harbour.odt", "harbour.docx"}) {
        SCOPED_TRACE(document);
        EXPECT_EXIT(std::exit(OnlyAnOfficeDocumentOpensTheModule(document)), ::testing::ExitedWithCode(0), "");
    }
}

// With the office module named by the variable: 0 when the module could not be loaded,
// this was told once with why, the office documents were left out and the text found.
int WithoutTheOfficeModule(const std::string& module, const std::string& why) {
    setenv("TALLOWFIN_OFFICE_MODULE", module.c_str(), 1);
    TempDir dir;
    dir.Write("office/harbour.odt", Fixture("office/harbour.odt"));
    dir.Write("office/harbour.docx", Fixture("office/harbour.docx"));
    // Enough text that the voided documents stay below the share that asks to re-index.
    std::string text = "The amber lantern swung.\n";
    for (int i = 0; i < 4000; ++i) text += "a line of other words\n";
    dir.Write("office/a.txt", text);
    // Each is then refused, as one the filter fails on: indexed by its name, with the
    // reason in the index's list of refused documents, and no question asked.
    CScriptedPrompt prompt;
    if (IndexAndSearch(dir, "office", {"*.TXT", "*.ODT", "*.DOCX"}, "FullText(\"lantern\")", prompt) != 1) return 2;
    const std::vector<std::string> texts = prompt.Texts();
    const std::string told = "Tallowfin cannot read OpenDocument and Office Open XML documents: its office module "
                             TALLOWFIN_OFFICE_MODULE_FILE " could not be loaded.\n\n";
    if (texts.empty() || texts[0].rfind(told, 0) != 0 || texts[0].find(why) == std::string::npos) return 3;
    int cannot = 0;
    for (size_t i = 1; i < texts.size(); ++i) {
        if (texts[i].find("could not be loaded") != std::string::npos) return 4;  // told once only
        if (texts[i].rfind("Cannot index the document file", 0) == 0) ++cannot;
    }
    if (cannot != 0) return 5;
    // Listed only while their items are indexed by name.
    const std::vector<CRefusedDocument> refused = ReadRefusedDocuments(dir / "index/office");
    if (refused.size() != 2) return 7;
    for (const CRefusedDocument& d : refused)
        if (d.m_strReason != "the office module " TALLOWFIN_OFFICE_MODULE_FILE " could not be loaded") return 8;
    if (Mapped("libzip")) return 6;
    return 0;
}

TEST(ModuleLoadTest, WithoutTheOfficeModuleOfficeDocumentsAreFoundByNameOnly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    dir.Write("not-a-module.so", "this is no shared object\n");
    struct Case {
        std::string module, why;
    } cases[] = {
        {dir / "missing.so", "not found (looked for\n    " + dir / "missing.so"},
        {dir / "not-a-module.so", dir / "not-a-module.so"},
        // A shared object, but another module: no office table in it.
        {TALLOWFIN_PDF_MODULE_PATH, std::string(TALLOWFIN_PDF_MODULE_PATH) +
                                        ": not an office module of this version of Tallowfin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        EXPECT_EXIT(std::exit(WithoutTheOfficeModule(c.module, c.why)), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace tallowfin
