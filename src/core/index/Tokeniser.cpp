// The code sources of the scanner and the record spans and trigram walks other parts use.
#include "core/index/Tokeniser.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/index/CaseFold.h"
#include "core/index/TextScanner.h"

namespace tallowfin {

// The stream code of a byte is m_Alnum[b] | (m_Punct[b] & m_NotSpace[next]), without a branch:
// m_NotSpace is a mask of 0 or 0xFF, looked up by the unfolded byte. m_Letter knows capitals only,
// so it expects a code already folded: 'C' gives 2, 'c' gives 0xFF.
CCodeTables::CCodeTables() {
    for (int b = 0; b < 256; ++b) {
        auto c = static_cast<unsigned char>(b);
        unsigned char f = FoldChar(c);
        m_Alnum[b] = charclass::IsAlnum(f) ? f : 0;
        m_Punct[b] = charclass::IsPunct(f) ? f : 0;
        m_NotSpace[b] = charclass::IsSpace(c) ? 0 : 0xFF;
        m_Memory[b] = MemoryWordCode(c);
        m_Letter[b] = (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b - 'A') : 0xFF;
    }
}

// Built at the first call; the language makes that initialisation happen once even when several
// threads arrive together.
const CCodeTables& CodeTables() {
    static const CCodeTables tables;
    return tables;
}

namespace {

// Stream codes of p[0..n-1]; p[n] must be readable (it is the byte after the last).
// Sixteen ASCII bytes at a time; a group holding a byte of 0x80 or more goes through
// the tables.
void StreamCodes(const uint8_t* p, size_t n, uint8_t* out) {
    const CCodeTables& t = CodeTables();
    size_t i = 0;
#if defined(__SSE2__)
    // The comparisons are signed and exclusive, hence lo - 1 and hi + 1. A byte of 0x80 or more
    // counts as negative and falls in none of the ranges used here.
    auto range = [](__m128i v, char lo, char hi) {
        return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(hi + 1))));
    };
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(v) != 0) {
            for (size_t k = i; k < i + 16; ++k) out[k] = static_cast<uint8_t>(t.m_Alnum[p[k]] | (t.m_Punct[p[k]] & t.m_NotSpace[p[k + 1]]));
            continue;
        }
        // The same sixteen positions moved on by one, so each lane holds the byte that follows.
        // Its last lane may be p[n], the reason that byte must be readable. It may also be 0x80 or
        // more, and then counts as no white space.
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        __m128i lower = range(v, 'a', 'z');
        __m128i alnum = _mm_or_si128(_mm_or_si128(lower, range(v, 'A', 'Z')), range(v, '0', '9'));
        __m128i punct = _mm_andnot_si128(alnum, range(v, 0x21, 0x7E));
        __m128i nextSpace = _mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8(' ')), range(next, 0x09, 0x0D));
        // Punctuation survives only where the next byte is not white space: in "a.b" the full stop
        // keeps its code, in "a. b" it becomes 0.
        __m128i word = _mm_or_si128(alnum, _mm_andnot_si128(nextSpace, punct));
        __m128i folded = _mm_sub_epi8(v, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(folded, word));
    }
#endif
    for (; i < n; ++i) out[i] = static_cast<uint8_t>(t.m_Alnum[p[i]] | (t.m_Punct[p[i]] & t.m_NotSpace[p[i + 1]]));
}

}  // namespace

// Corrects codes that the byte tables have already put in out, and leaves alone those that are
// right, so it has to run after them. out[0] belongs to text[from], while n bounds the whole
// readable text, so characters crossing from or to are still classified whole. Returns true when
// it met a byte that is not valid UTF-8.
bool Utf8Codes(const uint8_t* text, size_t n, size_t from, size_t to, TextRule rule, uint8_t* out) {
    const bool stream = rule == TextRule::Stream;
    bool invalid = false;
    // from may fall inside a character. Starting at that character's first byte can put i before
    // from, so the writes below test their position.
    size_t i = charclass::CharStart(text, n, from);
    unsigned char folded[4];
    while (i < to) {
#if defined(__SSE2__)
        // Seventeen ASCII bytes: the first sixteen keep the codes of the byte tables.
        while (i + 17 <= n && i + 16 <= to &&
               (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i))) |
                _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1)))) == 0)
            i += 16;
        if (i >= to) break;
