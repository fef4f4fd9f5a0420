/*
 * Runs one request over several Libraries and joins what they found. SearchLibraries makes one
 * slot per Library in m_Searches, then takes the Libraries in turn as the app's current one while
 * an engine is opened and run for them; slot k belongs to libraries[k]. The merge reads the
 * engines kept in the slots, and EngineOf and FailedCount answer from the same slots, so an entry
 * leads back to its engine only while the result exists.
 */
#include "core/results/LibrariesSearch.h"

#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/app/TallowfinApp.h"
#include "core/search/SearchExpression.h"
#include "core/search/SearchStart.h"

namespace tallowfin {

// A run that ended Counted gives null too, though its slot holds an engine. The slot keeps
// ownership of the pointer returned.
CSearchEngine* CLibrariesResult::EngineOf(const FileEntry& entry) const {
    for (const CLibrarySearch& s : m_Searches)
        if (s.m_strLibrary == entry.m_strLibrary && s.m_Outcome.m_End == SearchRunEnd::Performed) return s.m_pEngine.get();
    return nullptr;
}

int CLibrariesResult::FailedCount() const {
    int failed = 0;
    for (const CLibrarySearch& s : m_Searches)
        if (s.m_Outcome.m_End != SearchRunEnd::Performed && s.m_Outcome.m_End != SearchRunEnd::Counted) ++failed;
    return failed;
}

CLibrariesResult SearchLibraries(CTallowfinApp& app, const std::vector<CLibrary*>& libraries,
                                 const CSearchRequest& request, ISearchFront& front, bool titles,
                                 const std::string& vectorFolder) {
    CLibrariesResult result;
    // The slots exist before the expression is read, so a search that ends early still reports one
    // per Library.
    for (const CLibrary* library : libraries) result.m_Searches.push_back({library->m_strName, nullptr, {}});
    {
        // Only the success of the parse matters here: the canonical text is dropped and the runs
        // get the request as it came.
        std::string canonical;
        SSearchParseError error;
        if (!CanonicalSearchText(request.m_strExpression, canonical, error)) {
            app.Prompt().Show(ImproperCriteriaText(error));
            return result;
        }
    }

    // Every Library is searched as the current one; the current Library is the same
    // afterwards as before.
    struct CCurrentKept {
        CTallowfinApp& app;
        CLibrary* library = app.m_pCurLibrary;
        std::string name = app.m_strCurLibraryName;
        // A destructor puts the current Library back on each way out, the early return at Refine
        // included.
        ~CCurrentKept() {
            app.m_pCurLibrary = library;
            app.m_strCurLibraryName = name;
        }
    } kept{app};

    bool reached = false, fatal = false;
    for (size_t k = 0; k < libraries.size(); ++k) {
        CLibrary& library = *libraries[k];
        CLibrarySearch& search = result.m_Searches[k];
        app.m_pCurLibrary = &library;
        app.m_strCurLibraryName = library.m_strName;
        if (!SearchReadinessCheck(app)) continue;
        auto engine = std::make_unique<CSearchEngine>(app);
        if (!vectorFolder.empty()) engine->SetVectorFolder(vectorFolder);
        if (engine->Create() != 1) continue;
        // The slot takes the engine before the run, so it is still there for the merge and
        // EngineOf.
        search.m_pEngine = std::move(engine);
        search.m_Outcome = RunSearchFlow(*search.m_pEngine, library, request, front);
        if (!search.m_Outcome.m_bHistorySaved) result.m_bHistorySaved = false;
        switch (search.m_Outcome.m_End) {
            case SearchRunEnd::Refine:
                result.m_End = SearchRunEnd::Refine;
                return result;
            case SearchRunEnd::Performed:
            case SearchRunEnd::Counted: reached = true; break;
            case SearchRunEnd::Fatal: fatal = true; break;
            case SearchRunEnd::NotRun: break;
        }
    }
    // One Library that got through outweighs a Fatal: Fatal then Performed goes on to the merge,
    // Fatal then NotRun ends Fatal.
    if (!reached) {
        result.m_End = fatal ? SearchRunEnd::Fatal : SearchRunEnd::NotRun;
        return result;
    }
    if (request.m_bCountOnly) {
        result.m_End = SearchRunEnd::Counted;
        return result;
    }

    std::vector<FileEntry> merged;
    std::unordered_set<std::string_view> seen;
    std::vector<std::vector<FileEntry>> lists;
    lists.reserve(result.m_Searches.size());
    for (CLibrarySearch& search : result.m_Searches) {
        if (search.m_Outcome.m_End != SearchRunEnd::Performed) continue;
        lists.push_back(ReadResultEntries(*search.m_pEngine, titles));
        // ReadResultEntries does not fill in the Library; EngineOf needs this name to find the
        // engine again.
        for (FileEntry& e : lists.back()) e.m_strLibrary = search.m_strLibrary;
    }
    // The views into `lists` stay valid: those vectors are not touched again until the
    // merged list is built.
    for (std::vector<FileEntry>& list : lists)
        for (FileEntry& e : list)
            if (seen.insert(e.m_strPath).second) merged.push_back(e);
    result.m_List = CResultList(std::move(merged));
    result.m_End = SearchRunEnd::Performed;
    return result;
}

}  // namespace tallowfin
