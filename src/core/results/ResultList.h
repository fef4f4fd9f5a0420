// The files of a search result in the Files view's order, each with its rank: the one
// list that the Files view shows and tallowfin-cli prints.
//
// The order: most hits first, by the view's exchange sort (FileEntry.h) over the
// entries in the engine's result order (file numbers ascending). The exchange sort is
// not stable, and its order of equal counts is the order both front ends show: for the
// result list a(1), b(1), c(2) it gives c, b, a. The rank of an entry is RankOf(its
// hit count, the largest hit count of the list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/results/FileEntry.h"

namespace tallowfin {

class CSearchEngine;

class CResultList {
public:
    CResultList() = default;
    // Takes entries in the engine's result order and puts them in the Files view's
    // order. Lists of several Libraries merge by concatenating their entries, each
    // list's in its own result order, and building one list of them.
    explicit CResultList(std::vector<FileEntry> entries);

    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const FileEntry& operator[](size_t i) const { return m_Entries[i]; }
    FileEntry& operator[](size_t i) { return m_Entries[i]; }  // for the expand mark
    std::vector<FileEntry>::const_iterator begin() const { return m_Entries.begin(); }
    std::vector<FileEntry>::const_iterator end() const { return m_Entries.end(); }
    std::vector<FileEntry>::iterator begin() { return m_Entries.begin(); }
    std::vector<FileEntry>::iterator end() { return m_Entries.end(); }
    const std::vector<FileEntry>& Entries() const { return m_Entries; }

    // The largest hit count; 0 for an empty list or a search made only of NOT terms.
    uint32_t LargestHits() const { return m_nLargestHits; }
    // RankOf the i-th entry: -1 when the largest hit count is 0.
    int Rank(size_t i) const { return RankOf(m_Entries[i].m_nHitCount, m_nLargestHits); }

    // The order of a column-header click: the exchange sort by key, either way. The
    // Files view's order again is Sort(kSortRank, false).
    void Sort(FilesSortKey key, bool ascending) { ExchangeSort(m_Entries, key, ascending); }

private:
    std::vector<FileEntry> m_Entries;
    uint32_t m_nLargestHits = 0;
};

// The result of the engine's last verify run as a list: each file's path, size and
// last-write time from its file item, its hit count (CountFileHits; 1 for every file
// when the search has no full-text term), and with titles its document title (a PDF's
// from the engine, another file's from DocumentTitle, the file name without its
// extension when either is empty).
CResultList ReadResultList(CSearchEngine& engine, bool titles);
// The same entries in the engine's result order (file numbers ascending), unsorted.
std::vector<FileEntry> ReadResultEntries(CSearchEngine& engine, bool titles);

}  // namespace tallowfin
