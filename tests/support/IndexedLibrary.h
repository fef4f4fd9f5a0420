// A Library of document files made current and indexed as a user would: preprocessed,
// then given its full index by the indexer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "support/TempDir.h"
#include "support/TestLibrary.h"

namespace tallowfin::testing {

// Defines Library name over the documents folder, with its configuration and index
// below dir, and indexes it. Use with ASSERT_NO_FATAL_FAILURE.
inline void IndexNewLibrary(CTallowfinApp& app, const TempDir& dir, const std::string& name, const std::string& docs,
                            const std::vector<std::string>& patterns) {
    app.m_strLocalCFGLocation = dir / "tallowfin.cfg";
    app.m_strLocalIndexRoot = dir / "index";
    app.m_pLibraries.push_back(MakeTestLibrary(name, docs, patterns));
    app.m_pCurLibrary = app.m_pLibraries.back().get();
    ASSERT_TRUE(app.SaveAllLibraries());
    app.SelectCurrentLibrary(name);
    ASSERT_NE(app.m_pCurLibrary, nullptr);
    {
        CSilentProgress progress;
        CLibraryIndexer pre(app, progress);
        ASSERT_EQ(pre.PreprocessLibrary(), 0);
    }
    CSilentProgress progress;
    ASSERT_EQ(RunFullIndex(app, progress), 0);
}

}  // namespace tallowfin::testing
