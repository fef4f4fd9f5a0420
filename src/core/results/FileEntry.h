// A row of the Files view: one file of the search result with its hit count, and the
// orders, ranks and display forms the view derives from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/Time.h"

namespace tallowfin {

struct FileEntry {
    std::string m_strPath;     // full path of the file
    std::string m_strTitle;    // document title (title form only)
    std::string m_strLibrary;  // the Library whose index found it (LibrariesSearch.h); empty when read from one engine
    uint32_t m_nHitCount = 0;  // hit records of the file
    uint32_t m_nSize = 0;      // bytes
    FileTime m_ftModified = 0;
    bool m_bExpand = false;    // its hits are listed
};

// The sort keys of the view's column positions.
enum FilesSortKey { kSortNone = 0, kSortRank, kSortPath, kSortTitle, kSortSize, kSortModified, kSortTextArea };

// Sorts by the key (rank, path, title, size, modified), ascending or descending, into
// the order of the exchange sort the view has always used: for i = 0, 1, ..., n-2 and
// then j = i+1, ..., n-1, entries i and j change places when entry j is strictly before
// entry i in the key's order. It is not stable, so entries with equal values may change
// places at every sort; its order of equal entries is the one both front ends show
// (ResultList.h). The same order is reached in O(n log n) steps (FileEntry.cpp shows
// how), where the exchange sort itself makes n(n-1)/2 comparisons.
void ExchangeSort(std::vector<FileEntry>& entries, int key, bool ascending);

// The rank of a file: trunc(hits / largest x 100), or -1 when the largest count is 0
// (a search made only of NOT terms).
int RankOf(uint32_t hits, uint32_t largest);
// The rank cell: four blanks and one to five stars; empty for a negative rank.
std::string StarsText(int rank);

// The calendar fields of a file time as stored (no time-zone shift).
DateParts FileTimeFields(FileTime ft);
// The 16-bit date word and 16-bit time word of the DOS date-time form in one value
// (date high), the form the modified order compares.
uint32_t DosDateTime(FileTime ft);

// The file name with its extension, and without it.
std::string FileNameOf(const std::string& path);
std::string FileNameWithoutExtension(const std::string& path);

}  // namespace tallowfin
