// The indexer: enumeration, preprocessing, the index routine, the per-document loaders,
// and the scanner's sink that turns records and trigrams into bits of the in-memory block.
#include "core/index/LibraryIndexer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <unordered_map>

#include "core/app/TallowfinApp.h"
#include "core/index/TextFilters.h"
#include "core/index/LegacyOfficeFilter.h"
#include "core/index/OfficeXmlFilter.h"
#include "core/index/PdfFilter.h"
#include "core/index/RefusedDocuments.h"
#include "core/index/TextEncoding.h"
#include "core/index/TextScanner.h"
#include "core/index/TokenisedText.h"
#include "core/index/Tokeniser.h"
#include "core/index/WordPerfectFilter.h"
#include "core/platform/CharClass.h"
#include "core/platform/Directory.h"
#include "core/platform/Format.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"

namespace tallowfin {

namespace {

constexpr int64_t kSampleBytes = 1000000;  // preprocessing samples about this many bytes

// AssignTypes consults this list only when m_bWordAvailable is set; otherwise files with these
// extensions are read as plain text.
const char* const kWordExtensions[] = {".doc", ".dot", ".rtf", ".wk1", ".wk3", ".wk4", ".xlw",
                                       ".asc", ".olk", ".pab", ".scd", ".ans", ".mcw"};

// The extension of a file name from its last dot, dot included; empty without one.
std::string ExtensionOf(const std::string& name) {
    // "report.old.doc" gives ".doc", and a name that ends in a dot gives "." alone.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The cast to unsigned char keeps bytes above 127 from reaching ToUpper as negative numbers.
std::string UpperAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(charclass::ToUpper(static_cast<unsigned char>(c)));
    return s;
}

bool SameExtension(const std::string& ext, const char* wanted) {
    return UpperAscii(ext) == UpperAscii(wanted);
}


}  // namespace

// The sink of the scanner while a document is indexed. The current record's column
// (byte and bit) is kept at hand so that a trigram costs one row lookup and one OR.
template <bool kPreprocessing>
class CLibraryIndexer::CScanSink {
public:
    static constexpr bool kWantsTrigrams = true;

    // The sink keeps raw pointers into the block's rows and the row table, so neither may be
    // reallocated while it lives. Whether postings are collected is also settled here, so
    // m_Postings.Begin has to come before the first document.
    explicit CScanSink(CLibraryIndexer& ix)
        : m_Ix(ix), m_pRows(ix.m_Block.Row(0)), m_pRowTable(ix.m_LetterRow.data()),
          m_pPostings(ix.m_Postings.Active() ? &ix.m_Postings : nullptr) {
        Position();
    }

    // letters is the number of a letter trigram, or negative when the three bytes are not all
    // letters. ABC has the number 0 x 676 + 1 x 26 + 2 = 28 and finds its row in entry 28 of the
    // table; a negative number would index before the table, so those trigrams are hashed here.
    void Trigram(uint8_t c1, uint8_t c2, uint8_t c3, int letters) {
        if constexpr (kPreprocessing) {
            // The sample only counts the letter trigrams; no block is written.
            if (letters >= 0) m_Ix.m_pCounts->Count(c1, c2, c3, HashRow(c1, c2, c3));
        } else {
            int row = letters >= 0 ? m_pRowTable[letters] : HashRow(c1, c2, c3);
            // A record owns the same byte and bit in each row, so the row number times the stride
            // leads from the record's column byte to the right row. A trigram that occurs again in
            // the record sets a bit that is already set.
            uint8_t& b = m_pColumn[static_cast<size_t>(row) * CIndexBlock::kRowStride];
            b = static_cast<uint8_t>(b | m_nMask);
            if (m_pPostings) m_pPostings->Add(c1, c2, c3);
        }
    }

    // A pattern row of the current record, from a tokenised document.
    void Row(int row) {
        uint8_t& b = m_pColumn[static_cast<size_t>(row) * CIndexBlock::kRowStride];
        b = static_cast<uint8_t>(b | m_nMask);
    }

    // ChkArray must run before the counters move, because it asks whether the present record is
    // the last of its block. At record 65,535 it writes the block and sets m_nRecPos to -1; the
    // increments then give position 0 and record 65,536, and Position moves the column there.
    int NewRecord() {
        if (m_Ix.ChkArray() < 0) return m_Ix.ProcessingError();
        ++m_Ix.m_nRecPos;
        ++m_Ix.m_nReccnt;
        m_Ix.m_nBytesDone += kRecordSize;
        Position();
        return 0;
    }

    void RecordStarted(int64_t, int64_t, int64_t) {
        if constexpr (kPreprocessing) m_Ix.m_pCounts->ClearSeen();
        m_Ix.ShowRecordProgress();
    }

    // Bytes are counted here for the sample only. In an index run the bar advances by kRecordSize
    // for each new record, in NewRecord.
    void ChunkRead(int64_t bytes) {
        if constexpr (kPreprocessing) {
            m_Ix.m_nBytesDone += bytes;
            m_Ix.ShowProgress(kSampleBytes);
        }
    }

    void StretchEntered(int64_t bytes) {
        if constexpr (kPreprocessing) {
            m_Ix.m_nBytesDone += bytes;
            m_Ix.ShowProgress(kSampleBytes);
        }
    }

    // Lets a sample stop inside a large document once the limit is passed. In an index run the
    // constant makes this false, so no document is cut short.
    bool CutOff() const { return kPreprocessing && m_Ix.m_nBytesDone > kSampleBytes; }

    // The end-of-document bit is set before ChkArray, which may write the block to disk. ChkArray
    // leaves m_nReccnt alone, so it still names the document's last record afterwards. The
    // increments then give the next document a record of its own: one that fills records 100 to
    // 102 leaves m_nReccnt at 103.
    int End(int64_t, int64_t) {
        if constexpr (!kPreprocessing) {
            uint8_t& b = m_pColumn[static_cast<size_t>(kEndOfDocumentRow) * CIndexBlock::kRowStride];
            b = static_cast<uint8_t>(b | m_nMask);
        }
        if (m_Ix.ChkArray() < 0) return m_Ix.ProcessingError();
        m_Ix.m_nDocLastRecord = m_Ix.m_nReccnt;
        ++m_Ix.m_nRecPos;
        ++m_Ix.m_nReccnt;
        return 0;
    }

private:
    // Position 10 lies in byte 1 of a row, under the mask 0x80 >> 2 = 0x20. The clamp keeps the
    // pointer inside the rows if the counter is ever out of range.
    void Position() {
        int pos = std::clamp(m_Ix.m_nRecPos, 0, kRecordsPerBlock - 1);
        m_pColumn = m_pRows + (pos >> 3);
        m_nMask = static_cast<uint8_t>(0x80 >> (pos & 7));
    }

