// One search over several Libraries, for both front ends: the search run of each
// Library in turn (SearchFlow.h), and their results merged into one result list.
//
// The run. The expression is read once first: a text that is not the language shows
// "Improper search criteria." with its second line once and ends the search NotRun
// before any Library is touched. Then, for each Library in the order given, it becomes
// the current Library, SearchReadinessCheck and CSearchEngine::Create open its index
// (a Library that fails either has shown its message and is left out: NotRun, no
// engine) and RunSearchFlow runs the request with the front's answers, recording the
// history of that Library. A Library whose run ends NotRun or Fatal is left out with
// its engine (its message shown) and the others go on. Refine at any Library's
// threshold ends the whole search there: End Refine, no list. The current Library is
// the one it was before the search when the search ends.
//
// The end: Refine as above; else Performed (Counted with m_bCountOnly) when at least one
// Library's run got that far; else NotRun, or Fatal when some Library ended Fatal.
//
// The merge (End Performed). The entries of each Library that performed, in the
// engine's result order (file numbers ascending), are put one Library after the other
// in the order given; an entry whose path is byte for byte the path of an entry before
// it is dropped. So where two Libraries cover the same folder the file is listed once,
// with the entry of the first of them in the order given, whole: its m_strLibrary, its
// size and last-write time, and its hit count as that Library's index counted it (the
// counts of two indexes are never mixed, so the count always matches the hits the
// entry's engine lists). Paths that differ as text (a folder reached through a
// symbolic link) are different entries. The remaining entries make one CResultList:
// ranks against the largest hit count of all of them, in the Files view's order (the
// exchange sort of ResultList.h over the merged sequence).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/results/ResultList.h"
#include "core/search/SearchFlow.h"

namespace tallowfin {

class CLibrary;
class CTallowfinApp;

// One Library's part of the search.
struct CLibrarySearch {
    std::string m_strLibrary;                  // its name
    std::unique_ptr<CSearchEngine> m_pEngine;  // its result, hits and documents; null when its index did not open
    CSearchOutcome m_Outcome;                  // NotRun when it could not be searched
};

struct CLibrariesResult {
    SearchRunEnd m_End = SearchRunEnd::NotRun;
    bool m_bHistorySaved = true;  // false when any Library's history could not be saved (message shown)
    std::vector<CLibrarySearch> m_Searches;  // one per Library given, in that order
    CResultList m_List;                      // End Performed: the merged list; each entry names its Library

    // The engine of the Library that an entry names (null when no Library of that name
    // performed): the one that reads its hits and its document.
    CSearchEngine* EngineOf(const FileEntry& entry) const;
    // Libraries whose run ended other than Performed or Counted (after Refine, the
    // Libraries not reached, NotRun, count too).
    int FailedCount() const;
};

// Searches the Libraries (each given once) with the request. Each Library's engine has a
// vector file of its own in vectorFolder (empty: CVectorFile::DefaultFolder()), which it
// keeps until the result is destroyed. With titles, the entries carry their document titles (ReadResultList).
[[nodiscard]] CLibrariesResult SearchLibraries(CTallowfinApp& app, const std::vector<CLibrary*>& libraries,
                                               const CSearchRequest& request, ISearchFront& front, bool titles,
                                               const std::string& vectorFolder = std::string());

}  // namespace tallowfin
