// Document texts for verification and hit stepping, and the record windows cut where
// the indexer's scanner cut the records.
#include "core/search/DocumentText.h"

#include <algorithm>

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFormat.h"
#include "core/index/TextFilters.h"
#include "core/index/OfficeXmlFilter.h"
#include "core/index/PdfFilter.h"
#include "core/index/TextEncoding.h"
#include "core/index/WordPerfectFilter.h"
#include "core/platform/Format.h"
#include "core/platform/Prompt.h"
#include "core/search/TermMatcher.h"

namespace tallowfin {

namespace {

constexpr int64_t kRecord = kRecordSize;
// Zero bytes kept after the bytes of a raw file loaded whole.
constexpr int64_t kRawPadding = 10;
// The size of a piece of a streamed document read at once.
constexpr int64_t kFirstPieceBytes = 2 * 1024;
constexpr int64_t kStreamPieceBytes = 64 * 1024;
// What a given first piece is scanned for at first: the first record's window, the
// record after it, and the stretch that makes their cuts certain.
constexpr size_t kFirstScanBytes = static_cast<size_t>(kSearchWindowBytes + 2 * kRecord);

const char* const kContinueOrAbort = "Select OK to continue the search.\nSelect Cancel to abort the search.";

int AskContinue(CTallowfinApp& app, const std::string& text) {
    return app.Prompt().Ask(text, Buttons::OkCancel) == IDCANCEL ? -2 : -1;
}

// Reads up to n bytes at offset; the count read, or -1.
int64_t ReadFully(const CFile& file, int64_t offset, unsigned char* buf, int64_t n) {
    int64_t done = 0;
    while (done < n) {
        int64_t got = file.ReadAt(offset + done, buf + done, static_cast<size_t>(n - done));
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

// The start of the first record after index whose text is not empty, or -1.
int64_t NextTextStart(const std::vector<RecordSpan>& spans, size_t index) {
    for (size_t j = index + 1; j < spans.size(); ++j)
        if (spans[j].end > spans[j].start) return spans[j].start;
    return -1;
}

}  // namespace

std::string DocumentPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

CDocumentText::CDocumentText(CTallowfinApp& app) : m_App(app) {}

CDocumentText::~CDocumentText() { Release(); }

void CDocumentText::SetDocument(const CDocumentRef& doc) {
    if (m_bHaveDoc && doc.m_strPath == m_Doc.m_strPath && doc.m_nType == m_Doc.m_nType) {
        m_Doc = doc;
        return;
    }
    Release();
    m_Doc = doc;
    m_bHaveDoc = true;
}

int CDocumentText::OpenStreamed(bool bAsk) {
    if (m_Stream.IsOpen()) return 0;
    const bool opened = m_bHoldFolders ? m_Stream.OpenIn(m_StreamFolder, m_Doc.m_strPath, OpenMode::Read, Share::Shared)
                                       : m_Stream.Open(m_Doc.m_strPath, OpenMode::Read, Share::Shared);
    if (!opened) {
        if (!bAsk || m_bQuiet) return -1;
        return AskContinue(m_App, Format("Some kind of problem accessing the file:\n\t%s\nhas been denied.\n\n",
                                         m_Doc.m_strPath.c_str()) +
                                      kContinueOrAbort);
    }
    return 1;
}

void CDocumentText::CloseStreamed() { m_Stream.Close(); }

void CDocumentText::HoldFolders(bool hold) {
    m_bHoldFolders = hold;
    if (!hold) m_StreamFolder.Close();
}

int CDocumentText::LoadText() {
    if (m_Kind != TextKind::None) return 0;
    const std::string& path = m_Doc.m_strPath;
    std::string text;
    int64_t scanned = 0;  // the length of the text the indexer scanned
    TextKind kind = TextKind::None;
    switch (m_Doc.m_nType) {
    case kTypePdf:
    case kTypeWordPerfect:
    case kTypeOpenDocument:
    case kTypeOfficeXml:
    case kTypeConvertedText:
    case kTypeLegacyOffice:
    case kTypeHtml:
    case kTypeRtf:
    case kTypeEpub:
    case kTypeMail:
        if (!LoadCachedText(text)) {
            if (RunFilter(text) < 0) return -1;
            ++m_nFilteredTexts;
        }
        scanned = static_cast<int64_t>(text.size());
        kind = m_Doc.m_nType == kTypePdf             ? TextKind::Pdf
               : m_Doc.m_nType == kTypeWordPerfect   ? TextKind::WordPerfect
               : m_Doc.m_nType == kTypeConvertedText ? TextKind::Converted
                                                     : TextKind::Office;
        break;
    case kTypeWord:
    case kTypeExcel:
    case kTypePowerPoint: {
        CFile file;
        auto unreadable = [&] {
            if (m_bQuiet) return -1;
            return AskContinue(m_App, Format("Some kind of problem accessing the file:\n\t%s\nhas been encountered.\n\n",
                                             path.c_str()) +
                                          kContinueOrAbort);
        };
        if (!file.Open(path, OpenMode::Read, Share::Shared)) return unreadable();
        const int64_t size = std::max<int64_t>(file.Size(), 0);
        text.assign(static_cast<size_t>(size + kRawPadding), '\0');
        const int64_t got = ReadFully(file, 0, reinterpret_cast<unsigned char*>(text.data()), size);
        if (got < 0) return unreadable();
        // The indexer scans the file's bytes (a NUL after them would be a separator
        // and change no record).
        scanned = got;
        kind = TextKind::WholeFile;
        break;
    }
    default:
        return 0;  // no text to load
    }
    m_strText = std::move(text);
    m_Spans = ScanRecordSpans(std::string_view(m_strText.data(), static_cast<size_t>(scanned)), TextRule::Memory);
    m_Kind = kind;
    return 0;
}

int CDocumentText::RunFilter(std::string& text) {
    const std::string& path = m_Doc.m_strPath;
    if (m_Doc.m_nType == kTypeConvertedText) {
        if (LoadConvertedText(path, text) == 0) return 0;
        if (m_bQuiet) return -1;
        return AskContinue(m_App, Format("Some kind of problem accessing the file:\n\t%s\nhas been encountered.\n\n",
                                         path.c_str()) +
                                      kContinueOrAbort);
    }
    const CTextFilter* filter = TextFilterOfType(m_Doc.m_nType);
    if (!m_bQuiet) {
        if (filter) return LoadFilteredDocument(m_App, *filter, path, text) < 0 ? -1 : 0;
        switch (m_Doc.m_nType) {
        case kTypePdf: return LoadPdfText(m_App, path, text, false) < 0 ? -1 : 0;
        case kTypeWordPerfect: return LoadWPDDocument(m_App, path, text) < 0 ? -1 : 0;
        default: return LoadOfficeDocument(m_App, path, text) < 0 ? -1 : 0;
        }
    }
    // Quiet: whatever fails here fails again, with its message or log line, when the
    // caller loads the document the ordinary way.
    if (m_Doc.m_nType == kTypePdf) return ExtractPdfTextQuietly(path, text) < 0 ? -1 : 0;
    std::string bytes;
    const int64_t limit = filter ? filter->m_nMaxFileBytes : kMaxOfficeFileBytes;
    if (!ReadDocumentBytes(path, limit, bytes).empty()) return -1;
    if (m_Doc.m_nType == kTypeWordPerfect) return ExtractWPDTextQuietly(bytes, text) < 0 ? -1 : 0;
    std::string reason;
    if (filter) return filter->m_pfnExtract(bytes, text, reason) > 0 ? 0 : -1;
    return ExtractOfficeText(bytes, text, reason) > 0 ? 0 : -1;
}

void CDocumentText::SetIndexFolder(const std::string& indexFolder) {
    if (indexFolder == m_strIndexFolder) return;
    m_strIndexFolder = indexFolder;
    m_Cache = CTextCache();
    m_bCacheTried = false;
}

bool CDocumentText::LoadCachedText(std::string& text) {
    if (m_strIndexFolder.empty() || m_Doc.m_nFileNumber < 0) return false;
    if (!m_bCacheTried) {
        m_bCacheTried = true;
        m_Cache.Open(m_strIndexFolder);  // an index without a cache runs the filters
    }
    if (!m_Cache.IsOpen()) return false;
    const CTextCacheKey key{m_Doc.m_nFileNumber, m_Doc.m_nSize, m_Doc.m_ftModified, TextCachePathHash(m_Doc.m_strPath)};
    if (!m_Cache.Load(key, m_Doc.m_strPath, text)) return false;
    ++m_nCachedTexts;
    return true;
}

void CDocumentText::Release() {
    m_strText.clear();
    m_strText.shrink_to_fit();
    m_Spans.clear();
    m_Kind = TextKind::None;
    m_Stream.Close();
    DropPiece();
    m_pText = nullptr;
    m_nAvailable = m_nRecordStart = m_nRecordEnd = m_nWindowOffset = 0;
}

bool CDocumentText::LoadRecordWindow(int k, int64_t coverTo) {
    if (k < 0) k = 0;
    if (m_Doc.m_nType == kTypeText) {
        if (WindowFromPiece(k, coverTo)) return true;
        if (!m_Stream.IsOpen() && OpenStreamed(false) < 0) return false;
        return LoadStreamWindow(k, coverTo);
    }
    if (m_Kind == TextKind::None) return false;
    LoadMemoryWindow(k);
    return true;
}

void CDocumentText::LoadMemoryWindow(int k) {
    m_pText = reinterpret_cast<const unsigned char*>(m_strText.data());
    m_nAvailable = static_cast<int64_t>(m_strText.size());
    m_nWindowOffset = 0;
    const auto index = static_cast<size_t>(k);
    if (index >= m_Spans.size()) {
        m_nRecordStart = m_nRecordEnd = m_nAvailable;
        return;
    }
    const RecordSpan& span = m_Spans[index];
    m_nRecordStart = span.start;
    if (span.end <= span.start) {
        m_nRecordEnd = span.start;  // an empty record holds no candidate
        return;
    }
    const int64_t next = NextTextStart(m_Spans, index);
    m_nRecordEnd = next >= 0 ? next : m_Spans.back().end;
}

// A streamed record is found by scanning a piece of the file that begins at a
// stretch boundary at or before the stretch before it: where the scanner begins a
// record depends only on the bytes of its own stretch and the byte before it, so the
// piece cuts it as the whole file was cut. A piece is read once and serves the
// windows of every record it decides; it is read again from the record's window,
// larger each time, until the record and the start of the next record with text are
// certain (or the file ends).
bool CDocumentText::LoadStreamWindow(int k, int64_t coverTo) {
    const int64_t from = RecordWindowStart(k);
    const int64_t window = from;
    // A search that stops at its first hit, or jumps about in the document (a
    // proximity check), reads small pieces; one that walks on through the document
    // reads larger ones.
    const bool onward = m_nPieceOffset >= 0 && window >= m_nPieceOffset &&
                        window <= m_nPieceOffset + static_cast<int64_t>(m_Piece.size()) + kRecord;
    m_nPieceBytes = onward ? std::min(2 * m_nPieceBytes, kStreamPieceBytes) : kFirstPieceBytes;
    int64_t want = m_nPieceBytes;
    if (m_nPieceOffset == from && !m_bPieceEof) want = std::max(want, 2 * static_cast<int64_t>(m_Piece.size()));
    if (coverTo >= 0) want = std::max(want, coverTo - from + kRecord);
    for (;;) {
        m_Piece.resize(static_cast<size_t>(want));
        const int64_t got = ReadFully(m_Stream, from, m_Piece.data(), want);
        if (got < 0) {
            DropPiece();
            return false;
        }
        m_Piece.resize(static_cast<size_t>(got));
        m_nPieceOffset = from;
        m_bPieceEof = got < want;
        ScanPiece(m_Piece.size());
        if (WindowFromPiece(k, coverTo)) return true;
        want *= 2;
    }
}

int64_t CDocumentText::RecordWindowStart(int k) { return k >= 1 ? (int64_t{k} - 1) * kRecord : 0; }

size_t CDocumentText::FirstPieceLength() { return static_cast<size_t>(kFirstPieceBytes); }

void CDocumentText::GivePiece(int64_t offset, std::vector<unsigned char>& bytes, bool eof) {
    DropPiece();
    m_Piece.swap(bytes);
    m_nPieceOffset = offset;
    m_bPieceEof = eof;
    // Most judgements end in the first record's window: the rest of the piece is
    // scanned only when asked for.
    ScanPiece(kFirstScanBytes);
}

void CDocumentText::ScanPiece(size_t bytes) {
    if (!m_pScanWindow) m_pScanWindow = std::make_unique_for_overwrite<uint8_t[]>(kScanWindowBytes);
    m_nScanned = std::min(bytes, m_Piece.size());
    ScanRecordSpans(std::string_view(reinterpret_cast<const char*>(m_Piece.data()), m_nScanned), TextRule::Stream,
                    m_PieceSpans, m_pScanWindow.get());
}

void CDocumentText::DropPiece() {
    m_Piece.clear();
    m_PieceSpans.clear();
    m_nScanned = 0;
    m_nPieceOffset = -1;
    m_bPieceEof = false;
    m_nPieceBytes = kFirstPieceBytes;
}

bool CDocumentText::WindowFromPiece(int k, int64_t coverTo) {
    if (WindowFromScan(k, coverTo)) return true;
    if (m_nScanned == m_Piece.size()) return false;
    ScanPiece(m_Piece.size());  // the rest of the piece may decide it
    return WindowFromScan(k, coverTo);
}

bool CDocumentText::WindowFromScan(int k, int64_t coverTo) {
    const int64_t window = RecordWindowStart(k);
    if (m_nPieceOffset < 0 || window < m_nPieceOffset) return false;
    const int64_t pieceEnd = m_nPieceOffset + static_cast<int64_t>(m_Piece.size());
    if (window > pieceEnd) return false;
    const bool eof = m_bPieceEof;
    // Offsets below are the window's, as if it had been read on its own from window.
    const int64_t shift = window - m_nPieceOffset;
    const int64_t got = pieceEnd - window;
    // The records are known as far as the piece was scanned: a scanned stretch is cut
    // as a piece of that length would be.
    const int64_t scanned = m_nPieceOffset + static_cast<int64_t>(m_nScanned) - window;
    const bool scannedToEof = eof && m_nScanned == m_Piece.size();
    const size_t index = static_cast<size_t>(shift / kRecord) + (k >= 1 ? 1 : 0);
    // The scanner's cut at a position is certain once the stretch of the position and
    // the byte after it lie in what was scanned (or that reaches the file's end).
    auto certain = [&](int64_t pos) { return scannedToEof || (pos / kRecord + 1) * kRecord + 1 <= scanned; };
    auto show = [&](int64_t available) {
        m_pText = m_Piece.data() + shift;
        m_nAvailable = available;
        m_nWindowOffset = window;
    };
    if (index >= m_PieceSpans.size() || scanned <= 0) {
        if (!scannedToEof) return false;
        show(got);  // the text ends before the record
        m_nRecordStart = m_nRecordEnd = got;
        return true;
    }
    const int64_t spanStart = m_PieceSpans[index].start - shift;
    const int64_t spanEnd = m_PieceSpans[index].end - shift;
    int64_t end = spanStart;  // an empty record holds no candidate
    bool sure = certain(spanStart);
    if (sure && spanEnd > spanStart) {
        const int64_t nextStart = NextTextStart(m_PieceSpans, index);
        if (nextStart >= 0) {
            end = nextStart - shift;
            sure = certain(end);
        } else {
            end = m_PieceSpans.back().end - shift;
            sure = scannedToEof;
        }
    }
    if (!sure) return false;
    // Room for a match running past the record, a hit string, and coverTo; the window
    // shows no more than that (at least a record window and the record after it).
    int64_t need = std::max(kSearchWindowBytes, end + kRecord);
    if (coverTo >= 0) need = std::max(need, coverTo - window + kRecord);
    if (!eof && got < need) return false;
    show(std::min(got, std::max(need, kSearchWindowBytes + kRecord)));
    m_nRecordStart = spanStart;
    m_nRecordEnd = end;
    return true;
}

int CDocumentText::VerifyTermInFile(const std::string& term, int skipOffset, bool indexFoldsAccents, int termIndex,
                                    ICandidateBits& bits,
                                    const CDocumentRef& doc, int firstRecord, int lastRecord, int& record,
                                    int64_t& matchPos) {
    SetDocument(doc);
    const bool streamed = doc.m_nType == kTypeText;
    // A streamed document with its first piece given is opened only when read further.
    const int opened = streamed && HasPiece() ? 0 : Open(true);
    if (opened < 0) return opened;
    int result = 0;
    for (int r = firstRecord; r <= lastRecord; ++r) {
        record = r;
        if (!bits.TermBit(termIndex, r)) continue;
        int64_t pos = 0;
        if (LoadRecordWindow(r - doc.m_nFirstRecord) &&
            MatchTermAt(term, skipOffset, m_pText, m_nAvailable, m_nRecordStart, m_nRecordEnd, pos, nullptr,
                        indexFoldsAccents) == 1) {
            matchPos = DocumentOffset(pos);
            result = 1;
            break;
        }
        bits.ClearTermBit(termIndex, r);
    }
    if (streamed && opened == 1) CloseStreamed();
    return result;
}

}  // namespace tallowfin
