// The indexer of one run over the current Library: preprocessing (the sample that
// chooses the frequent trigrams), the full index and the machinery the incremental run
// reuses. It enumerates the Library's folders and documents, loads or streams each
// document, cuts its text into records (IndexDoc) and sets the records' trigram bits in
// the in-memory block, which Outdex writes to the block files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app/Library.h"
#include "core/index/BlockFile.h"
#include "core/index/ControlFile.h"
#include "core/index/FilterAhead.h"
#include "core/index/IndexFolder.h"
#include "core/index/RunMarker.h"
#include "core/index/TableFile.h"
#include "core/index/TextCache.h"
#include "core/index/Trigram.h"
#include "core/index/TrigramPostings.h"
#include "core/platform/File.h"

namespace tallowfin {

class CTallowfinApp;
class CTokenisedText;
class IProgress;

// Modes of the enumeration and of the index routine.
enum : int { PREPROCESS = 0, FULLINDEX = 1, INCRINDEX = 2 };

class CLibraryIndexer {
public:
    // progress stands for the progress dialog of the run (the preprocess or index mode
    // dialog, or the incremental run's dialog, which has no bar).
    CLibraryIndexer(CTallowfinApp& app, IProgress& progress);
    ~CLibraryIndexer();
    CLibraryIndexer(const CLibraryIndexer&) = delete;
    CLibraryIndexer& operator=(const CLibraryIndexer&) = delete;

    // Takes the current Library, sets the index folder (local or network root by its
    // scope), closes any open file of the set, allocates the in-memory block and clears
    // the counters. -1 without a current Library, or after "Not enough memory to operate
    // the program.".
    int OpenLibrary();
    int OpenLibrary(IndexLocation location);

    // Fills the folder list: each Library folder, then (when it includes sub-folders)
    // its sub-folders depth-first in directory order. Mode 2 first reads the control
    // file header: -1 after a message when it cannot be opened, kNeedsFullIndex when its
    // counters are out of range. Nothing is changed either way.
    int BuildFolderList(int mode);
    // The control file in place does not read back: only a full index can follow.
    static constexpr int kNeedsFullIndex = -3;
    // Fills the file item list (modes 0 and 1) or marks and appends items against the
    // stored ones (mode 2). -1 after a message when one of the Library's own folders
    // cannot be read; kNeedsFullIndex when mode 2 cannot read the control file. A
    // sub-folder that cannot be read is skipped and kept for ShowSkippedFolders; an
    // incremental run keeps the items of one that still exists. Nothing is changed.
    int EnumerateFiles(int mode);
    // The sub-folders the enumeration skipped, and the run's closing note that names
    // them: "1 folder of the Library could not be read and was skipped:" or "%d folders
    // of the Library could not be read and were skipped:", a line with each path in
    // quotes, then "Their documents are not in the index until they can be read.".
    const std::vector<std::string>& SkippedFolders() const { return m_SkippedFolders; }
    void ShowSkippedFolders();
    // Takes the documents of folder entry i; -1 when the folder cannot be searched.
    int ScanFolder(int folder, int mode);

