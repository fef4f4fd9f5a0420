// Listing the occurrences of a search's terms in a document's text.
#include "core/search/Occurrences.h"

#include <algorithm>

#include "core/platform/File.h"
#include "core/search/SearchEngine.h"
#include "core/search/TermMatcher.h"

namespace tallowfin {

// Collects the matches term by term, sorts them by offset, then fills in lines and columns.
std::vector<COccurrence> FindOccurrences(std::string_view text, const std::vector<CSearchTerm>& terms) {
    std::vector<COccurrence> found;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto size = static_cast<int64_t>(text.size());
    for (size_t t = 0; t < terms.size(); ++t) {
        if (terms[t].Operator() == 'N') continue;
        int64_t from = 0, pos = 0, end = 0;
        // The whole text is searched as if it were one record, with a skip offset of 0.
        while (from < size && MatchTermAt(terms[t].Text(), 0, bytes, size, from, size, pos, &end,
                                                  terms[t].m_bIndexFoldsAccents) == 1) {
            found.push_back({static_cast<int>(t), pos, std::max<int64_t>(end - pos, 0), 0, 0});
            // A match from 10 to 14 resumes at 14; pos + 1 guarantees progress even if end does
            // not lie past pos.
            from = std::max(end, pos + 1);
        }
    }
    // Being stable, the sort keeps matches of different terms at the same offset in term list
    // order.
    std::stable_sort(found.begin(), found.end(),
                     [](const COccurrence& a, const COccurrence& b) { return a.m_nOffset < b.m_nOffset; });
    // Lines and columns in one walk over the text.
    int64_t line = 1, lineStart = 0, at = 0;
    for (COccurrence& o : found) {
        for (; at < o.m_nOffset; ++at)
            if (text[static_cast<size_t>(at)] == '\n') {
                ++line;
                lineStart = at + 1;
            }
        o.m_nLine = line;
        o.m_nColumn = o.m_nOffset - lineStart + 1;
    }
    return found;
}

std::string_view LineAt(std::string_view text, int64_t offset) {
    const auto o = static_cast<size_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(text.size())));
    // Looking back from o - 1 makes a line feed belong to the line it ends: offset 2 in "ab\ncd"
    // gives "ab". Offset 0 is handled apart because o - 1 would wrap.
    const size_t begin = o == 0 ? 0 : (text.rfind('\n', o - 1) == std::string_view::npos ? 0 : text.rfind('\n', o - 1) + 1);
    size_t end = text.find('\n', o);
    if (end == std::string_view::npos) end = text.size();
    if (end > begin && text[end - 1] == '\r') --end;
    return text.substr(begin, end - begin);
}

bool ResultDocumentText(CSearchEngine& engine, const std::string& path, std::string& text) {
    if (engine.FindFileItemOfPath(path) < 0) return false;
    const CDocumentRef doc = engine.DocumentRefOf(engine.CurrentFileItem());
    if (doc.m_nType == 1) return ReadWholeFile(path, text);
    // This is the engine's own reader, so whatever document it held is replaced, and it is left
    // released.
    CDocumentText& reader = engine.Document();
    reader.SetDocument(doc);
    // A loaded text is reached through its window (the whole text for these kinds).
    const bool ok = reader.LoadText() == 0 && reader.LoadRecordWindow(0);
    // The text is copied before Release, which frees what Text() points to.
    if (ok) text.assign(reinterpret_cast<const char*>(reader.Text()), static_cast<size_t>(reader.Available()));
    reader.Release();
    return ok;
}

}  // namespace tallowfin
