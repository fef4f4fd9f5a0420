// A Library over a temp folder tree for the indexer's tests: an application object
// with its CFG file and index root in the temp folder, one current Library, helpers to
// run preprocessing, full and incremental runs and to read back the index files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/app/TallowfinApp.h"
#include "core/index/ControlFile.h"
#include "core/index/IncrementalIndex.h"
#include "core/index/IndexFolder.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/File.h"
#include "core/platform/Progress.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"

namespace tallowfin::testing {

// A progress dialog whose Cancel is pressed once `cancelAfter` documents were pumped.
class CCancellingProgress : public CSilentProgress {
public:
    explicit CCancellingProgress(int cancelAfter) : m_nLeft(cancelAfter) {}
    void PumpMessages() override { --m_nLeft; }
    bool Cancelled() const override { return m_nLeft <= 0; }

private:
    int m_nLeft;
};

class IndexerFixture : public ::testing::Test {
protected:
    IndexerFixture() : m_App(m_Prompt) {
        m_App.Settings().SetPath(m_Dir / "settings.conf");
        m_strDocs = m_Dir / "Docs";
        std::filesystem::create_directories(m_strDocs);
        m_App.m_strLocalCFGLocation = m_Dir / "tallowfin.cfg";
        m_App.m_strLocalIndexRoot = m_Dir / "Index";
        std::filesystem::create_directories(m_App.m_strLocalIndexRoot);
        auto lib = testing::MakeTestLibrary("Lib", m_strDocs, {"*.TXT", "*.", "*.WPD", "*.DOC"}, true);
        lib->m_strReorgPercent = "10";
        lib->m_strRefineValue = "0";
        lib->m_strAutoSpellCheck = "N";
        m_App.m_pLibraries.push_back(std::move(lib));
        m_App.SelectCurrentLibrary("Lib");
        m_strIndex = m_Dir / "Index/Lib";
    }

    std::string Doc(const std::string& relative, const std::string& bytes) { return m_Dir.Write("Docs/" + relative, bytes); }

    // Sets a document's last-write time (seconds since 1970), so a rewrite is seen.
    void Touch(const std::string& relative, int64_t seconds) {
        std::filesystem::path p = std::filesystem::path(m_strDocs) / relative;
        timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    }

    int Preprocess() {
        CSilentProgress progress;
        CLibraryIndexer indexer(m_App, progress);
        return indexer.PreprocessLibrary();
    }

    int FullIndex() {
        CSilentProgress progress;
        return RunFullIndex(m_App, progress);
    }

    int Incremental() {
        CSilentProgress dialog;
        return IncrementalIndex(m_App, dialog);
    }

    // Preprocessing and a full index, both silent.
    void BuildIndex() {
        ASSERT_EQ(Preprocess(), 0);
        ASSERT_EQ(FullIndex(), 0);
        ASSERT_TRUE(m_Prompt.Texts().empty()) << m_Prompt.Texts()[0];
        ASSERT_NE(m_App.m_pCurLibrary, nullptr);
    }

    CControlFileData ReadControl() {
        CControlFileData data;
        CFile file;
        EXPECT_TRUE(file.Open(ControlFilePath(m_strIndex), OpenMode::Read, Share::Exclusive));
        EXPECT_EQ(ReadControlFile(file, data), 0);
        return data;
    }

    std::string Block(int n) { return TempDir::Read(BlockFilePath(m_strIndex, n)); }

    CScriptedPrompt m_Prompt;
    TempDir m_Dir;
    CTallowfinApp m_App;
    std::string m_strDocs;
    std::string m_strIndex;
};

}  // namespace tallowfin::testing