#endif
        const uint8_t b = text[i];
        if (b < 0x80) {
            // Punctuation before a multi-byte white-space character ends the stream word.
            if (stream && i >= from && i + 1 < n && text[i + 1] >= 0xC2 && charclass::IsPunct(b)) {
                int length = 0;
                if (charclass::ClassAt(text + i + 1, n - i - 1, length) & charclass::kSpace) out[i - from] = 0;
            }
            ++i;
            continue;
        }
        int length = 0;
        const uint8_t cls = charclass::ClassAt(text + i, n - i, length);
        if (length == 1) {  // not valid UTF-8: a letter, folded by the byte table
            invalid = true;
            ++i;
            continue;
        }
        const size_t len = static_cast<size_t>(length);
        bool word = false;
        int foldedLength = length;
        if (cls & charclass::kAlpha) {
            word = true;
            FoldCharacter(text + i, n - i, true, folded, foldedLength);
        } else if ((cls & charclass::kPunct) && stream && i + len < n) {
            // Multi-byte punctuation is kept, unfolded, only under the stream rule and with a
            // character after it that is not white space. At the end of the text, or under the
            // memory rule, all its bytes become 0.
            int nextLength = 0;
            word = !(charclass::ClassAt(text + i + len, n - i - len, nextLength) & charclass::kSpace);
            std::copy(text + i, text + i + len, folded);
        }
        for (size_t k = 0; k < len; ++k) {
            const size_t at = i + k;
            // Only the part inside the range is written. When from points at the A9 of é (C3 A9),
            // i is from - 1, the 'E' is dropped as the earlier range's code, and out[0] becomes
            // kSkipCode.
            if (at >= from && at < to) out[at - from] = !word ? 0 : static_cast<int>(k) < foldedLength ? folded[k] : kSkipCode;
        }
        i += len;
    }
    return invalid;
}

void TextCodes(std::string_view text, TextRule rule, uint8_t* out) {
    // The order matters: this call writes every position, the next only those where whole
    // characters give another code.
    ByteCodes(text, 0, text.size(), rule, out);
    Utf8Codes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, text.size(), rule, out);
}

void ByteCodes(std::string_view text, size_t from, size_t to, TextRule rule, uint8_t* out) {
    const CCodeTables& t = CodeTables();
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    size_t i = from;
    if (rule == TextRule::Memory) {
        for (; i < to; ++i) *out++ = t.m_Memory[p[i]];
        return;
    }
    // For an empty text size() - 1 wraps to the largest size_t, but to is then 0, so last is 0 and
    // nothing is read or written.
    size_t last = std::min(to, text.size() - 1);  // positions with a following byte
    if (last > i) {
        StreamCodes(p + i, last - i, out);
        out += last - i;
        i = last;
    }
    // Reached only when the range includes the text's last byte. With nothing after it,
    // punctuation is a separator there, so m_Alnum alone decides.
    if (i < to) *out = t.m_Alnum[p[i]];  // the text's last byte
}

// Passes the whole text with a range, not a slice, so that a character cut by the end of one call
// is judged the same in both calls. Returns 0 once the text is used up.
int64_t CMemoryCodes::Fill(uint8_t* out, int64_t max) {
    size_t n = std::min(static_cast<size_t>(max), m_Text.size() - m_nPos);
    size_t end = m_nPos + n;
    ByteCodes(m_Text, m_nPos, end, m_Rule, out);
    Utf8Codes(reinterpret_cast<const uint8_t*>(m_Text.data()), m_Text.size(), m_nPos, end, m_Rule, out);
    m_nPos = end;
    return static_cast<int64_t>(n);
}

namespace {
constexpr size_t kRawBuffer = CFileStreamCodes::kBufferBytes;
}

// A buffer handed in stays the caller's and must hold kBufferBytes; without one the object owns
// its own. m_pRaw is set from m_pOwned, so m_pOwned has to be initialised first.
CFileStreamCodes::CFileStreamCodes(int fd, uint8_t* raw)
    : m_fd(fd), m_pOwned(raw ? nullptr : new uint8_t[kRawBuffer]), m_pRaw(raw ? raw : m_pOwned.get()) {}

// Reads only when nothing is buffered, and consumes nothing: Fill starts at the same bytes. 0
// means an empty stream, -1 a failed read.
int64_t CFileStreamCodes::Prime() {
    if (m_nEnd == m_nStart && !m_bEof && !ReadMore()) return -1;
    return static_cast<int64_t>(m_nEnd - m_nStart);
}

bool CFileStreamCodes::ReadMore() {
    // The last bytes before m_nStart stay: a letter that began there is folded whole.
    const size_t keep = std::min<size_t>(m_nStart, kLookBehind);
    // Moves the unread bytes and the kept ones before them to the front, so that m_nStart becomes
    // keep and the rest of the buffer is free.
    if (m_nStart > keep) {
        std::memmove(m_pRaw, m_pRaw + m_nStart - keep, m_nEnd - m_nStart + keep);
        m_nEnd -= m_nStart - keep;
        m_nStart = keep;
    }
    // read may return less than asked for, so this goes on until the buffer is full or the file
    // ends. Fill relies on it: after a success there is either enough look-ahead or m_bEof is set.
    while (m_nEnd < kRawBuffer) {
        ssize_t n = ::read(m_fd, m_pRaw + m_nEnd, kRawBuffer - m_nEnd);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_bError = true;
            return false;
        }
        if (n == 0) {
            m_bEof = true;
            break;
        }
        m_nEnd += static_cast<size_t>(n);
        m_nRead += n;
    }
    return true;
}

