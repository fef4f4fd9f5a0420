// CSearchEngine: one object per Search command. Creating it opens the current
// Library's index for reading (counters, folder and file tables, frequent trigram
// table); it parses a search expression into terms and document filters, runs the
// search over the bit rows (count mode) and confirms candidates in the document text
// (verify mode), keeps the term vectors of every block in the vector file, and serves
// the result list, hit counts and hits to the result views.
//
// Verification texts, term matching and hit stepping live in DocumentText.h,
// TermMatcher.h and HitLocator.h; the members named after the system's routines
// (VerifyTermInFile, CountFileHits, GetNextHitInFile, ...) forward to them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/ControlFile.h"
#include "core/index/Trigram.h"
#include "core/index/TrigramPostings.h"
#include "core/platform/File.h"
#include "core/platform/Time.h"
#include "core/search/DocumentFilter.h"
#include "core/search/DocumentText.h"
#include "core/search/FileVerifier.h"
#include "core/search/SearchExpression.h"
#include "core/search/SearchTerm.h"

namespace tallowfin {

class CTallowfinApp;
class CHitLocator;
class CVectorFile;
class CVerifyPool;

// A folder record of the index and the range of file numbers found in it.
struct CSearchFolder {
    std::string m_strPath;
    int m_nLowFile = INT32_MAX;
    int m_nHighFile = -1;
};

// One result entry: what the Files view shows of a matching file.
struct CSearchResult {
    std::string m_strPath;  // folder path + "/" + file name
    int64_t m_nSize = 0;
    FileTime m_ftModified = 0;
};

enum class SearchMode { Count, Verify };

class CSearchEngine : public ICandidateBits {
public:
    explicit CSearchEngine(CTallowfinApp& app);
    ~CSearchEngine() override;  // closes every file and deletes the vector file
    CSearchEngine(const CSearchEngine&) = delete;
    CSearchEngine& operator=(const CSearchEngine&) = delete;

    // Opens the current Library's index: 1 opened, 0 failed (after its message).
    int Create();
    // Closes every open handle of the engine; 1.
    int CloseFiles();

    // ---- expression ---------------------------------------------------------------
    // Parses a complete expression; the term list is emptied first. False when invalid.
    bool ParseSearchExpression(const std::string& expression);
    // As above with a fixed "now" for the date items.
    bool ParseSearchExpression(const std::string& expression, double now);
    // After a failed parse: "Improper search criteria." and a line saying where and why.
    std::string ParseErrorText() const { return ImproperCriteriaText(m_ParseError); }
    // After a successful parse: the expression in its canonical form (for the history).
    const std::string& CanonicalExpression() const { return m_strCanonical; }
    int TermCount() const { return static_cast<int>(m_Terms.size()); }
    std::string TermText(int i) const { return m_Terms[static_cast<size_t>(i)].Text(); }
    CSearchTerm& Term(int i) { return m_Terms[static_cast<size_t>(i)]; }
    const CSearchTerm& Term(int i) const { return m_Terms[static_cast<size_t>(i)]; }
    void SortTermsByViewPosition(int count);
    int ProximityDistance() const { return m_nProximity; }
    // Two or more terms and the second one's letter is 'P'.
    bool IsProximitySearch() const { return IsProximityExpression(m_Terms); }
    bool IsOrSearch() const { return IsOrExpression(m_Terms); }
    const CDocumentFilter& Filter() const { return m_Filter; }
    int FileItemCount() const { return m_nCtlCount; }

    // The two term checks of the search pages.
    static int LongestSearchableRun(const std::string& term);
    static bool CheckSearchCharacters(const std::string& term);

    // ---- runs ---------------------------------------------------------------------
    // 1; -1 when the vector file cannot be opened, an index block file cannot be opened
    // (after its message), or the user cancels at an unreadable document.
    int Run(SearchMode mode);
    int RawHitCount() const { return m_nRawHitCount; }
    int ExcludedCount() const { return m_nExcludedCount; }
    int MatchedCount() const { return m_nMatchedCount; }
    int ResultCount() const { return static_cast<int>(m_Results.size()); }
    // File number of the i-th matching file.
    int ResultFile(int i) const { return m_Results[static_cast<size_t>(i)]; }
    CSearchResult ResultEntry(int i) const;
    // Documents opened by the last run (count mode opens none).
    int DocumentsRead() const { return m_nDocumentsRead; }
    // The index folder's trigram postings tile its records and narrow the candidates.
    bool UsesPostings() const { return m_Postings.IsOpen(); }
    // Worker threads that confirm candidates in verify mode (0: all on the calling
    // thread, one file at a time; the default is one per core but the caller's), which
    // join after the first `verifiedHere` candidates are judged on the calling thread
    // (starting them and handing files over costs more than judging a few hundred plain
    // files there), or at the first candidate that is not plain text. With workers, the
    // files are judged in groups whose first pieces are read at once. The results are
    // the same with any numbers. A run with the log on judges every file on the calling
    // thread, so that the log lines keep their order.
    static constexpr int kVerifiedHere = 256;
    void SetVerifyWorkers(int workers, int verifiedHere = kVerifiedHere) {
        m_nVerifyWorkers = workers;
        m_nVerifiedHere = verifiedHere;
    }

