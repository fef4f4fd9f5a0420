// Opening a Library's index for a search, parsing expressions, the file tables and
// the result entries.
#include "core/search/SearchEngine.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "core/app/TallowfinApp.h"
#include "core/index/BlockFile.h"
#include "core/index/IndexFolder.h"
#include "core/index/RunMarker.h"
#include "core/index/TableFile.h"
#include "core/index/VectorFile.h"
#include "core/platform/Directory.h"
#include "core/platform/Format.h"
#include "core/search/DocumentText.h"
#include "core/search/HitLocator.h"
#include "core/search/SearchExpression.h"

namespace tallowfin {

CSearchEngine::CSearchEngine(CTallowfinApp& app)
    : m_App(app), m_ResultVector(CSearchTerm::kVectorBytes, 0),
      m_pDocument(std::make_unique<CDocumentText>(app)), m_pHits(std::make_unique<CHitLocator>(app, *m_pDocument)) {}

CSearchEngine::~CSearchEngine() {
    CloseFiles();
    if (m_pVectorFile) m_pVectorFile->Delete();  // closes, unlocks and removes the vector file
    m_pVectorFile.reset();
}

std::string CSearchEngine::VectorFilePath() const { return m_pVectorFile ? m_pVectorFile->Path() : std::string(); }

bool CSearchEngine::Logging() const { return m_App.m_bCreateLogfile && m_App.LogIsOpen(); }

void CSearchEngine::Log(const std::string& line) const {
    if (Logging()) m_App.LogWrite(line);
}

int CSearchEngine::OpenFailure(int message, bool okCancel) {
    m_App.Prompt().Ask(IndexMessageText(message), okCancel ? Buttons::OkCancel : Buttons::Ok);
    return 0;
}

int CSearchEngine::Create() {
    m_bCreated = false;
    CloseFiles();
    m_nCurBlock = -1;
    m_nVectorSize = kRowBytes;
    const CLibrary* library = m_App.m_pCurLibrary;
    if (!library) return 0;
    m_strIndexFolder = IndexFolderPath(m_App, *library);
    m_pDocument->SetIndexFolder(m_strIndexFolder);
    Log("\n\nProcessing Search.");
    Log("\nindexloc = " + m_strIndexFolder);
    Log("\nm_pCurLibrary = " + library->m_strName);

    if (!FolderHasEntries(m_strIndexFolder)) {
        m_App.Prompt().Show(Format("The Index folder\n     \"%s\"\n", m_strIndexFolder.c_str()) +
                            "does not exist.\n" + "Check the above path for errors.");
        return 0;
    }

    // The control file, held for the search: a run that publishes beside the search
    // replaces it, and every later open of a file of the set checks that it did not
    // (RunMarker.h). A set a run left half published is never read; one a run is
    // putting in place is read once it is.
    CFile& control = m_HeldControl;
    CControlCounters counters;
    std::string controlPath = ControlFilePath(m_strIndexFolder);
    for (int attempt = 0;; ++attempt) {
        control.Close();
        int message = OpenControlFile(control, controlPath, counters, OpenMode::Read);
        const CMarkerInfo marker = ReadRunMarkerAfterPublication(m_strIndexFolder);
        if (marker.SetIsUnfinished()) {
            control.Close();
            m_App.Prompt().Show(CheckControlFileMessage(kControlUnfinished, library->m_strName));
            return 0;
        }
        if (!marker.SetIsSound()) {
            control.Close();
            return OpenFailure(604, false);
        }
        if (message != 0) return OpenFailure(message, false);
        if (!ControlReplaced()) break;
        if (attempt == 20) {
            control.Close();
            return OpenFailure(604, false);
        }
    }
    Log("\nCFG filename = " + controlPath);
    Log(Format("\nctlcount=%d delcount=%d blkcount=%d lastrec=%d dircount=%d", counters.m_nCtlCount,
               counters.m_nDelCount, counters.m_nBlkCount, counters.m_nLastRec, counters.m_nDirCount));
    if (counters.m_nCtlCount < 0 || counters.m_nDelCount < 0 || counters.m_nBlkCount < 0 || counters.m_nLastRec < 0 ||
        counters.m_nDirCount < 0)
        return OpenFailure(614, false);
    CControlFileData data;
    if (ReadControlFile(control, data, false) != 0) return OpenFailure(614, false);
    if (data.m_nFolding < kFoldingBytes || data.m_nFolding > kFoldingCurrent) {
        m_App.Prompt().Show(Format("The index of the Library\n      \"%s\"\n", library->m_strName.c_str()) +
                            "was written by a newer version of Tallowfin.\n" + "Re-index this Library.");
        return 0;
    }
    m_nFolding = data.m_nFolding;
    m_bFoldingNoticeShown = false;
    m_nCtlCount = counters.m_nCtlCount;
    m_nDelCount = counters.m_nDelCount;
    m_nBlkCount = counters.m_nBlkCount;
    m_nLastRec = counters.m_nLastRec;
    m_nDirCount = counters.m_nDirCount;
    m_Folders.assign(data.m_Folders.size(), CSearchFolder{});
    for (size_t f = 0; f < data.m_Folders.size(); ++f) m_Folders[f].m_strPath = data.m_Folders[f];
    m_Files = std::move(data.m_Items);
    BuildLiveSpans();
    FindRecordOwners();
    // Postings that do not account for exactly the records of this control file are
    // not used, nor any when two live items share a record (clearing one item's records
    // must never touch another's): the search then runs on the rows alone.
    m_Postings.Close();
    if (LiveSpansApart() && PathExists(TrigramPostingsPath(m_strIndexFolder)))
        m_Postings.Open(m_strIndexFolder, int64_t{m_nLastRec} + 1, TrigramItemsStamp(m_Files));
    m_nCurFile = -1;
    m_PathSlots.clear();
    for (size_t i = 0; i < m_Files.size(); ++i) {
        CSearchFolder& folder = m_Folders[static_cast<size_t>(m_Files[i].m_nFolder)];
        folder.m_nLowFile = std::min(folder.m_nLowFile, static_cast<int>(i));
        folder.m_nHighFile = std::max(folder.m_nHighFile, static_cast<int>(i));
    }

    // Block file 0 must open.
    std::string block0 = BlockFilePath(m_strIndexFolder, 0);
    Log("\nIndex filename = " + block0);
    CFile probe;
    OpenCause cause = OpenCause::None;
    if (!probe.Open(block0, OpenMode::Read, Share::Shared, &cause))
        return OpenFailure(OpenFailureMessage(IndexFile::Block0, cause), true);
    probe.Close();

    // The frequent trigram table.
    std::string table = TableFilePath(m_strIndexFolder);
    Log("\nTable filename = " + table);
    cause = OpenCause::None;
    int loaded = LoadTableFile(table, m_Trigrams, &cause);
    if (loaded == kTableCannotOpen) return OpenFailure(OpenFailureMessage(IndexFile::Table, cause), true);
    if (loaded != kTableLoaded) return OpenFailure(613, true);

    m_BlockPrepared.assign(static_cast<size_t>(m_nLastRec / kRecordsPerBlock + 1), 0);
    m_bCreated = true;
    return 1;
}

void CSearchEngine::FindRecordOwners() {
    // Live items own their records. A voided item owns its records unless a live item
    // holds any of them: then it is a document dropped before it got records of its own
    // (a deleted or replaced document keeps records that no later document reuses).
    m_OwnsRecords.assign(m_Files.size(), 1);
    bool anyVoided = false;
    for (size_t i = 0; i < m_Files.size(); ++i) {
        if (m_Files[i].m_cType == kTypeDropped) m_OwnsRecords[i] = 0;
        anyVoided = anyVoided || m_Files[i].m_cStatus == kStatusVoided;
    }
    if (!anyVoided) return;
    const std::vector<std::pair<int32_t, int32_t>>& live = m_LiveSpans;
    std::vector<int> reach(live.size());  // the highest last record among live[0..k]
    for (size_t k = 0; k < live.size(); ++k) reach[k] = std::max(live[k].second, k ? reach[k - 1] : INT32_MIN);
    for (size_t i = 0; i < m_Files.size(); ++i) {
        const CFileItem& f = m_Files[i];
        if (f.m_cType == kTypeDropped || f.m_cStatus != kStatusVoided) continue;
        // Live items that begin at or before this item's last record; one of them
        // reaching its first record shares a record with it.
        const auto end = std::upper_bound(live.begin(), live.end(), std::make_pair(f.m_nLastRecord, INT32_MAX));
        if (end != live.begin() && reach[static_cast<size_t>(end - live.begin()) - 1] >= f.m_nFirstRecord)
            m_OwnsRecords[i] = 0;
    }
}

void CSearchEngine::BuildLiveSpans() {
    m_LiveSpans.clear();
    m_LiveSpans.reserve(m_Files.size());
    for (const CFileItem& f : m_Files)
        if (f.m_cStatus != kStatusVoided && f.m_cType != kTypeDropped && f.m_nLastRecord >= f.m_nFirstRecord)
            m_LiveSpans.emplace_back(f.m_nFirstRecord, f.m_nLastRecord);
    // Items are mostly in record order already.
    if (!std::is_sorted(m_LiveSpans.begin(), m_LiveSpans.end())) std::sort(m_LiveSpans.begin(), m_LiveSpans.end());
}

bool CSearchEngine::LiveSpansApart() const {
    for (size_t k = 0; k < m_LiveSpans.size(); ++k)
        if (m_LiveSpans[k].first < 0 || (k > 0 && m_LiveSpans[k].first <= m_LiveSpans[k - 1].second)) return false;
    return true;
}

bool CSearchEngine::ControlReplaced() const {
    struct stat st {};
    return !m_HeldControl.IsOpen() || ::fstat(m_HeldControl.Fd(), &st) != 0 || st.st_nlink == 0;
}

int CSearchEngine::CloseFiles() {
    m_BlockFile.Close();
    m_nBlockFileNumber = -1;
    if (m_pDocument) m_pDocument->Release();
    return 1;
}

bool CSearchEngine::ParseSearchExpression(const std::string& expression) {
    return ParseSearchExpression(expression, DateTimeNow());
}

bool CSearchEngine::ParseSearchExpression(const std::string& expression, double now) {
    // A parse replaces the terms of an earlier parse on the same engine.
    m_Terms.clear();
    m_ParseError = {};
    m_strCanonical.clear();
    const bool parsed = ParseSearchText(expression, now, m_Terms, m_nProximity, m_Filter, &m_ParseError, &m_strCanonical);
    for (CSearchTerm& t : m_Terms) t.m_bIndexFoldsAccents = m_nFolding >= kFoldingAccents;
    return parsed;
}

void CSearchEngine::SortTermsByViewPosition(int count) { tallowfin::SortTermsByViewPosition(m_Terms, count); }

int CSearchEngine::LongestSearchableRun(const std::string& term) { return tallowfin::LongestSearchableRun(term); }

bool CSearchEngine::CheckSearchCharacters(const std::string& term) {
    return tallowfin::CheckSearchCharacters(term);
}

std::string CSearchEngine::FilePath(int item) const {
    const CFileItem& f = m_Files[static_cast<size_t>(item)];
    return JoinPath(m_Folders[static_cast<size_t>(f.m_nFolder)].m_strPath, f.m_strName);
}

CSearchResult CSearchEngine::ResultEntry(int i) const {
    int item = m_Results[static_cast<size_t>(i)];
    const CFileItem& f = m_Files[static_cast<size_t>(item)];
    return CSearchResult{FilePath(item), static_cast<int64_t>(f.m_nSize), f.m_ftModified};
}

const CFileItem& CSearchEngine::CurrentFileItem() const {
    static const CFileItem none;
    const bool valid = m_nCurFile >= 0 && m_nCurFile < static_cast<int>(m_Files.size());
    return valid ? m_Files[static_cast<size_t>(m_nCurFile)] : none;
}

void CSearchEngine::SetCurrentFile(int item) {
    m_nCurFile = item;
}

namespace {

// A folder path as it begins the full paths made from it: trailing "/" dropped, and
// the root as the empty text (its files' paths are "/" + name).
uint64_t FolderHash(std::string_view folder) {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    return std::hash<std::string_view>{}(folder);
}

uint64_t PathHash(uint64_t folderHash, std::string_view name) {
    return (folderHash * 0x9E3779B97F4A7C15ull) ^ std::hash<std::string_view>{}(name);
}

}  // namespace

void CSearchEngine::BuildPathLookup() {
    size_t live = 0;
    for (const CFileItem& f : m_Files) live += f.m_cStatus != kStatusVoided;
    size_t capacity = 16;
    while (capacity < live + live / 2) capacity *= 2;
    m_PathSlots.assign(capacity, -1);
    std::vector<uint64_t> folderHashes(m_Folders.size());
    for (size_t i = 0; i < m_Folders.size(); ++i) folderHashes[i] = FolderHash(m_Folders[i].m_strPath);
    const size_t mask = capacity - 1;
    for (size_t i = 0; i < m_Files.size(); ++i) {
        const CFileItem& f = m_Files[i];
        if (f.m_cStatus == kStatusVoided) continue;
        size_t slot = PathHash(folderHashes[static_cast<size_t>(f.m_nFolder)], f.m_strName) & mask;
        while (m_PathSlots[slot] >= 0) slot = (slot + 1) & mask;
        m_PathSlots[slot] = static_cast<int>(i);
    }
}

int CSearchEngine::FindFileItemOfPath(const std::string& path) {
    // The result views ask for every result file: the lookup is built once. Items of one
    // path share a probe chain in file-number order, so the first match is the first item.
    if (m_PathSlots.empty()) BuildPathLookup();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return -1;
    const std::string_view whole(path), name = whole.substr(slash + 1);
    const size_t mask = m_PathSlots.size() - 1;
    for (size_t slot = PathHash(FolderHash(whole.substr(0, slash)), name) & mask; m_PathSlots[slot] >= 0;
         slot = (slot + 1) & mask) {
        const int item = m_PathSlots[slot];
        if (m_Files[static_cast<size_t>(item)].m_strName != name || FilePath(item) != path) continue;
        SetCurrentFile(item);
        return item;
    }
    return -1;
}

}  // namespace tallowfin