// Returns fewer than max codes only at the end of the file. A failed read gives -1 even when codes
// were already written to out.
int64_t CFileStreamCodes::Fill(uint8_t* out, int64_t max) {
    const CCodeTables& t = CodeTables();
    int64_t done = 0;
    while (done < max) {
        // A code needs the character after it, or the knowledge that there is none
        // (up to three bytes of its own character and three of the next).
        if (m_nEnd - m_nStart < kLookAhead + 1 && !m_bEof) {
            if (!ReadMore()) return -1;
            continue;
        }
        size_t avail = m_nEnd - m_nStart;
        if (avail == 0) break;
        const uint8_t* raw = m_pRaw;
        uint8_t* o = out + done;
        // Only possible at the end of the file, since the test above otherwise demands more bytes.
        // StreamCodes would read the byte after it, and there is none.
        if (avail == 1) {  // the file's last byte
            o[0] = t.m_Alnum[raw[m_nStart]];
            if (Utf8Codes(raw, m_nEnd, m_nStart, m_nStart + 1, TextRule::Stream, o)) m_bInvalidUtf8 = true;
            ++m_nStart;
            ++done;
            continue;
        }
        // Holds back the look-ahead, or one byte at the end of the file, so p[n] is always a byte
        // that was read. With 10 bytes left at the end and room for them, 9 are coded here and the
        // tenth by the branch above.
        size_t n = std::min(avail - (m_bEof ? 1 : kLookAhead), static_cast<size_t>(max - done));
        const uint8_t* p = raw + m_nStart;
        StreamCodes(p, n, o);
        // The bounds are those of the buffer, not of this step, so the look-behind and look-ahead
        // bytes complete characters at either edge.
        if (Utf8Codes(raw, m_nEnd, m_nStart, m_nStart + n, TextRule::Stream, o)) m_bInvalidUtf8 = true;
        m_nStart += n;
        done += static_cast<int64_t>(n);
    }
    return done;
}

namespace {

// Expects m_Spans to hold the first record's span already, since it writes to back() straight
// away; both callers assign one span before the scan.
struct CSpanSink {
    static constexpr bool kWantsTrigrams = false;
    std::vector<RecordSpan>& m_Spans;

    void Trigram(uint8_t, uint8_t, uint8_t, int) {}
    int NewRecord() { return 0; }
    void RecordStarted(int64_t record, int64_t start, int64_t previousEnd) {
        // Closes the record before, then adds spans up to the new number. If record 3 follows
        // record 0 and starts at 900, records 1, 2 and 3 all become {900, 900}, and only 3, now
        // the last, has its end moved later.
        m_Spans.back().end = previousEnd;
        while (static_cast<int64_t>(m_Spans.size()) <= record) m_Spans.push_back({start, start});
    }
    void ChunkRead(int64_t) {}
    void StretchEntered(int64_t) {}
    bool CutOff() const { return false; }
    int End(int64_t, int64_t end) {
        m_Spans.back().end = end;
        return 0;
    }
};

// Trigrams carry the number of the last record reported as started, 0 until then. The callback is
// held by reference and must outlive the scan.
struct CTrigramSink {
    static constexpr bool kWantsTrigrams = true;
    const TrigramCallback& m_Fn;
    int64_t m_nRecord = 0;

    void Trigram(uint8_t c1, uint8_t c2, uint8_t c3, int) { m_Fn(m_nRecord, c1, c2, c3); }
    int NewRecord() { return 0; }
    void RecordStarted(int64_t record, int64_t, int64_t) { m_nRecord = record; }
    void ChunkRead(int64_t) {}
    void StretchEntered(int64_t) {}
    bool CutOff() const { return false; }
    int End(int64_t, int64_t) { return 0; }
};

}  // namespace

std::vector<RecordSpan> ScanRecordSpans(std::string_view text, TextRule rule) {
    std::vector<RecordSpan> spans;
    ScanRecordSpans(text, rule, spans, nullptr);
    return spans;
}

void ScanRecordSpans(std::string_view text, TextRule rule, std::vector<RecordSpan>& spans, uint8_t* window) {
    // Callers size their window by the header's constant, so the build stops if the scanner's own
    // size moves away from it.
    static_assert(kScanWindowBytes == CTextScanner<CSpanSink>::kWindowBytes);
    spans.assign(1, RecordSpan{});
    CMemoryCodes codes(text, rule);
    CSpanSink sink{spans};
    CTextScanner<CSpanSink> scanner(codes, rule, static_cast<int64_t>(text.size()), window);
    scanner.Run(sink);
}

bool ScanFileRecordSpans(const std::string& path, std::vector<RecordSpan>& spans) {
    spans.assign(1, RecordSpan{});
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    CFileStreamCodes codes(fd);
    CSpanSink sink{spans};
    CTextScanner<CSpanSink> scanner(codes, TextRule::Stream, -1);
    int rc = scanner.Run(sink);
    ::close(fd);
    // An empty file is refused by its byte count, as its scan can end without an error. The spans
    // are cleared so that no half-built list is left with a false result.
    if (rc != kScanDone || codes.BytesRead() == 0) {
        spans.clear();
        return false;
    }
    return true;
}

void ScanTrigrams(std::string_view text, TextRule rule, const TrigramCallback& fn) {
    CMemoryCodes codes(text, rule);
    CTrigramSink sink{fn};
    CTextScanner<CTrigramSink> scanner(codes, rule, static_cast<int64_t>(text.size()));
    scanner.Run(sink);
}

}  // namespace tallowfin