    // The preprocessing run. 0 when the Library is left preprocessed, -1 otherwise.
    int PreprocessLibrary();
    // The index routine of modes 1 and 2: 0, 1 when the user cancelled, -1 on failure.
    int IndexLibrary(int mode);
    // Indexes the run's file items: 0, 1 cancelled, 2 (preprocessing) the sample is
    // complete, -1 on failure.
    int IndexFiles(int mode);
    // Opens or loads one document and indexes it. 0 (indexed, or dropped by the user's
    // OK), -1 on failure, kAddOneCancelled when the user cancelled the run.
    int AddOne(int fileNumber, int type, const std::string& fullPath);
    static constexpr int kAddOneCancelled = -2;
    // Indexes the current document into the in-memory block: 0, or -1 after a message.
    int IndexDoc(int type, int fileNumber);
    // Called at every record end: writes the block when the record was its last.
    int ChkArray();
    // Releases the current document, whichever loader produced it.
    void FreeDocument();
    // Ends a successful run: the control file's finalisation and reorganisation test,
    // written aside, then the run's publication (RunMarker.h): the control file, the
    // block files, the text cache and the trigram postings of the run are put in place.
    // -1 after a message when the control file cannot be written (nothing of the set was
    // changed) or a file cannot be put in place (the marker then stays).
    int WriteControlFile();
    // Closes the set's files and removes the index work file.
    void CloseIndexSet();
    // The run marker (RunMarker.h): BeginRun before the run's first change to the set;
    // -1 after the sharing message 604 when another run holds the folder, or after a
    // message when the marker cannot be written. EndRun once the set is sound again.
    int BeginRun(RunKind kind);
    void EndRun();
    // Ends a run that stopped, cancelled or failed: in phase 0 what it wrote aside and
    // the marker are removed, so the set is the one before the run; a run that had begun
    // to publish leaves the marker.
    void AbandonRun();
    // A block file has been written in this run (the set is no longer the one before it).
    bool BlocksWritten() const { return m_bBlocksWritten; }

    void AssignTypes(int start, int end);
    // Worker threads that extract PDFs' texts and tokenise plain text documents ahead
    // of the run (0: none); one per core unless set. The index is the same with any
    // number. Runs with the log on do nothing ahead, so the log keeps poppler's reports
    // in document order.
    void SetFilterWorkers(int workers) { m_nFilterWorkers = workers; }
    void SortByType(int start, int end);

    // ---- results and state the runs and the tests read ------------------------------
    const std::string& IndexFolder() const { return m_strIndexFolder; }
    int FilesFound() const { return m_nFilesFound; }
    int FilesSelected() const { return m_nSelected; }
    uint64_t TotalSize() const { return m_nTotalSize; }
    const std::vector<CFolderEntry>& Folders() const { return m_Folders; }
    const CFileItems& Items() const { return m_Items; }
    const CControlCounters& Counters() const { return m_Counters; }
    bool Preprocessing() const { return m_bPreprocessing; }
    CControlFileData* StoredControlFile() { return m_pStored.get(); }

    // The size texts of the runs: "%.0f MBytes" (total / 1,000,000 + 0.5) or "%.0f Bytes"
    // for a full index; "%.1f Mbytes" (total / 1,000,000 + 0.05) or "%.0f bytes" for an
    // incremental run.
    static std::string FullSizeText(uint64_t total);
    static std::string IncrementalSizeText(uint64_t total);

private:
    template <bool kPreprocessing> class CScanSink;
    template <class Sink> int Scan(Sink& sink, bool stream);
    // Gives the sink what the scanner gave for a document tokenised ahead.
    template <class Sink> int Replay(Sink& sink, const CTokenisedText& doc);

    void Log(const std::string& line) const;
    int OpenControl();  // opens the control file (read/write) unless open; shows 601-614
    void BuildFolderEntries();
    void DeleteIndex();
    bool IsLibraryFolder(int entry) const { return m_Folders[static_cast<size_t>(entry)].m_nLibraryFolder < 0; }
    void ClearCounters();
    void BuildRowTable();
    int WriteBlock(int64_t bitEnd);
    void ShowProgress(int64_t percentBase);
    void ShowRecordProgress();
    int StartNewBlock(bool writeFull);
    // Makes the current document one indexed by its name only (no text); a reason makes
    // it a refused document of the run. Returns kTypeNameOnly.
    int IndexByNameOnly(int fileNumber, const std::string& reason);
    // Makes the current document a text file converted to UTF-8 (TextEncoding.h).
    // Returns kTypeConvertedText, or -1 after the message of an unreadable document.
    int LoadConverted(int fileNumber, const std::string& fullPath);
    // Takes back the records of the document just indexed, which is indexed again:
    // false when a block was written since it began (it then stays as it was).
    bool RewindDocument();
    int ProcessingError();

