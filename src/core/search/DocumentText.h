// The text of one document as the search engine reads it: a plain text file streamed
// window by window, or a whole text in memory (a raw word-processor, spreadsheet or
// presentation file, or the text of the PDF, WordPerfect or office document filter).
// Record windows cut the text exactly where the indexer's scanner cut it into records,
// and verification confirms a term's candidate records in them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/index/TextCache.h"
#include "core/index/Tokeniser.h"
#include "core/platform/File.h"
#include "core/platform/Time.h"

namespace tallowfin {

class CTallowfinApp;

// The document a text belongs to: its path, its type code and its records in the
// index, and what its file item says of it (which keys its text in the text cache).
struct CDocumentRef {
    std::string m_strPath;
    int m_nType = 1;
    int m_nFirstRecord = 0;
    int m_nLastRecord = 0;
    int m_nFileNumber = -1;
    uint32_t m_nSize = 0;
    FileTime m_ftModified = 0;
};

// folder + "/" (unless the folder already ends in one) + name.
std::string DocumentPath(const std::string& folder, const std::string& name);

// The candidate bits of the terms, record by record. The engine keeps them block by
// block: the bit of record r lies in the vector of block r / 65,536.
class ICandidateBits {
public:
    virtual ~ICandidateBits() = default;
    virtual bool TermBit(int term, int record) = 0;
    virtual void ClearTermBit(int term, int record) = 0;
    // True once the bits could not be brought in (an index block failed): the search ends.
    virtual bool Failed() const { return false; }
};

// What a loaded text is, which says how it is released.
enum class TextKind { None, WholeFile, WordPerfect, Pdf, Office, Converted };

class CDocumentText {
public:
    explicit CDocumentText(CTallowfinApp& app);
    ~CDocumentText();
    CDocumentText(const CDocumentText&) = delete;
    CDocumentText& operator=(const CDocumentText&) = delete;

    // Makes doc the current document. A text or stream of another document is released.
    void SetDocument(const CDocumentRef& doc);
    const CDocumentRef& Document() const { return m_Doc; }

    // Type 1: opens the current document read-only, others may read and write it.
    // 1 opened, 0 already open, -1 failed (the user chose OK, or bAsk is clear and no
    // question was shown), -2 the user chose Cancel.
    int OpenStreamed(bool bAsk = true);
    void CloseStreamed();
    // While held, streamed documents are opened through the folder of the one before
    // (a search run opens thousands, folder by folder); released, the folder is let go,
    // so that a folder replaced between searches is never read through the old one.
    void HoldFolders(bool hold);
    bool StreamOpen() const { return m_Stream.IsOpen(); }

    // The first piece a judgement of the current streamed document reads, read already
    // (with the pieces of other documents, in one batch): the document is opened only
    // if more than the piece is needed. Given after SetDocument; bytes is swapped in.
    void GivePiece(int64_t offset, std::vector<unsigned char>& bytes, bool eof);
    bool HasPiece() const { return m_nPieceOffset >= 0; }
    // Where the window of record k (counted from the document's first record) of a
    // streamed document begins: a piece read for the record begins there. A judgement
    // reads FirstPieceLength() bytes for its first candidate record.
    static int64_t RecordWindowStart(int k);
    static size_t FirstPieceLength();

    // Types 2 to 6: loads the current document's whole text. 0 loaded (or already
    // loaded, or a type without text), -1 failed (OK, or no question), -2 Cancel.
    // A filtered text comes from the text cache of the index folder when it holds the
    // document unchanged; the filter runs otherwise.
    int LoadText();
    // The index folder whose text cache LoadText may read ("" for none). The cache is
    // opened when a filtered text is first needed.
    void SetIndexFolder(const std::string& indexFolder);
    // Filtered texts served from the cache and by running a filter.
    int CachedTexts() const { return m_nCachedTexts; }
    int FilteredTexts() const { return m_nFilteredTexts; }
    // Texts served by another reader of the same search (a verification worker).
    void AddTextCounts(int cached, int filtered) {
        m_nCachedTexts += cached;
        m_nFilteredTexts += filtered;
    }
    // A quiet reader asks nothing and writes no log line: a document that cannot be
    // opened or loaded gives -1, and the filters run through their quiet entry points
    // (for a reader on a worker thread).
    void SetQuiet(bool bQuiet) { m_bQuiet = bQuiet; }
    // Frees the loaded text and closes the streamed document.
    void Release();
    TextKind Kind() const { return m_Kind; }