    // ---- tables ---------------------------------------------------------------------
    const std::vector<CSearchFolder>& Folders() const { return m_Folders; }
    const CFileItems& Files() const { return m_Files; }
    const std::string& IndexFolder() const { return m_strIndexFolder; }
    // folder path + "/" + file name of file item i.
    std::string FilePath(int item) const;
    // How the document of a file item is read (its path, type and records).
    CDocumentRef DocumentRefOf(const CFileItem& item) const;
    // The first live file item whose folder and name give this path, or -1; it becomes
    // the current file item.
    int FindFileItemOfPath(const std::string& path);
    const CFileItem& CurrentFileItem() const;
    int CurrentFileNumber() const { return m_nCurFile; }
    void SetCurrentFile(int item);

    // ---- vectors (one block in memory, the others in the vector file) ------------------
    // Makes the block of record r current for the term vectors (the result vector is not
    // reloaded). 0, or -1 when the block cannot be brought in.
    int CheckIndexBlock(int record);
    // The candidate bit of record r in the term's vector of r's block, bringing that
    // block in when needed (false when it cannot be).
    bool TermBit(int term, int record) override;
    void ClearTermBit(int term, int record) override;
    bool Failed() const override { return m_bBlockFailed; }
    // The folder the search's own vector file goes in (the per-user default when never set).
    void SetVectorFolder(const std::string& folder) { m_strVectorFolder = folder; }
    // The vector file's path while the engine holds one, else "".
    std::string VectorFilePath() const;

    // ---- verification, proximity, hits (DocumentText, TermMatcher, HitLocator) ---------
    CTallowfinApp& App() const { return m_App; }
    CDocumentText& Document() { return *m_pDocument; }
    // Finds the first record from first to last of the current file in which the term is
    // confirmed: 1 with the record and the match offset in the document text; 0 none;
    // -1 the document could not be read and the user chose OK; -2 the user cancelled.
    // Candidate bits of records that do not hold the term are cleared.
    int VerifyTermInFile(int term, int firstRecord, int lastRecord, int& record, int64_t& matchPos);
    // PROX search over the current file from record start: 1 a pair within the distance
    // (kept in ProximityPair()), 0 none, -1 unreadable, -2 cancelled.
    int CheckProximity(int startRecord);
    const CProximityPair& ProximityPair() const { return m_Pair; }

    int CountFileHits(const std::string& path);
    // The same for the i-th matching file, without looking its path up.
    int ResultHitCount(int i);
    std::string PdfTitle(const std::string& path);
    int PrepareHits(const std::string& path);
    int GetNextHitInFile(int& term, std::string& hitString, int64_t& hitPosition);
    void ReleaseDocument();

    // The log line writers use (nothing while logging is off).
    void Log(const std::string& line) const;
    bool Logging() const;

private:
    friend class CHitLocator;