    CTallowfinApp& m_App;
    IProgress& m_Progress;
    CLibrary m_Library;  // the current Library's definition, taken by OpenLibrary
    std::string m_strIndexFolder;
    CFile m_ControlFile;
    CRunMarker m_Marker;
    bool m_bBlocksWritten = false;

    std::vector<CFolderEntry> m_Folders;
    std::vector<int> m_EntryLibFolder;  // per folder entry: its Library folder, -1 when none
    CFileItems m_Items;
    std::unique_ptr<CControlFileData> m_pStored;  // what an incremental run read
    // Incremental run: folder number + "/" + file name -> the first live stored item of
    // that name in that folder, which is what FindFileItem gives for it (names compare
    // byte for byte), found without a pass over the name rows per document.
    std::unordered_map<std::string, int> m_StoredLookup;

    CIndexBlock m_Block;
    CFrequentTrigrams m_Frequent;
    std::vector<int16_t> m_LetterRow;  // pattern row of every letter trigram
    std::unique_ptr<CTrigramCounts> m_pCounts;
    std::unique_ptr<uint8_t[]> m_pCodeWindow;  // the scanner's window, kept for every document
    std::unique_ptr<uint8_t[]> m_pReadBuffer;  // the read buffer beneath a stream document

    // Current document.
    enum class Loader { None, Stream, File, WordPerfect, Pdf, Office, Converted };
    Loader m_Loader = Loader::None;
    CFile m_Document;
    std::string m_strText;
    std::string m_strDocName;
    // The filtered texts of the run, kept for the search (TextCache.h).
    CTextCacheWriter m_TextCache;
    // The documents of every trigram of the run (TrigramPostings.h).
    CTrigramPostingsWriter m_Postings;
    // The documents this run refused (RefusedDocuments.h): file number, reason.
    std::vector<std::pair<int32_t, std::string>> m_Refused;
    int m_nFilterWorkers = CFilterAhead::DefaultWorkers();
    std::unique_ptr<CFilterAhead> m_pAhead;

    // Counters.
    CControlCounters m_Counters;
    int64_t m_nReccnt = 0;       // number of the current record
    int m_nRecPos = 0;           // bit position of the current record in the in-memory rows
    int m_nBytesOnDisk = 0;      // E: bytes each row of the current block already has on disk
    int64_t m_nDocFirstRecord = 0;
    int64_t m_nDocLastRecord = 0;
    int m_nDocFirstPos = 0;         // m_nRecPos of the document's first record
    int32_t m_nDocBlock = 0;        // blkcount when the document began
    bool m_bDocInvalidUtf8 = false;  // the streamed document held bytes that are not UTF-8
    int64_t m_nRunStartRecord = 0;  // reccnt when the index routine started
    bool m_bSomethingIndexed = false;
    bool m_bPreprocessing = false;
    uint64_t m_nTotalSize = 0;
    int64_t m_nBytesDone = 0;
    int64_t m_nDocBytesBase = 0;  // bytes done when the current document started
    int m_nFilesFound = 0;
    int m_nSelected = 0;          // incremental run: documents selected for indexing
    int m_nLastTens = -1;         // tens digit of the last percentage sent
    int m_nRunMode = FULLINDEX;
    int m_nRunStart = 0;          // first file number of the run's items
    int m_nLastPos = -1;          // last position sent to the progress bar

    std::vector<int> m_WrittenBlocks;          // block files this run wrote aside
    bool m_bWriteFailed = false;               // a block could not be written: the run ends
    std::vector<std::string> m_SkippedFolders; // sub-folders the enumeration could not read
};

// The window-free steps of a full index of the current Library: enumeration, the size
// text, the index routine, the control file, and on success the CFG save, the reload
// of the Libraries and the selection of the Library again. Returns the index routine's
// or WriteControlFile's result (0, 1, 2) or -1.
// filterWorkers: as SetFilterWorkers, -1 for one per core.
int RunFullIndex(CTallowfinApp& app, IProgress& progress, int filterWorkers = -1);

}  // namespace tallowfin