    CLibraryIndexer& m_Ix;
    uint8_t* m_pRows;
    const int16_t* m_pRowTable;
    CTrigramPostingsWriter* m_pPostings;
    uint8_t* m_pColumn = nullptr;
    uint8_t m_nMask = 0;
};

// Both arguments are kept by reference and must outlive the indexer.
CLibraryIndexer::CLibraryIndexer(CTallowfinApp& app, IProgress& progress) : m_App(app), m_Progress(progress) {}

CLibraryIndexer::~CLibraryIndexer() {
    CloseIndexSet();
    m_Block.Free();
}

void CLibraryIndexer::Log(const std::string& line) const {
    if (m_App.m_bCreateLogfile) m_App.LogWrite(line);
}

int CLibraryIndexer::OpenLibrary() {
    if (!m_App.m_pCurLibrary) return -1;
    return OpenLibrary(LocationOf(*m_App.m_pCurLibrary));
}

// Prepares the indexer for a run on a copy of the current Library, so later changes to that
// Library do not reach the run. The folder path is set before CloseIndexSet, which then also
// removes a work file that an earlier run left in this folder. EnumerateFiles must come after
// this, because the counters are cleared here.
int CLibraryIndexer::OpenLibrary(IndexLocation location) {
    if (!m_App.m_pCurLibrary) return -1;
    m_Library = *m_App.m_pCurLibrary;
    m_strIndexFolder = IndexFolderPath(m_App, location, m_Library.m_strName);
    CloseIndexSet();
    // A block kept from an earlier use must be cleared: bits are only ever ORed in, so old ones
    // would turn up as matches in the new records.
    if (m_Block.IsAllocated()) {
        m_Block.Clear();
    } else if (!m_Block.Allocate()) {  // zero-filled
        m_App.Prompt().Show("Not enough memory to operate the program.");
        return -1;
    }
    // The nothrow form returns null when memory runs out, so the user gets the message below and
    // no exception leaves the method. The window is sized by the indexing sink's scanner and is
    // used for the sampling one as well.
    if (!m_pCodeWindow) m_pCodeWindow.reset(new (std::nothrow) uint8_t[CTextScanner<CScanSink<false>>::kWindowBytes]);
    if (!m_pReadBuffer) m_pReadBuffer.reset(new (std::nothrow) uint8_t[CFileStreamCodes::kBufferBytes]);
    if (!m_pCodeWindow || !m_pReadBuffer) {
        m_Block.Free();
        m_App.Prompt().Show("Not enough memory to operate the program.");
        return -1;
    }
    ClearCounters();
    m_Counters = CControlCounters{};
    m_Frequent.Clear();
    BuildRowTable();
    return 0;
}

// The two progress marks start at -1, a value no percentage takes, so the first position is shown
// even when it is 0. An incremental run must not come here after EnumerateFiles: the record
// counters that continue the last block would be lost.
void CLibraryIndexer::ClearCounters() {
    m_nReccnt = 0;
    m_nRecPos = 0;
    m_nBytesOnDisk = 0;
    m_Counters.m_nBlkCount = 0;
    m_Counters.m_nLastRec = 0;
    m_nDocFirstRecord = m_nDocLastRecord = 0;
    m_nBytesDone = 0;
    m_nLastTens = -1;
    m_nLastPos = -1;
}

// Works out the row of each letter trigram once, so that the scan needs one array read for it.
// Entry 28 is taken apart into A (28 / 676 = 0), B (28 / 26 % 26 = 1) and C (28 % 26 = 2). The
// table has to be rebuilt whenever m_Frequent changes.
void CLibraryIndexer::BuildRowTable() {
    m_LetterRow.resize(kLetterTrigrams);
    for (int i = 0; i < kLetterTrigrams; ++i) {
        auto c1 = static_cast<unsigned char>('A' + i / 676);
        auto c2 = static_cast<unsigned char>('A' + i / 26 % 26);
        auto c3 = static_cast<unsigned char>('A' + i % 26);
        m_LetterRow[static_cast<size_t>(i)] = static_cast<int16_t>(PatternRow(m_Frequent, c1, c2, c3));
    }
}

void CLibraryIndexer::DeleteIndex() {
    // An absent set is sound: the marker goes with the files.
    DeleteIndexFiles(m_ControlFile, m_strIndexFolder);
    m_Marker.Finish();
}

int CLibraryIndexer::BeginRun(RunKind kind) {
    switch (m_Marker.Begin(m_strIndexFolder, kind)) {
    case CRunMarker::kBegun:
        m_WrittenBlocks.clear();
        m_bWriteFailed = false;
        RemoveAsideFiles(m_strIndexFolder);
        return 0;
    case CRunMarker::kRunInProgress: m_App.Prompt().Show(IndexMessageText(604)); return -1;
    default:
        m_App.Prompt().Show(Format("Cannot write in the Tallowfin Index folder for the Library\n%s\n",
                                   m_strIndexFolder.c_str()) +
                            "Fix the problem and retry.\n" + WriteFailureCause(errno));
        return -1;
    }
}

// To be called only when the set is whole, unchanged or gone. Without the marker, CheckIndexRun no
// longer holds back a search of the set.
void CLibraryIndexer::EndRun() { m_Marker.Finish(); }

void CLibraryIndexer::AbandonRun() {
    CloseIndexSet();
    if (!m_Marker.Held() || m_Marker.Publishing()) return;  // a set half published keeps its marker
    RemoveAsideFiles(m_strIndexFolder);
    EndRun();
}

// Gives up whatever WriteControlFile has not committed to the text cache and the postings, and
// removes the work file. It may run more than once: failing paths call it and the destructor calls
// it again. The run marker is not touched here, so closing a set does not declare it sound.
void CLibraryIndexer::CloseIndexSet() {
    m_pAhead.reset();
    FreeDocument();
    m_TextCache.Abandon();
    m_Postings.Abandon();
    m_ControlFile.Close();
    if (!m_strIndexFolder.empty()) {
        std::string work = WorkFilePath(m_strIndexFolder);
        if (PathExists(work)) RemoveFile(work);
    }
}

int CLibraryIndexer::OpenControl() {
    if (m_ControlFile.IsOpen()) return 0;
    // Only read: the run writes its control file aside.
    int id = OpenControlFile(m_ControlFile, ControlFilePath(m_strIndexFolder), m_Counters, OpenMode::Read);
    if (id != 0) {
        m_App.Prompt().Show(IndexMessageText(id));
        return -1;
    }
    return 0;
}

// ---- folders and documents -------------------------------------------------------------

void CLibraryIndexer::BuildFolderEntries() {
    // m_Folders and m_EntryLibFolder run in parallel: entry i of the second is the Library folder
    // whose extensions apply to folder i. A Library folder A that holds x and y, with z inside x,
    // gives A, A/x, A/x/z, A/y if x is listed before y.
    m_Folders.clear();
    m_EntryLibFolder.clear();
    // Sub-folders depth-first in directory order. Links to folders are not followed, so
    // a link back up the tree cannot make the list endless.
    struct Walker {
        CLibraryIndexer& ix;
        // path by value: the list it came from grows while its sub-folders are added.
        void Add(const std::string path, int libFolder) {
            std::vector<std::string> names;
            // A folder whose sub-folders cannot be listed adds none and does not end the walk.
            // ScanFolder still has to list its documents later, and a failure there does end the
            // run.
            if (!ListSubfolders(path, names)) return;
            for (const std::string& name : names) {
                if (name.empty() || name[0] == '.') continue;
                CFolderEntry entry;
                entry.m_strPath = JoinPath(path, name);
                entry.m_nLibraryFolder = libFolder;
                ix.m_Folders.push_back(entry);
                ix.m_EntryLibFolder.push_back(libFolder);
                Add(ix.m_Folders.back().m_strPath, libFolder);
            }
        }
    } walker{*this};
    for (size_t li = 0; li < m_Library.m_Folders.size(); ++li) {
        const CLibraryFolder& folder = m_Library.m_Folders[li];
        CFolderEntry entry;
        entry.m_strPath = folder.m_strPath;
        entry.m_nLibraryFolder = -1;
        m_Folders.push_back(entry);
        m_EntryLibFolder.push_back(static_cast<int>(li));
        if (folder.m_bSubDirs) walker.Add(folder.m_strPath, static_cast<int>(li));
    }
}

int CLibraryIndexer::BuildFolderList(int mode) {
    if (mode == INCRINDEX) {
        if (OpenControl() < 0) return -1;
        // A control file that does not read back is replaced by a full index, never
        // deleted to report it.
        if (!ControlHeaderInRange(m_Counters)) {
            Log("\nThe control file does not read back: a full index is needed.");
            return kNeedsFullIndex;
        }
    }
    BuildFolderEntries();
    return 0;
}

int CLibraryIndexer::EnumerateFiles(int mode) {
    if (mode != PREPROCESS) m_nRunMode = mode;
    m_nTotalSize = 0;
    m_nFilesFound = 0;
    m_nSelected = 0;
    m_Items.clear();
    m_StoredLookup.clear();
    if (mode == FULLINDEX) {
        // The control file in place only suggests how many items to expect: the full
        // index writes a new one, so one that is missing or damaged is no obstacle.
        CFile stored;
        CControlCounters counters;
        const bool read = OpenControlFile(stored, ControlFilePath(m_strIndexFolder), counters, OpenMode::Read) == 0;
        BuildFolderEntries();
        if (read && ControlHeaderInRange(counters)) m_Items.reserve(static_cast<size_t>(counters.m_nCtlCount));
        m_Counters.m_nCtlCount = 0;
        m_nRunStart = 0;
    } else if (mode == INCRINDEX) {
        if (OpenControl() < 0) return -1;
        BuildFolderEntries();
        m_pStored = std::make_unique<CControlFileData>();
        if (ReadControlFile(m_ControlFile, *m_pStored, true) < 0) {
            Log("\nThe control file does not read back: a full index is needed.");
            return kNeedsFullIndex;
        }
        m_Counters = m_pStored->m_Counters;
        // Continue the last block after lastrec.
        CBlockContinuation next = ContinueAfter(m_Counters.m_nLastRec);
        m_nReccnt = next.m_nNextRecord;
        m_nBytesOnDisk = next.m_nBytesOnDisk;
        m_nRecPos = next.m_nRecordPosition;
        m_Counters.m_nBlkCount = static_cast<int32_t>(m_nReccnt / kRecordsPerBlock);
        m_Items = m_pStored->m_Items;
        for (size_t i = 0; i < m_Items.size(); ++i) {
            CFileItem& item = m_Items[i];
            if (item.m_cStatus != kStatusVoided) {
                item.m_cStatus = kStatusRemembered;
                // The first live item of a name in a folder is the one FindFileItem gives.
                m_StoredLookup.emplace(std::to_string(item.m_nFolder) + '/' + item.m_strName, static_cast<int>(i));
            }
        }
        // The stored folder records keep their numbers; new folders follow them.
        std::unordered_map<std::string, int> libOf;
        for (size_t i = 0; i < m_Folders.size(); ++i) libOf.emplace(m_Folders[i].m_strPath, m_EntryLibFolder[i]);
        MergeFolderRecords(m_pStored->m_Folders, m_Folders);
        m_EntryLibFolder.assign(m_Folders.size(), -1);
        for (size_t i = 0; i < m_Folders.size(); ++i) {
            auto it = libOf.find(m_Folders[i].m_strPath);
            if (m_Folders[i].m_bFound && it != libOf.end()) m_EntryLibFolder[i] = it->second;
        }
        m_nRunStart = static_cast<int>(m_Items.size());
    } else {
        m_Items.reserve(100);
        m_nRunStart = 0;
    }

    m_SkippedFolders.clear();
    for (size_t i = 0; i < m_Folders.size(); ++i) {
        if (m_EntryLibFolder[i] < 0) continue;  // a stored folder no longer in the Library
        int first = static_cast<int>(m_Items.size());
        int taken = ScanFolder(static_cast<int>(i), mode);
        if (taken < 0 && IsLibraryFolder(static_cast<int>(i))) {
            // One of the Library's own folders: the run stops before it changes anything.
            m_App.Prompt().Show(Format("Access to the Library document folder:\n      \"%s\"\n", m_Folders[i].m_strPath.c_str()) +
                                "was denied or the document folder was not found." + "Correct the problem and retry.");
            return -1;
        }
        if (taken < 0) {
            // A sub-folder that cannot be read (no access, gone since it was listed, a
            // path too long to open) is skipped and named in the run's closing note. Its
            // documents keep their items while the folder is still there, so an access
            // problem never costs the index; a folder that is gone loses them.
            m_SkippedFolders.push_back(m_Folders[i].m_strPath);
            if (mode == INCRINDEX && PathExists(m_Folders[i].m_strPath))
                for (size_t k = 0; k < static_cast<size_t>(m_nRunStart); ++k)
                    if (m_Items[k].m_nFolder == static_cast<int32_t>(i) && m_Items[k].m_cStatus == kStatusRemembered)
                        m_Items[k].m_cStatus = kStatusIndexed;
            taken = 0;
        }
        CFolderEntry& entry = m_Folders[i];
        entry.m_nFileCount = taken;
        entry.m_nFirstFile = first;
        entry.m_nEndFile = static_cast<int>(m_Items.size());
    }
    if (mode != INCRINDEX) m_nFilesFound = static_cast<int>(m_Items.size());
    return 0;
}

int CLibraryIndexer::ScanFolder(int folder, int mode) {
    const CFolderEntry& entry = m_Folders[static_cast<size_t>(folder)];
    int lib = m_EntryLibFolder[static_cast<size_t>(folder)];
    if (lib < 0 || static_cast<size_t>(lib) >= m_Library.m_Folders.size()) return 0;
    const std::vector<CLibraryExtension>& extensions = m_Library.m_Folders[static_cast<size_t>(lib)].m_Extensions;

    std::vector<DirEntry> entries;
    if (!ListDirectory(entry.m_strPath, entries)) return -1;
    int taken = 0;
    for (const DirEntry& e : entries) {
        // Empty files are taken too: they are indexed by name.
        if (e.isDir || e.name.empty() || e.name[0] == '.') continue;
        std::string ext = ExtensionOf(e.name);
        std::string pattern = "*" + UpperAscii(ext.empty() ? std::string(".") : ext);
        bool wanted = false;
        for (const CLibraryExtension& x : extensions) {
            if (x.m_strPattern == pattern) {
                wanted = true;
                break;
            }
        }
        if (!wanted) continue;
        ++taken;
        auto size32 = static_cast<uint32_t>(e.size);
        // A document to be indexed in this run: selected, not yet typed.
        auto addSelected = [&](int32_t itemFolder) {
            CFileItem item;
            item.m_strName = e.name;
            item.m_nFolder = itemFolder;
            item.m_nSize = size32;
            item.m_ftModified = e.modified;
            item.m_cStatus = kStatusSelected;
            item.m_cType = kTypeDropped;
            m_Items.push_back(std::move(item));
        };
        if (mode != INCRINDEX) {
            addSelected(folder);
            m_nTotalSize += e.size;
            continue;
        }
        // Incremental: unchanged documents keep their items; changed and new ones get
        // new items after the stored ones.
        auto it = m_StoredLookup.find(std::to_string(folder) + '/' + e.name);
        int old = it == m_StoredLookup.end() ? -1 : it->second;
        int32_t itemFolder = folder;
        if (old >= 0) {
            CFileItem& item = m_Items[static_cast<size_t>(old)];
            if (item.m_nFolder == folder && item.m_nSize == size32 && item.m_ftModified == e.modified) {
                item.m_cStatus = kStatusIndexed;
                continue;
            }
            item.m_cStatus = kStatusSelected;
            itemFolder = item.m_nFolder;
        }
        addSelected(itemFolder);
        ++m_nSelected;
    }
    return taken;
}

// ---- preprocessing ------------------------------------------------------------------------

int CLibraryIndexer::PreprocessLibrary() {
    Log("\n\nPreprocessing Index");
    if (OpenLibrary() < 0) return -1;
    IPrompt& prompt = m_App.Prompt();
    if (CreateIndexFolder(prompt, m_strIndexFolder) < 0) return -1;
    // The documents are listed before the set is touched: a Library whose folders hold
    // no files today (an unmounted disk) keeps the index it has.
    m_Folders.clear();
    m_Items.clear();
    BuildFolderList(PREPROCESS);
    if (EnumerateFiles(PREPROCESS) < 0) return -1;
    if (m_Items.empty()) {
        prompt.Show(Format("There are no files in the Library\n%s\n", m_strIndexFolder.c_str()) + "Redo the Library and retry.");
        m_Block.Free();
        return -1;
    }
    if (BeginRun(RunKind::Preprocess) < 0) return -1;
    // Every failure from here deletes the set (and the marker with it): a preprocessing
    // that does not finish leaves no index, as one that never started.
    DeleteIndexSetFiles(m_ControlFile, m_strIndexFolder);

    m_pCounts = std::make_unique<CTrigramCounts>();
    m_Progress.SetRange(0, 100);
    m_Progress.SetPos(0);
    m_bPreprocessing = true;
    m_Block.Clear();
    ClearCounters();
    int result = IndexFiles(FULLINDEX);
    m_bPreprocessing = false;
    if (m_Progress.Exists()) m_Progress.Destroy();
    if (result < 0 || result == 1) {
        DeleteIndex();
        CloseIndexSet();
        m_Block.Free();
        return -1;
    }

    if (BuildTableFile(prompt, m_strIndexFolder, *m_pCounts) < 0) {
        DeleteIndex();
        CloseIndexSet();
        m_Block.Free();
        return -1;
    }
    if (!m_ControlFile.Open(ControlFilePath(m_strIndexFolder), OpenMode::Create, Share::Exclusive)) {
        prompt.Show(Format("Cannot create the Tallowfin Control file for the Library\n%s\n", m_strIndexFolder.c_str()) +
                    "Fix the problem and retry.");
        DeleteIndex();
        CloseIndexSet();
        m_Block.Free();
        return -1;
    }
    if (!WritePreprocessedControlFile(m_ControlFile, m_nFilesFound, static_cast<int32_t>(m_Folders.size()))) {
        prompt.Show("Error writing to the Library Control file.");
        DeleteIndex();
        CloseIndexSet();
        m_Block.Free();
        return -1;
    }
    CloseIndexSet();
    m_Block.Free();
    EndRun();
    return 0;
}

// ---- the index routine ------------------------------------------------------------------

int CLibraryIndexer::IndexLibrary(int mode) {
    m_nRunMode = mode;
    Log(mode == FULLINDEX ? "\nIndex routine mode=FULLINDEX" : "\nIndex routine mode=INCRINDEX");
    auto started = std::chrono::steady_clock::now();
    IPrompt& prompt = m_App.Prompt();

    OpenCause cause = OpenCause::None;
    int loaded = LoadTableFile(TableFilePath(m_strIndexFolder), m_Frequent, &cause);
    if (loaded != kTableLoaded) {
        int id = loaded == kTableCannotOpen ? OpenFailureMessage(IndexFile::Table, cause) : 613;
        prompt.Show(IndexMessageText(id));
        CloseIndexSet();
        m_Block.Free();
        return -1;
    }
    BuildRowTable();
    if (!m_Block.IsAllocated() && !m_Block.Allocate()) {  // freed by an earlier run of this indexer
        prompt.Show("Not enough memory to operate the program.");
        CloseIndexSet();
        return -1;
    }

    if (mode == FULLINDEX) {
        m_Progress.SetRange(0, 100);
        m_Progress.SetPos(0);
        m_bPreprocessing = false;
        ClearCounters();
        m_Counters.m_nDelCount = 0;
    }

    m_bSomethingIndexed = false;
    m_nRunStartRecord = m_nReccnt;
    // Without a cache the run goes on: the search then runs the filters.
    m_TextCache.Begin(m_strIndexFolder, mode == FULLINDEX, m_nRunStart);
    m_Postings.Begin(m_strIndexFolder, mode == FULLINDEX, m_nRunStartRecord,
                     mode == FULLINDEX || !m_pStored ? 0 : TrigramItemsStamp(m_pStored->m_Items));
    m_App.LogFormat("\nCall IndexFiles lastrec=%d", m_Counters.m_nLastRec);

    int result = IndexFiles(mode);
    if (result < 0 || result == 1) {
        CloseIndexSet();
        m_Block.Free();
        return result;
    }
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    m_App.LogFormat("\nBack from IndexFiles elapsed_time=%f", elapsed);
    if (mode == FULLINDEX && m_Progress.Exists()) m_Progress.Destroy();

    // The last block is written whenever the run used records, also when the document
    // that used them was dropped afterwards: lastrec then covers every record whose bits
    // are on disk, so the rows' length and lastrec always agree for the next run and the
    // search.
    if (m_bSomethingIndexed || m_nReccnt != m_nRunStartRecord) {
        m_Counters.m_nLastRec = static_cast<int32_t>(m_nReccnt - 1);
        Log("\nWrite last block of index.");
        m_App.LogFormat("\nlastrec=%d reccnt=%d\n", m_Counters.m_nLastRec, static_cast<int>(m_nReccnt));
        if (WriteBlock(m_nRecPos) != 0) {
            CloseIndexSet();
            m_Block.Free();
            return -1;
        }
    }
    return 0;
}

int CLibraryIndexer::WriteBlock(int64_t bitEnd) {
    if (m_bPreprocessing) return 0;
    Log("\nOutdex");
    if (m_bWriteFailed) return -1;
    if (Outdex(m_App.Prompt(), m_strIndexFolder, m_Counters.m_nBlkCount, m_Block, m_nBytesOnDisk, bitEnd) != 0) {
        // Outdex said why; the run ends without another word.
        m_bWriteFailed = true;
        return -1;
    }
    m_bBlocksWritten = true;
    m_WrittenBlocks.push_back(m_Counters.m_nBlkCount);
    return 0;
}

void CLibraryIndexer::AssignTypes(int start, int end) {
    for (int i = start; i < end; ++i) {
        CFileItem& item = m_Items[static_cast<size_t>(i)];
        // An office document's name only suggests its type; its content decides, and a
        // file that is none is typed by its extension as any other.
        char type = OfficeTypeOfName(item.m_strName);
        if (type) {
            const std::string& folder = m_Folders[static_cast<size_t>(item.m_nFolder)].m_strPath;
            type = OfficeTypeOfFile(JoinPath(folder, item.m_strName), type);
        }
        // So does a Word, Excel or PowerPoint 97-2003 name: a compound file is read by
        // the legacy filter, anything else (rich text or text saved as .doc) as before.
        if (!type && LegacyOfficeTypeOfName(item.m_strName)) {
            const std::string& folder = m_Folders[static_cast<size_t>(item.m_nFolder)].m_strPath;
            type = LegacyOfficeTypeOfFile(JoinPath(folder, item.m_strName));
        }
        if (!type) {
            const std::string& folder = m_Folders[static_cast<size_t>(item.m_nFolder)].m_strPath;
            type = TextFilterTypeOfFile(item.m_strName, JoinPath(folder, item.m_strName));
        }
        if (!type) {
            std::string ext = ExtensionOf(item.m_strName);
            type = kTypeText;
            if (SameExtension(ext, ".pdf")) type = kTypePdf;
            else if (SameExtension(ext, ".wpd")) type = kTypeWordPerfect;
            else if (m_App.m_bWordAvailable) {
                if (SameExtension(ext, ".xls")) type = kTypeExcel;
                else if (SameExtension(ext, ".ppt")) type = kTypePowerPoint;
                else
                    for (const char* w : kWordExtensions)
                        if (SameExtension(ext, w)) type = kTypeWord;
            }
        }
        item.m_cType = type;
    }
}

// Items before start keep their places, because an item's position is its file number in the
// stored index. For the same reason the sort has to be over before the text cache or the
// read-ahead uses a file number.
void CLibraryIndexer::SortByType(int start, int end) {
    // Stable: items of one type keep their enumeration order.
    std::stable_sort(m_Items.begin() + start, m_Items.begin() + end,
                     [](const CFileItem& a, const CFileItem& b) { return a.m_cType < b.m_cType; });
}

int CLibraryIndexer::IndexFiles(int mode) {
    int start = m_nRunStart;
    int end = static_cast<int>(m_Items.size());
    m_App.LogFormat("\nIndexFiles routine start=%d end=%d", start, end);
    Log("\nFunct  fileitem fileitem                    fileitem         num");
    Log("\n          Start      End                    pFileString     recs");
    AssignTypes(start, end);
    SortByType(start, end);
    IPrompt& prompt = m_App.Prompt();
    m_pAhead.reset();
    if (!m_bPreprocessing && !m_App.LogIsOpen() && m_nFilterWorkers > 0) {
        // PDFs' and HTML pages' texts are extracted and plain text documents tokenised
        // ahead, in file order.
        std::vector<std::pair<int, std::string>> ahead;
        std::vector<char> types(static_cast<size_t>(end - start), 0);
        bool pdfs = false;
        for (int fn = start; fn < end; ++fn) {
            const CFileItem& item = m_Items[static_cast<size_t>(fn)];
            if (item.m_cType != kTypePdf && item.m_cType != kTypeText && item.m_cType != kTypeHtml) continue;
            types[static_cast<size_t>(fn - start)] = item.m_cType;
            pdfs = pdfs || item.m_cType == kTypePdf;
            ahead.emplace_back(fn, JoinPath(m_Folders[static_cast<size_t>(item.m_nFolder)].m_strPath, item.m_strName));
        }
        if (!ahead.empty()) {
            if (pdfs) PreparePdfFilter();
            const int16_t* letterRows = m_LetterRow.data();
            m_pAhead = std::make_unique<CFilterAhead>(
                m_nFilterWorkers, CFilterAhead::kDefaultBudget,
                [types = std::move(types), start, letterRows](int fn, const std::string& path, std::string& result) {
                    switch (types[static_cast<size_t>(fn - start)]) {
                    case kTypePdf: return ExtractPdfTextQuietly(path, result) == 1;
                    case kTypeHtml: {
                        // Only a page that gives its text: any other is read again with its log line.
                        const CTextFilter* filter = TextFilterOfType(kTypeHtml);
                        std::string bytes, reason;
                        return filter && ReadDocumentBytes(path, filter->m_nMaxFileBytes, bytes).empty() &&
                               filter->m_pfnExtract(bytes, result, reason) > 0;
                    }
                    default: return TokeniseTextFile(path, letterRows, result);
                    }
                });
            m_pAhead->Start(std::move(ahead));
        }
    }

    int documentsDone = 0;
    int64_t bytesDone = 0;
    for (int fn = start; fn < end; ++fn) {
        CFileItem& item = m_Items[static_cast<size_t>(fn)];
        std::string fullPath = JoinPath(m_Folders[static_cast<size_t>(item.m_nFolder)].m_strPath, item.m_strName);
        m_App.LogFormat("\n\nNext: %s", fullPath.c_str());
        if (item.m_cType == kTypeWordPerfect && !IsWordPerfectFile(fullPath)) item.m_cType = kTypeText;

        m_nDocBytesBase = m_nBytesDone;
        int added = AddOne(fn, item.m_cType, fullPath);
        if (m_bWriteFailed) {
            // The index cannot be written: no later document could be either.
            if (m_Progress.Exists()) m_Progress.Destroy();
            return -1;
        }
        if (added == kAddOneCancelled) {
            if (m_Progress.Exists()) m_Progress.Destroy();
            return 1;
        }
        if (added < 0) {
            std::string text = Format("Cannot index the document file\n\n      %s\n", fullPath.c_str());
            if (item.m_cType == kTypeWordPerfect)
                text += std::string("\nTallowfin thinks this is a WordPerfect file because\n") +
                        "of its WPD extension. It's not! Is it a WordPad file?\n";
            text += std::string("\nSelect OK to delete the file from the Library index.\n") +
                    "Select Cancel to cancel indexing for the Library.\n\n" +
                    "Note: If the extension of the file is of a type that\n" +
                    "should always be excluded, cancel indexing and return\n" +
                    "to Library Setup and exclude the extension from the\n" + "offending folder.";
            if (prompt.Ask(text, Buttons::OkCancel, Icon::Warning) == IDOK) {
                item.m_cStatus = kStatusVoided;
                continue;
            }
            if (m_Progress.Exists()) m_Progress.Destroy();
            return 1;
        }
        if (!m_bPreprocessing && item.m_cStatus != kStatusVoided)
            m_Progress.SetDone(++documentsDone, bytesDone += item.m_nSize);
        if (mode != FULLINDEX) {
            // The incremental run cannot stop half way, but its dialog still repaints.
            m_Progress.PumpMessages();
            continue;
        }
        m_Progress.PumpMessages();
        if (!m_Progress.Exists() || m_Progress.Cancelled()) {
            if (m_Progress.Exists()) m_Progress.Destroy();
            return 1;
        }
        if (m_bPreprocessing) {
            m_nBytesDone += item.m_nSize;
            if (m_nBytesDone >= kSampleBytes) return 2;
            ShowProgress(kSampleBytes);
        } else {
            // The records of the document counted towards the bar while it was read;
            // its size replaces them now, so the bar ends at 100.
            m_nBytesDone = m_nDocBytesBase + item.m_nSize;
            ShowProgress(static_cast<int64_t>(m_nTotalSize));
        }
    }
    return 0;
}

// Moves the bar only when the whole percentage changes: 250,000 of 1,000,000 bytes shows 25, and
// nothing happens again until 26. A base of 0 would divide by zero and returns at once.
void CLibraryIndexer::ShowProgress(int64_t base) {
    if (base <= 0) return;
    int pos = static_cast<int>(std::clamp<int64_t>(m_nBytesDone * 100 / base, 0, 100));
    if (pos != m_nLastPos) {
        m_nLastPos = pos;
        m_Progress.SetPos(pos);
    }
}

// Called for each record, so it moves the bar only when a new tenth is reached: 23 and 27 percent
// are both tenth 2. It also sets m_nLastPos, which keeps ShowProgress from showing the same
// position again. The incremental run has no bar.
void CLibraryIndexer::ShowRecordProgress() {
    int64_t base = m_bPreprocessing ? kSampleBytes : static_cast<int64_t>(m_nTotalSize);
    if (base <= 0 || m_nRunMode == INCRINDEX) return;
    int64_t percent = m_nBytesDone * 100 / base;
    int tens = static_cast<int>(percent / 10);
    if (tens != m_nLastTens) {
        m_nLastTens = tens;
        m_nLastPos = static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
        m_Progress.SetPos(m_nLastPos);
    }
}

// ---- one document ---------------------------------------------------------------------------

void CLibraryIndexer::FreeDocument() {
    m_Document.Close();
    // Swapping with an empty string gives the memory back; clear() could keep the capacity of a
    // large document for the rest of the run.
    std::string().swap(m_strText);
    m_Loader = Loader::None;
}

int CLibraryIndexer::AddOne(int fileNumber, int type, const std::string& fullPath) {
    m_App.LogFormat("\nAddOne routine workptr=%d dosname=%s", fileNumber, fullPath.c_str());
    FreeDocument();
    CFileItem& item = m_Items[static_cast<size_t>(fileNumber)];
    // An empty file has no text to filter, whatever its name says.
    if (type != kTypeText && item.m_nSize == 0 && StatPath(fullPath).size == 0) type = kTypeNameOnly;

    switch (type) {
    case kTypeText: {
        if (!m_Document.Open(fullPath, OpenMode::Read, Share::Shared)) {
            std::string text = Format("Some kind of problem accessing the document file\n      %s\n", fullPath.c_str()) +
                               "has occured.\n\n" + "Select OK to delete the file from the Library index.\n" +
                               "Select Cancel to cancel indexing for the Library.\n\n" +
                               "Note: If the extension of the file is of a type that\n" +
                               "should always be excluded, cancel indexing and return\n" +
                               "to Library Setup and exclude the extension from the\n" + "offending folder.";
            if (m_App.Prompt().Ask(text, Buttons::OkCancel, Icon::Warning) == IDOK) {
                item.m_cStatus = kStatusVoided;
                item.m_cType = kTypeDropped;
                return 0;
            }
            return kAddOneCancelled;
        }
        // A file of no known format is read as text unless it is empty or binary.
        char head[kBinaryProbeBytes];
        const int64_t n = m_Document.ReadAt(0, head, sizeof head);
        // UTF-16 (whose ASCII letters come with NUL bytes) is converted, never binary.
        if (n > 0 && EncodingOfHead(std::string_view(head, static_cast<size_t>(n))) != TextEncoding::Utf8) {
            type = LoadConverted(fileNumber, fullPath);
            if (type < 0) return -1;
            break;
        }
        // (A file that held bytes when the run found it and reads none now is one the
        // scanner cannot read.)
        const bool empty = n == 0 && item.m_nSize == 0;
        if (empty || (n > 0 && LooksBinary(std::string_view(head, static_cast<size_t>(n))))) {
            m_Document.Close();
            type = IndexByNameOnly(fileNumber, empty ? std::string() : std::string(kBinaryFileReason));
            break;
        }
        m_Loader = Loader::Stream;
        break;
    }
    case kTypeNameOnly:
        type = IndexByNameOnly(fileNumber, std::string());
        break;
    case kTypeConvertedText:
        type = LoadConverted(fileNumber, fullPath);
        if (type < 0) return -1;
        break;
    case kTypeWord:
    case kTypeExcel:
    case kTypePowerPoint: {
        CFile file;
        OpenCause cause = OpenCause::None;
        if (!file.Open(fullPath, OpenMode::Read, Share::Shared, &cause)) {
            switch (cause) {
            case OpenCause::NotFound: m_App.LogFormat("\nFile not found:\n\t%s", fullPath.c_str()); break;
            case OpenCause::TooManyOpenFiles: Log("\nToo many open files."); break;
            case OpenCause::AccessDenied: m_App.LogFormat("\nAccess denied to file:\n\t%s", fullPath.c_str()); break;
            case OpenCause::SharingViolation: m_App.LogFormat("\nSharing violation on file:\n\t%s", fullPath.c_str()); break;
            default: m_App.LogFormat("\nUnspecified error opening file:\n\t%s", fullPath.c_str()); break;
            }
            return -1;
        }
        std::string text;
        char buf[64 * 1024];
        for (;;) {
            int64_t n = file.Read(buf, sizeof buf);
            if (n < 0) {
                m_App.LogFormat("\nUnspecified error opening file:\n\t%s", fullPath.c_str());
                return -1;
            }
            if (n == 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        m_strText = std::move(text);
        m_Loader = Loader::File;
        break;
    }
    case kTypePdf: {
        // A text extracted ahead is the one the filter gives; anything else is read
        // here, with its messages.
        // A refused PDF, and one whose pages give no text, is indexed by its name and
        // listed with the refused documents instead of asking about each.
        std::string reason;
        int r = m_pAhead && m_pAhead->Take(fileNumber, m_strText) ? 1
                                                                   : LoadPdfText(m_App, fullPath, m_strText, false, &reason);
        if (r > 0 && m_strText.find_first_not_of(" \t\r\n\f") == std::string::npos) {
            r = -1;
            reason = kPdfNoTextReason;
        }
        if (r <= 0) {
            type = IndexByNameOnly(fileNumber, reason);
            break;
        }
        m_Loader = Loader::Pdf;
        break;
    }
    case kTypeWordPerfect: {
        std::string reason;
        int r = InitializeWPDDocument(m_App, fullPath, m_strText, &reason);
        if (r < 0 && reason.empty()) return r;  // the file could not be read
        if (r < 0) {
            type = IndexByNameOnly(fileNumber, reason);
            break;
        }
        m_Loader = Loader::WordPerfect;
        break;
    }
    case kTypeOpenDocument:
    case kTypeOfficeXml:
    case kTypeLegacyOffice:
    case kTypeHtml:
    case kTypeRtf:
    case kTypeEpub:
    case kTypeMail: {
        std::string reason;
        const CTextFilter* filter = TextFilterOfType(type);
        const int loaded = type == kTypeHtml && m_pAhead && m_pAhead->Take(fileNumber, m_strText) ? 1
                           : filter ? LoadFilteredDocument(m_App, *filter, fullPath, m_strText, &reason)
                                    : LoadOfficeDocument(m_App, fullPath, m_strText, &reason);
        if (loaded < 0) {
            type = IndexByNameOnly(fileNumber, reason);
            break;
        }
        m_Loader = Loader::Office;
        break;
    }
    default: return -1;
    }

    m_nDocFirstRecord = m_nReccnt;
    int r = IndexDoc(type, fileNumber);
    if (r >= 0 && type == kTypeText && m_bDocInvalidUtf8 && RewindDocument()) {
        // Not UTF-8: the file is read again as Windows-1252.
        m_Postings.DropDocument();
        type = LoadConverted(fileNumber, fullPath);
        r = type < 0 ? -1 : IndexDoc(type, fileNumber);
    }
    const bool filtered = m_Loader == Loader::Pdf || m_Loader == Loader::WordPerfect || m_Loader == Loader::Office ||
                          m_Loader == Loader::Converted;
    if (r >= 0 && !m_bPreprocessing && filtered)
        m_TextCache.Add({fileNumber, item.m_nSize, item.m_ftModified, TextCachePathHash(fullPath)}, m_strText);
    // Without postings the run goes on: the search then takes the rows alone.
    if (r >= 0 && !m_bPreprocessing) m_Postings.EndDocument(m_nDocFirstRecord);
    else m_Postings.DropDocument();
    FreeDocument();
    if (r < 0) return r;
    if (m_bPreprocessing) return 0;

    m_bSomethingIndexed = true;
    item.m_nFirstRecord = static_cast<int32_t>(m_nDocFirstRecord);
    item.m_nLastRecord = static_cast<int32_t>(m_nDocLastRecord);
    item.m_cStatus = kStatusIndexed;
    m_App.LogFormat("\nAddOne %8d %8d %30s %8d", item.m_nFirstRecord, item.m_nLastRecord, item.m_strName.c_str(),
                    item.m_nLastRecord - item.m_nFirstRecord + 1);
    return 0;
}

int CLibraryIndexer::LoadConverted(int fileNumber, const std::string& fullPath) {
    m_Document.Close();
    if (LoadConvertedText(fullPath, m_strText) < 0) {
        m_App.Prompt().Show(Format("Cannot read the document file:\n      \"%s\"\n",
                                   m_Items[static_cast<size_t>(fileNumber)].m_strName.c_str()) +
                            "File is possibly in use by another program.\n" + "Exit the program and resolve any file\n" +
                            "problem(s) that may exist.");
        return -1;
    }
    m_Loader = Loader::Converted;
    m_Items[static_cast<size_t>(fileNumber)].m_cType = kTypeConvertedText;
    return kTypeConvertedText;
}

bool CLibraryIndexer::RewindDocument() {
    if (m_Counters.m_nBlkCount != m_nDocBlock || m_nRecPos < m_nDocFirstPos) return false;
    for (int row = 0; row < kBlockRows; ++row) {
        uint8_t* bits = m_Block.Row(row);
        for (int pos = m_nDocFirstPos; pos < m_nRecPos && pos < kRecordsPerBlock; ++pos)
            bits[pos >> 3] = static_cast<uint8_t>(bits[pos >> 3] & ~(0x80 >> (pos & 7)));
    }
    m_nReccnt = m_nDocFirstRecord;
    m_nRecPos = m_nDocFirstPos;
    return true;
}

int CLibraryIndexer::IndexByNameOnly(int fileNumber, const std::string& reason) {
    std::string().swap(m_strText);
    m_Loader = Loader::File;
    m_Items[static_cast<size_t>(fileNumber)].m_cType = kTypeNameOnly;
    if (!reason.empty() && !m_bPreprocessing) m_Refused.emplace_back(fileNumber, reason);
    return kTypeNameOnly;
}

int CLibraryIndexer::ProcessingError() {
    if (!m_bWriteFailed) m_App.Prompt().Show("Some kind of processing error occurred during indexing.");
    return -1;
}

// Closes the current block in one of two situations. With overflow the call comes between
// documents, and the rest of the block stays unused. Without it, ChkArray calls while m_nRecPos
// still names the block's last record, and the caller then moves both counters on by one.
int CLibraryIndexer::StartNewBlock(bool overflow) {
    if (!m_bPreprocessing) {
        // A block that overflows is written at its full row length: 8,192 bytes on disk
        // in all, the E - 1 bytes kept from a continued block file included.
        int keep = m_nBytesOnDisk > 0 ? m_nBytesOnDisk - 1 : 0;
        // If the block file already has 8 bytes per row, 7 of them are kept, and (8,192 - 7) x 8 =
        // 65,480 bits remain to be written. Without overflow the bits in use end just after the
        // current position.
        int64_t bitEnd = overflow ? int64_t{kRowBytes - keep} * 8 : m_nRecPos + 1;
        if (WriteBlock(bitEnd) != 0) return -1;
    } else {
        m_Block.Clear();
    }
    // The next block has nothing on disk yet, so none of its bytes are kept when it is written.
    m_nBytesOnDisk = 0;
    ++m_Counters.m_nBlkCount;
    if (overflow) {
        m_nRecPos = 0;
        // The record number jumps to the start of the next block to stay in step with its
        // position: from 65,500 it goes to 65,536, and 65,500 to 65,535 belong to no document.
        m_nReccnt = (m_nReccnt / kRecordsPerBlock + 1) * kRecordsPerBlock;
    } else {
        m_nRecPos = -1;  // the caller's increment gives 0
    }
    return 0;
}

// Asks whether the current record is the last of its block: for record 65,535 the sum is 65,536,
// the remainder is 0 and the block is written. Callers must increase m_nRecPos and m_nReccnt right
// afterwards, because the new block starts at position -1.
int CLibraryIndexer::ChkArray() {
    if ((m_nReccnt + 1) % kRecordsPerBlock == 0) {
        Log("\nChkArray index block full.");
        return StartNewBlock(false);
    }
    if (m_nRecPos + 1 >= kRecordsPerBlock) {
        // The in-memory rows end before the block does: the counters disagree.
        Log("\nChkArray bitarray full.");
        return -1;
    }
    return 0;
}

template <class Sink>
int CLibraryIndexer::Scan(Sink& sink, bool stream) {
    if (stream) {
        CFileStreamCodes codes(m_Document.Fd(), m_pReadBuffer.get());
        if (codes.Prime() <= 0) return 1;  // nothing could be read
        CTextScanner<Sink> scanner(codes, TextRule::Stream, -1, m_pCodeWindow.get());
        const int rc = scanner.Run(sink);
        m_bDocInvalidUtf8 = codes.SawInvalidUtf8();
        return rc;
    }
    CMemoryCodes codes(m_strText, TextRule::Memory);
    CTextScanner<Sink> scanner(codes, TextRule::Memory, static_cast<int64_t>(m_strText.size()), m_pCodeWindow.get());
    return scanner.Run(sink);
}

template <class Sink>
int CLibraryIndexer::Replay(Sink& sink, const CTokenisedText& doc) {
    if (doc.Records() == 0) return kScanReadError;
    for (size_t k = 0; k < doc.Records(); ++k) {
        if (k > 0) {
            if (sink.NewRecord() < 0) return kScanSinkError;
            if (doc.Started(k)) sink.RecordStarted(0, 0, 0);
        }
        for (size_t w = 0; w < CTokenisedText::kRowWords; ++w)
            for (uint64_t bits = doc.RowWord(k, w); bits != 0; bits &= bits - 1)
                sink.Row(static_cast<int>(w * 64) + __builtin_ctzll(bits));
    }
    if (m_Postings.Active())
        for (size_t k = 0; k < doc.Trigrams(); ++k) {
            const uint32_t code = doc.Trigram(k);
            m_Postings.Add(static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code));
        }
    m_bDocInvalidUtf8 = doc.SawInvalidUtf8();
    return sink.End(0, 0) < 0 ? kScanSinkError : kScanDone;
}

int CLibraryIndexer::IndexDoc(int type, int fileNumber) {
    Log("\nIndexDoc");
    const CFileItem& item = m_Items[static_cast<size_t>(fileNumber)];
    m_strDocName = item.m_strName;
    IPrompt& prompt = m_App.Prompt();

    // A document whose estimated records do not fit into the rest of a non-empty
    // block starts at record 0 of the next block.
    if (m_nRecPos != 0 && m_nReccnt % kRecordsPerBlock + item.m_nSize / kRecordSize + 1 > kRecordsPerBlock) {
        m_App.LogFormat("\n%s would overflow current block.", m_strDocName.c_str());
        if (StartNewBlock(true) < 0) return ProcessingError();
        m_App.LogFormat("\nreccnt=%d\n", static_cast<int>(m_nReccnt));
    }
    m_nDocFirstRecord = m_nReccnt;
    m_nDocFirstPos = m_nRecPos;
    m_nDocBlock = m_Counters.m_nBlkCount;
    m_bDocInvalidUtf8 = false;

    bool stream = type == kTypeText;
    if (!stream) m_App.LogFormat("\nWORDPOINT docSize=%d bp=%d", static_cast<int>(m_strText.size()), m_nRecPos);
    int rc;
    if (m_bPreprocessing) {
        CScanSink<true> sink(*this);
        rc = Scan(sink, stream);
    } else {
        CScanSink<false> sink(*this);
        std::string tokens;
        rc = stream && m_pAhead && m_pAhead->Take(fileNumber, tokens) ? Replay(sink, CTokenisedText(tokens))
                                                                      : Scan(sink, stream);
    }
    if (rc == 1) {
        prompt.Show(Format("Cannot read the document file:\n      \"%s\"\n", m_strDocName.c_str()) +
                    "File is possibly in use by another program.\n" + "Exit the program and resolve any file\n" +
                    "problem(s) that may exist.");
        return -1;
    }
    if (rc == kScanReadError) {
        prompt.Show(Format("Error reading the document file:\n      \"%s\"\n", m_strDocName.c_str()) +
                    "File may be corrupted.\n" + "Exit the program and resolve the file problem.\n");
        return -1;
    }
    if (rc != kScanDone) return -1;  // the sink showed its message
    m_App.LogFormat("\nEOF on %s", m_strDocName.c_str());
    return 0;
}

int CLibraryIndexer::WriteControlFile() {
    IPrompt& prompt = m_App.Prompt();
    const std::string control = ControlFilePath(m_strIndexFolder);
    const std::string aside = AsidePath(control);
    // The new control file is written aside: a full run from the new header, an
    // incremental one from the header in place (its folding mark and reserved bytes).
    CFile out;
    bool started = out.Open(aside, OpenMode::Create, Share::Shared);
    if (started && m_nRunMode == FULLINDEX) {
        started = WriteNewControlFile(out);
    } else if (started) {
        char header[kFirstFolderOffset] = {};
        const int64_t n = m_ControlFile.IsOpen() ? m_ControlFile.ReadAt(0, header, sizeof header) : -1;
        started = n >= kControlHeaderBytes && out.WriteAt(0, header, static_cast<size_t>(n));
    }
    if (!started) {
        const int err = errno;
        prompt.Show(Format("Cannot create the Tallowfin Control file for the Library\n%s\n", m_strIndexFolder.c_str()) +
                    "Fix the problem and retry.\n" + WriteFailureCause(err));
        return -1;
    }
    int result = tallowfin::WriteControlFile(prompt, out, m_strIndexFolder, m_Folders, m_Items, m_Counters,
                                             m_Library.m_strReorgPercent);
    out.Close();
    if (result < 0) return result;
    if (m_Counters.m_nCtlCount == 0) {
        // An empty Library: its index was deleted with the message that says so.
        RemoveFile(aside);
        return result;
    }
    if (m_Marker.Held() && !m_Marker.EnterPublishing()) {
        const int err = errno;
        prompt.Show("Error writing the index file.\n" + WriteFailureCause(err));
        return -1;
    }
    // The control file first: a search that opens the new one finds every block of it
    // in place, and one that holds the old one sees it replaced (RunMarker.h).
    bool ok = RenamePath(aside, control);
    for (int block : m_WrittenBlocks) {
        const std::string path = BlockFilePath(m_strIndexFolder, block);
        ok = ok && RenamePath(AsidePath(path), path);
    }
    if (ok && m_nRunMode == FULLINDEX) {
        // Block files of the old index past the new one's.
        for (int block = 0; block <= kMaxBlockNumber; ++block) {
            const std::string path = BlockFilePath(m_strIndexFolder, block);
            if (std::find(m_WrittenBlocks.begin(), m_WrittenBlocks.end(), block) == m_WrittenBlocks.end() &&
                PathExists(path))
                ok = RemoveFile(path) && ok;
        }
    }
    if (!ok) {
        const int err = errno;
        prompt.Show("Error writing the index file.\n" + WriteFailureCause(err));
        return -1;
    }
    if (m_TextCache.Active()) m_TextCache.Commit();
    {
        // The refusals of the documents this run kept as they were, then this run's.
        std::vector<CRefusal> refused;
        if (m_nRunStart > 0)
            for (CRefusal& r : ReadRefusedList(m_strIndexFolder))
                if (r.first < m_nRunStart) refused.push_back(std::move(r));
        refused.insert(refused.end(), m_Refused.begin(), m_Refused.end());
        WriteRefusedList(m_strIndexFolder, LiveRefusals(refused, m_Items));
    }
    m_Refused.clear();
    m_TextCache.Abandon();
    if (m_Postings.Active()) m_Postings.Commit(int64_t{m_Counters.m_nLastRec} + 1, TrigramItemsStamp(m_Items));
    m_Postings.Abandon();
    return result;
}

void CLibraryIndexer::ShowSkippedFolders() {
    if (m_SkippedFolders.empty()) return;
    const size_t n = m_SkippedFolders.size();
    std::string text = n == 1 ? std::string("1 folder of the Library could not be read and was skipped:\n")
                              : Format("%d folders of the Library could not be read and were skipped:\n",
                                       static_cast<int>(n));
    for (const std::string& path : m_SkippedFolders) text += Format("      \"%s\"\n", path.c_str());
    text += "Their documents are not in the index until they can be read.";
    m_App.Prompt().Show(text);
}

// Adding 0.5 before rounding pushes the figure up, so a small Library does not show as 0: 300,000
// bytes give 0.8 and the text "1 MBytes".
std::string CLibraryIndexer::FullSizeText(uint64_t total) {
    if (total == 0) return Format("%.0f Bytes", 0.0);
    return Format("%.0f MBytes", static_cast<double>(total) / 1000000.0 + 0.5);
}

// The same rounding up to one decimal: 1,230,000 bytes give 1.28 and the text "1.3 Mbytes".
std::string CLibraryIndexer::IncrementalSizeText(uint64_t total) {
    if (total == 0) return Format("%.0f bytes", 0.0);
    return Format("%.1f Mbytes", static_cast<double>(total) / 1000000.0 + 0.05);
}

// ---- the full index run -------------------------------------------------------------------

namespace {

// A set left unfinished by an earlier run is rebuilt by this full index. The control
// file it left may be anything, so it starts again from a preprocessed one; the table
// file is sound unless preprocessing was the run interrupted (or it does not load), and
// then preprocessing is redone. 0, or -1 after a message.
int RecoverUnfinishedRun(CTallowfinApp& app) {
    const std::string folder = IndexFolderPath(app, *app.m_pCurLibrary);
    const CMarkerInfo marker = ReadRunMarker(folder);
    if (!marker.SetIsUnfinished()) return 0;
    app.LogFormat("\nRecovering an unfinished index run.");
    app.Prompt().Show(UnfinishedRunMessage(app.m_pCurLibrary->m_strName));
    CFrequentTrigrams table;
    if (marker.m_Kind == RunKind::Preprocess || LoadTableFile(TableFilePath(folder), table) != kTableLoaded) {
        CSilentProgress sample;
        CLibraryIndexer preprocess(app, sample);
        return preprocess.PreprocessLibrary() < 0 ? -1 : 0;
    }
    CFile control;
    if (!control.Open(ControlFilePath(folder), OpenMode::Create, Share::Exclusive) ||
        !WritePreprocessedControlFile(control, 0, 0)) {
        app.Prompt().Show(Format("Cannot create the Tallowfin Control file for the Library\n%s\n", folder.c_str()) +
                          "Fix the problem and retry.");
        return -1;
    }
    return 0;
}

}  // namespace

int RunFullIndex(CTallowfinApp& app, IProgress& progress, int filterWorkers) {
    if (!app.m_pCurLibrary) return -1;
    if (RecoverUnfinishedRun(app) < 0) return -1;
    CLibraryIndexer indexer(app, progress);
    if (filterWorkers >= 0) indexer.SetFilterWorkers(filterWorkers);
    if (indexer.OpenLibrary() < 0) return -1;
    if (indexer.BuildFolderList(FULLINDEX) < 0 || indexer.EnumerateFiles(FULLINDEX) < 0 ||
        indexer.BeginRun(RunKind::Full) < 0) {
        indexer.CloseIndexSet();
        return -1;
    }
    app.LogFormat("\n\nProcessing Index");
    app.LogFormat("\n%d documents to be indexed.", indexer.FilesFound());
    std::string sizeText = CLibraryIndexer::FullSizeText(indexer.TotalSize());
    app.m_pCurLibrary->m_strLibrarySize = sizeText;
    progress.SetSizeText(sizeText);

    int result = indexer.IndexLibrary(FULLINDEX);
    if (result < 0 || result == 1) {
        // The set is the one before the run.
        indexer.AbandonRun();
        if (progress.Exists()) progress.Destroy();
        return result;
    }
    result = indexer.WriteControlFile();
    if (result < 0) {
        indexer.AbandonRun();
        return result;
    }
    indexer.CloseIndexSet();
    indexer.EndRun();
    indexer.ShowSkippedFolders();
    if (result >= 0) {
        app.LogFormat("\nIndexing complete");
        std::string name = app.m_pCurLibrary->m_strName;
        // A failed save or reload has told the user; the index stands either way.
        (void)app.SaveAllLibraries();
        (void)app.ReloadLibraries();
        app.SelectCurrentLibrary(name);
    }
    return result;
}

}  // namespace tallowfin
