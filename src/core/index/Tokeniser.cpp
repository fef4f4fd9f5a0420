// The code sources of the scanner and the record spans and trigram walks other parts use.
#include "core/index/Tokeniser.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/index/TextScanner.h"

namespace tallowfin {

CCodeTables::CCodeTables() {
    for (int b = 0; b < 256; ++b) {
        auto c = static_cast<unsigned char>(b);
        unsigned char f = FoldChar(c);
        m_Alnum[b] = charclass::IsAlnum(f) ? f : 0;
        m_Punct[b] = charclass::IsPunct(f) ? f : 0;
        m_NotSpace[b] = charclass::IsSpace(c) ? 0 : 0xFF;
        m_Memory[b] = MemoryWordCode(c);
    }
}

const CCodeTables& CodeTables() {
    static const CCodeTables tables;
    return tables;
}

int64_t CMemoryCodes::Fill(uint8_t* out, int64_t max) {
    const CCodeTables& t = CodeTables();
    const auto* text = reinterpret_cast<const uint8_t*>(m_Text.data());
    size_t len = m_Text.size();
    size_t n = std::min(static_cast<size_t>(max), len - m_nPos);
    size_t i = m_nPos, end = m_nPos + n;
    if (m_Rule == TextRule::Memory) {
        for (; i < end; ++i) *out++ = t.m_Memory[text[i]];
    } else {
        size_t last = std::min(end, len - 1);  // positions with a following byte
        for (; i < last; ++i) *out++ = static_cast<uint8_t>(t.m_Alnum[text[i]] | (t.m_Punct[text[i]] & t.m_NotSpace[text[i + 1]]));
        if (i < end) *out++ = t.m_Alnum[text[i]];  // the text's last byte
    }
    m_nPos = end;
    return static_cast<int64_t>(n);
}

namespace {
constexpr size_t kRawBuffer = CFileStreamCodes::kBufferBytes;
}

CFileStreamCodes::CFileStreamCodes(int fd, uint8_t* raw)
    : m_fd(fd), m_pOwned(raw ? nullptr : new uint8_t[kRawBuffer]), m_pRaw(raw ? raw : m_pOwned.get()) {}

int64_t CFileStreamCodes::Prime() {
    if (m_nEnd == m_nStart && !m_bEof && !ReadMore()) return -1;
    return static_cast<int64_t>(m_nEnd - m_nStart);
}

bool CFileStreamCodes::ReadMore() {
    if (m_nStart > 0) {
        std::memmove(m_pRaw, m_pRaw + m_nStart, m_nEnd - m_nStart);
        m_nEnd -= m_nStart;
        m_nStart = 0;
    }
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

int64_t CFileStreamCodes::Fill(uint8_t* out, int64_t max) {
    const CCodeTables& t = CodeTables();
    int64_t done = 0;
    while (done < max) {
        // A code needs the byte after it, or the knowledge that there is none.
        if (m_nEnd - m_nStart < 2 && !m_bEof) {
            if (!ReadMore()) return -1;
        }
        size_t avail = m_nEnd - m_nStart;
        if (avail == 0) break;
        const uint8_t* raw = m_pRaw;
        if (avail == 1) {
            if (!m_bEof) continue;
            out[done++] = t.m_Alnum[raw[m_nStart]];
            ++m_nStart;
            continue;
        }
        size_t n = std::min(avail - 1, static_cast<size_t>(max - done));
        uint8_t* o = out + done;
        const uint8_t* p = raw + m_nStart;
        for (size_t k = 0; k < n; ++k) o[k] = static_cast<uint8_t>(t.m_Alnum[p[k]] | (t.m_Punct[p[k]] & t.m_NotSpace[p[k + 1]]));
        m_nStart += n;
        done += static_cast<int64_t>(n);
    }
    return done;
}

namespace {

struct CSpanSink {
    static constexpr bool kWantsTrigrams = false;
    std::vector<RecordSpan>& m_Spans;

    void Trigram(uint8_t, uint8_t, uint8_t) {}
    int NewRecord() { return 0; }
    void RecordStarted(int64_t record, int64_t start, int64_t previousEnd) {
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

struct CTrigramSink {
    static constexpr bool kWantsTrigrams = true;
    const TrigramCallback& m_Fn;
    int64_t m_nRecord = 0;

    void Trigram(uint8_t c1, uint8_t c2, uint8_t c3) { m_Fn(m_nRecord, c1, c2, c3); }
    int NewRecord() { return 0; }
    void RecordStarted(int64_t record, int64_t, int64_t) { m_nRecord = record; }
    void ChunkRead(int64_t) {}
    void StretchEntered(int64_t) {}
    bool CutOff() const { return false; }
    int End(int64_t, int64_t) { return 0; }
};

}  // namespace

std::vector<RecordSpan> ScanRecordSpans(std::string_view text, TextRule rule) {
    std::vector<RecordSpan> spans{{0, 0}};
    CMemoryCodes codes(text, rule);
    CSpanSink sink{spans};
    CTextScanner<CSpanSink> scanner(codes, rule, static_cast<int64_t>(text.size()));
    scanner.Run(sink);
    return spans;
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