    int OpenFailure(int message, bool okCancel);
    void ResetRunState();
    // Once per engine: on an index of an earlier version, a term with letters outside
    // ASCII is found in every case but by reading every candidate of its ASCII part
    // (or every document); the user is told to index the Library again.
    void ShowFoldingNotice();
    int SearchByFiles(SearchMode mode);
    int CountCurrentFileHits();
    int CheckBlock(int item);
    int PrefilterFile(const CFileItem& item);
    void DeleteFileBitsInVector(int first, int last);
    void ExcludeFile(int file);
    void RegisterFile(int item);
    // Judges file item `file` (the current file) on this thread and applies the verdict.
    // -1 ends the run.
    int VerifyFile(int file);
    int ApplyJudgement(int file, const CFileJudgement& judgement);
    // Counts or verifies every file item on this thread, one at a time.
    int SearchFilesHere(SearchMode mode);
    // Verify mode through the pool, whose workers start after the first candidates.
    int VerifyByFiles(CVerifyPool& pool, int workers);
    // The steps of SearchByFiles before file item i is counted or verified (its block,
    // status, document filters and prefilter): 1 a candidate, 0 to be excluded, -1 the
    // run ends.
    int ScreenFile(int i);
    void BuildPathLookup();
    // The live items' record spans, ascending (m_LiveSpans), for the record owners and the
    // narrowing by the postings; and whether no two of them share a record.
    void BuildLiveSpans();
    bool LiveSpansApart() const;
    // Per term, from the postings: the first records of the documents whose candidate
    // records it may keep (see SearchRun.cpp), or none to keep them all.
    void ChooseTermDocuments();
    // Clears the term's candidate bits of this block in the live documents it may not keep.
    void NarrowToPostings(int term, int block);
    // Which items own the records their item names: see m_OwnsRecords.
    void FindRecordOwners();
    int GetRawHitCountForSearch(int term);

    // Block switching: saves the current block's vectors to their slots and brings in
    // block b, from its slots when this run has prepared it already, else from the rows
    // of index block file b. 0, or -1 after the index-file message.
    int SwitchBlock(int block);
    CFileVerifier Verifier();
    int PrepareBlock(int block);
    int TermToVector(const CSearchTerm& term, uint8_t* vector);
    int OpenBlockFile(int block);
    // False after a failed transfer, which ends the run (SlotFailed).
    [[nodiscard]] bool WriteSlot(int block, int item, const uint8_t* vector);
    [[nodiscard]] bool ReadSlot(int block, int item, uint8_t* vector);
    bool SlotFailed();
    uint8_t* ItemVector(int item);  // -1 the result vector

    CTallowfinApp& m_App;
    std::string m_strIndexFolder;
    int32_t m_nCtlCount = 0, m_nDelCount = 0, m_nBlkCount = 0, m_nLastRec = 0, m_nDirCount = 0;
    CFrequentTrigrams m_Trigrams;
    // The index's folding mark: an index of an earlier version (below kFoldingCurrent)
    // gave the non-ASCII bytes of its documents other codes, so only a term's ASCII
    // trigrams may choose its candidates there.
    int32_t m_nFolding = kFoldingCurrent;
    bool m_bFoldingNoticeShown = false;
    std::vector<CSearchFolder> m_Folders;
    CFileItems m_Files;
    // Per item: its first to last record are its own, so excluding it clears them. A
    // document dropped at index time never got records; its item keeps records 0..0
    // (or whatever it held), which belong to a live document.
    std::vector<char> m_OwnsRecords;
    // Path lookup, built when first asked: live items by a hash of (folder path, name),
    // open addressing with linear probing, inserted in file-number order.
    std::vector<int, CLargeAllocator<int>> m_PathSlots;
    bool m_bCreated = false;
    CTrigramPostings m_Postings;
    std::vector<std::pair<int32_t, int32_t>> m_LiveSpans;  // first and last record, ascending
    std::vector<std::optional<std::vector<int32_t>>> m_TermDocuments;

    std::vector<CSearchTerm> m_Terms;
    int m_nProximity = 0;
    CDocumentFilter m_Filter;
    SSearchParseError m_ParseError;
    std::string m_strCanonical;

    std::vector<uint8_t> m_ResultVector;
    CFile m_BlockFile;
    int m_nBlockFileNumber = -1;
    // The control file this search read, held until the next Create.
    CFile m_HeldControl;
    // A run has published a new index since Create read the control file.
    bool ControlReplaced() const;
    std::unique_ptr<CVectorFile> m_pVectorFile;
    std::string m_strVectorFolder;
    int m_nCurBlock = -1;
    int m_nVectorSize = 0;
    std::vector<char> m_BlockPrepared;  // per block: vectors of this run are in the slots
    bool m_bBlockFailed = false;

    std::vector<int> m_Results;
    std::vector<int> m_PrefilterCounts;  // per term, reused for every file
    int m_nMatchedCount = 0, m_nExcludedCount = 0, m_nRawHitCount = 0;
    int m_nDocumentsRead = 0;
    int m_nVerifyWorkers = -1;  // -1: the pool's default
    int m_nVerifiedHere = kVerifiedHere;

    int m_nCurFile = -1;
    CProximityPair m_Pair;

    std::unique_ptr<CDocumentText> m_pDocument;
    std::unique_ptr<CHitLocator> m_pHits;
};

}  // namespace tallowfin
