/*
 * Turns an engine's result into file entries and ranks them. ReadResultEntries copies each file's
 * data out of the engine, and the CResultList constructor takes over those entries, notes the
 * largest hit count and sorts them.
 */
#include "core/results/ResultList.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/results/DocumentTitle.h"
#include "core/search/SearchEngine.h"

namespace tallowfin {
namespace {

// The last four bytes are compared in upper case, so "a.Pdf" passes. The length test comes first
// because size() - 4 would wrap on a shorter path.
bool EndsWithPdf(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".PDF";
}

}  // namespace

CResultList::CResultList(std::vector<FileEntry> entries) : m_Entries(std::move(entries)) {
    // Found once here; a later Sort only moves entries, so the ranks stay the same.
    for (const FileEntry& e : m_Entries) m_nLargestHits = std::max(m_nLargestHits, e.m_nHitCount);
    ExchangeSort(m_Entries, kSortRank, false);
}

CResultList ReadResultList(CSearchEngine& engine, bool titles) { return CResultList(ReadResultEntries(engine, titles)); }

std::vector<FileEntry> ReadResultEntries(CSearchEngine& engine, bool titles) {
    const bool fullText = engine.TermCount() > 0;
    std::vector<FileEntry> entries;
    entries.reserve(static_cast<size_t>(engine.ResultCount()));
    for (int i = 0; i < engine.ResultCount(); ++i) {
        const CSearchResult r = engine.ResultEntry(i);
        FileEntry e;
        e.m_strPath = r.m_strPath;
        e.m_nSize = static_cast<uint32_t>(r.m_nSize);
        e.m_ftModified = r.m_ftModified;
        // The 1 keeps the largest count above 0, so these files do not get rank -1.
        e.m_nHitCount = fullText ? static_cast<uint32_t>(engine.ResultHitCount(i)) : 1;
        if (titles) {
            e.m_strTitle = EndsWithPdf(r.m_strPath) ? engine.PdfTitle(r.m_strPath) : DocumentTitle(r.m_strPath);
            if (e.m_strTitle.empty()) e.m_strTitle = FileNameWithoutExtension(r.m_strPath);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace tallowfin