    // Opens (type 1) or loads (other types) the current document.
    int Open(bool bAsk = true) { return m_Doc.m_nType == 1 ? OpenStreamed(bAsk) : LoadText(); }

    // Loads the window of record k of the document (k counted from its first record):
    // its candidate positions run from RecordStart() to RecordEnd(), where the scanner
    // began the text of the next record with text (or the text ends). A streamed
    // window holds the record before, the record, and as much after it as a match, a
    // hit string and coverTo (a document offset) need. False when the text cannot be
    // read; a record the text does not reach gets an empty range.
    bool LoadRecordWindow(int k, int64_t coverTo = -1);

    // The window (streamed) or the whole loaded text, and where it lies in the document.
    const unsigned char* Text() const { return m_pText; }
    int64_t Available() const { return m_nAvailable; }
    int64_t RecordStart() const { return m_nRecordStart; }
    int64_t RecordEnd() const { return m_nRecordEnd; }
    int64_t WindowOffset() const { return m_nWindowOffset; }
    int64_t DocumentOffset(int64_t windowPos) const { return m_nWindowOffset + windowPos; }

    // Finds the first record r from firstRecord to lastRecord (index record numbers)
    // whose candidate bit is set and that really holds the term: 1 with r and the match
    // offset in the document text. A set bit whose record does not hold the term is
    // cleared. 0 when no record holds it; -1 or -2 when the document cannot be read
    // (OK or Cancel). A streamed document opened here is closed again before returning;
    // one that was open already stays open. indexFoldsAccents as MatchTermAt has it.
    int VerifyTermInFile(const std::string& term, int skipOffset, bool indexFoldsAccents, int termIndex, ICandidateBits& bits,
                         const CDocumentRef& doc, int firstRecord, int lastRecord, int& record, int64_t& matchPos);

private:
    bool LoadStreamWindow(int k, int64_t coverTo);
    // Serves the window of record k from the piece in m_Piece when the piece decides
    // it; false when the piece must be read again from the record's window.
    bool WindowFromPiece(int k, int64_t coverTo);
    // The same from the records scanned so far.
    bool WindowFromScan(int k, int64_t coverTo);
    void DropPiece();
    // The records of the piece's first `bytes`, as the scanner cuts them.
    void ScanPiece(size_t bytes);
    void LoadMemoryWindow(int k);

    bool LoadCachedText(std::string& text);
    // The filter of the current document's type; -1 when it fails (after its message
    // unless quiet).
    int RunFilter(std::string& text);

    CTallowfinApp& m_App;
    CDocumentRef m_Doc;
    bool m_bHaveDoc = false;
    bool m_bQuiet = false;

    std::string m_strIndexFolder;
    CTextCache m_Cache;
    bool m_bCacheTried = false;
    int m_nCachedTexts = 0, m_nFilteredTexts = 0;

    CFile m_Stream;
    CFolderHandle m_StreamFolder;  // while held: the folder of the last streamed document
    bool m_bHoldFolders = false;
    // A piece of the streamed document read at once (from a multiple of 256 bytes,
    // at most a bounded size unless a record needs more), and its records as the
    // scanner cut them: the record windows of the piece are views into it, so each
    // byte is read and scanned once, not once per candidate record.
    std::vector<unsigned char> m_Piece;
    std::vector<RecordSpan> m_PieceSpans;
    size_t m_nScanned = 0;  // bytes of the piece that m_PieceSpans cover
    std::unique_ptr<uint8_t[]> m_pScanWindow;  // the scanner's, kept for every piece
    int64_t m_nPieceOffset = -1;  // -1: no piece
    bool m_bPieceEof = false;     // the piece runs to the end of the file
    int64_t m_nPieceBytes = 2048; // the size of the next piece read

    TextKind m_Kind = TextKind::None;
    std::string m_strText;             // a loaded text (zero-filled past a raw file's bytes)
    std::vector<RecordSpan> m_Spans;   // the records of the loaded text

    const unsigned char* m_pText = nullptr;
    int64_t m_nAvailable = 0;
    int64_t m_nRecordStart = 0;
    int64_t m_nRecordEnd = 0;
    int64_t m_nWindowOffset = 0;
};

}  // namespace tallowfin
