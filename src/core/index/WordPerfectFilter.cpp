// The WordPerfect text filter: one pass over the document area of the file held in
// memory, plus one excursion per sub-document reference. The file layout is drawn
// in WordPerfectFilter.h.
#include "core/index/WordPerfectFilter.h"

#include <array>
#include <climits>

#include "core/app/TallowfinApp.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"

namespace tallowfin {

namespace {

// ---------------------------------------------------------------------------------
// The characters of code 0xF0 (character set, character). This table is the one
// place that knows them: a set with no table, and every character a set's table
// leaves at 0, reads as a blank. Only the ASCII part of set 0 is mapped so far; the
// multinational sets are added here as further rows.
// ---------------------------------------------------------------------------------
using CharacterSetTable = std::array<char, 256>;

constexpr CharacterSetTable MakeAsciiSet() {
    CharacterSetTable t{};
    for (int ch = 0x20; ch <= 0x7E; ++ch) t[static_cast<size_t>(ch)] = static_cast<char>(ch);
    return t;
}

constexpr CharacterSetTable kAsciiSet = MakeAsciiSet();

// Indexed by the character set number.
constexpr const CharacterSetTable* kCharacterSets[] = {
    &kAsciiSet,  // 0: ASCII
};

char WPCharacter(unsigned char set, unsigned char ch) {
    if (set >= std::size(kCharacterSets) || kCharacterSets[set] == nullptr) return ' ';
    char mapped = (*kCharacterSets[set])[ch];
    return mapped != 0 ? mapped : ' ';
}

// The file as a byte stream that never reads outside its bytes: Get() gives -1 at
// the end, and every skip stops there.
class CByteStream {
public:
    explicit CByteStream(std::string_view file)
        : m_p(reinterpret_cast<const unsigned char*>(file.data())), m_nSize(file.size()) {}

    int Get() { return m_nPos < m_nSize ? m_p[m_nPos++] : -1; }
    bool AtEnd() const { return m_nPos >= m_nSize; }
    size_t Tell() const { return m_nPos; }
    size_t Size() const { return m_nSize; }
    void Seek(uint64_t pos) { m_nPos = pos < m_nSize ? static_cast<size_t>(pos) : m_nSize; }
    // Reads and discards n bytes (nothing when n is 0 or negative).
    void Skip(int64_t n) {
        if (n > 0) Seek(m_nPos + static_cast<uint64_t>(n));
    }
    // Reads and discards bytes until a byte equal to b has been read.
    void SkipPast(int b) {
        while (m_nPos < m_nSize) {
            if (m_p[m_nPos++] == b) return;
        }
    }
    // A 4-byte unsigned little-endian value; false (at the end) when the file ends first.
    bool Get32(uint64_t& value) {
        if (m_nSize - m_nPos < 4) {
            m_nPos = m_nSize;
            return false;
        }
        const unsigned char* q = m_p + m_nPos;
        value = q[0] | (uint32_t{q[1]} << 8) | (uint32_t{q[2]} << 16) | (uint32_t{q[3]} << 24);
        m_nPos += 4;
        return true;
    }

private:
    const unsigned char* m_p;
    size_t m_nSize;
    size_t m_nPos = 0;
};

// The text being written, never longer than its capacity (the file length): a file
// that repeats a reference to one large sub-document cannot make it grow beyond.
class CTextSink {
public:
    CTextSink(std::string& text, size_t capacity) : m_text(text), m_nCapacity(capacity) {
        m_text.clear();
        m_text.reserve(capacity);
    }
    void Put(char c) {
        if (m_text.size() < m_nCapacity) m_text.push_back(c);
    }
    bool Full() const { return m_text.size() >= m_nCapacity; }

private:
    std::string& m_text;
    size_t m_nCapacity;
};

class CWPDFilter {
public:
    // Without an application (app null) the filter writes no log line.
    CWPDFilter(CTallowfinApp* app, std::string_view file, std::string& text)
        : m_app(app), m_bLog(app && app->m_bCreateLogfile), m_in(file), m_out(text, file.size()),
          m_nExcursionBudget(file.size()) {}

    void Run(uint32_t docOffset);

private:
    bool HandleCode(int c, int& next);
    void SubDocument();
    void SubDocumentText(uint64_t end);
    void Trace(const char* fmt, int code) {
        if (m_bLog) m_app->LogWrite(Format(fmt, static_cast<unsigned>(code)));
    }

    CTallowfinApp* m_app;
    bool m_bLog;
    CByteStream m_in;
    CTextSink m_out;
    // Sub-document bytes that may still be read: as many as the file holds, so that
    // repeated references cannot make one pass over a small file endless.
    uint64_t m_nExcursionBudget;
};

void CWPDFilter::Run(uint32_t docOffset) {
    m_in.Seek(docOffset);
    if (m_bLog) m_app->LogWrite("\nStart filter:");
    int c = m_in.Get();
    while (c >= 0 && !m_out.Full()) {
        int next = -1;
        if (HandleCode(c, next)) {
            c = next;  // the byte after 0xD0/0xD2 is itself the next code
        } else {
            c = m_in.Get();
        }
    }
}

// Handles one code of the document area. Returns true when the code hands back a
// byte it has read (in next) to be handled as the following code.
bool CWPDFilter::HandleCode(int c, int& next) {
    if (c >= 0x21 && c <= 0x7E) {
        m_out.Put(static_cast<char>(c));
        return false;
    }
    if (c < 0x80) return false;  // controls and the blank 0x20 are dropped
    if (c >= 0xD0) Trace("\nc=%x", c);
    switch (c) {
    case 0x80:
    case 0x81:
        m_out.Put(' ');
        return false;
    case 0x84:
        m_out.Put('-');
        return false;
    case 0x88:
    case 0x89:
        m_out.Put('\n');
        return false;
    case 0xE0: {
        m_out.Put('\t');
        int s = m_in.Get();
        int n = m_in.Get();
        if (s < 0 || n < 0) return false;
        m_in.Skip(n - 3);
        return false;
    }
    case 0xE1:
    case 0xE2: {
        int s = m_in.Get();
        int n = m_in.Get();
        if (s < 0 || n < 0) return false;
        m_in.Skip(n - 3);
        return false;
    }
    case 0xF0: {
        int a = m_in.Get();
        int b = m_in.Get();
        int closing = m_in.Get();
        if (a < 0 || b < 0 || closing < 0) return false;
        m_out.Put(WPCharacter(static_cast<unsigned char>(b), static_cast<unsigned char>(a)));
        return false;
    }
    case 0xF1:
    case 0xF2:
    case 0xF3:
    case 0xFB:
    case 0xFC:
    case 0xFF:
        m_in.SkipPast(c);
        return false;
    case 0xD0:
    case 0xD2: {
        int s = m_in.Get();
        int n = m_in.Get();  // read, and dropped, also when s is taken as the next code
        if (s < 0 || n < 0) return false;
        Trace("c=%x", s);
        if (s > 28) {
            next = s;
            return true;
        }
        switch (s) {
        case 0: case 17: case 18: case 19:
            break;
        case 10:
            m_out.Put('\t');
            m_out.Put('|');
            m_out.Put(' ');
            break;
        case 20: case 21: case 22:
            m_out.Put(' ');
            break;
        default:  // 1-9, 11-16, 23-28
            m_out.Put('\n');
            break;
        }
        m_in.Skip(n - 3);
        return false;
    }
    case 0xD7:
        SubDocument();
        return false;
    default:
        break;
    }
    if (c >= 0xB4 && c <= 0xCF) {
        m_out.Put('\n');
    } else if (c == 0xD1 || (c >= 0xD3 && c <= 0xDF)) {
        int s = m_in.Get();
        int n = m_in.Get();
        if (s >= 0 && n >= 0) m_in.Skip(n - 3);
    }
    return false;
}

// Code 0xD7: either a counted skip, or a reference whose sub-document text is
// inserted here before the main text goes on after the reference.
void CWPDFilter::SubDocument() {
    int s = m_in.Get();
    if (s < 0) return;
    if (s != 0) {
        int n = m_in.Get();
        if (n < 0 || m_in.Get() < 0) return;
        m_in.Skip(n - 5);
        return;
    }
    int n = m_in.Get();
    if (n < 0) return;
    m_in.Skip(3);
    int lo = m_in.Get();
    int hi = m_in.Get();
    if (lo < 0 || hi < 0) return;
    const uint64_t k = static_cast<uint64_t>(lo) + 256u * static_cast<uint64_t>(hi);
    const size_t back = m_in.Tell();

    uint64_t P = 0, Q = 0, L = 0;
    m_in.Seek(512 + 14 * k + 10);
    if (m_in.Get32(P)) {
        m_in.Seek(P);
        m_in.Skip(2);
        if (m_in.Get32(Q) && m_in.Get32(L)) {
            m_in.Seek(P + Q);
            SubDocumentText(P + Q + L);
        }
    }
    m_in.Seek(back);
    m_in.Skip(static_cast<int64_t>(n) - 8);
}

void CWPDFilter::SubDocumentText(uint64_t end) {
    const size_t start = m_in.Tell();
    if (end > m_in.Size()) end = m_in.Size();
    if (end <= start) return;
    if (end - start > m_nExcursionBudget) end = start + m_nExcursionBudget;
    while (m_in.Tell() < end && !m_out.Full()) {
        const int x = m_in.Get();
        if (x >= 0xD0 && x <= 0xE2) {
            Trace("cx=%x", x);
            int s = m_in.Get();
            int n = m_in.Get();
            if (s < 0 || n < 0) break;
            m_in.Skip(n - 3);
        } else if (x >= 0x1F && x <= 0x7E) {
            m_out.Put(static_cast<char>(x));
        } else if (x == 0x80 || x == 0x81) {
            m_out.Put(' ');
        } else if (x == 0x84) {
            m_out.Put('-');
        } else if (x == 0x88 || x == 0x89 || (x >= 0xB4 && x <= 0xCF)) {
            m_out.Put('\n');
        } else if (x == 0xF2 || x == 0xF3) {
            Trace("cx=%x", x);
            if (m_in.Get() < 0) break;
            m_out.Put(' ');
            m_in.SkipPast(x);
        } else if (x >= 0xF0) {
            Trace("cx=%x", x);
            m_in.SkipPast(x);
        }
    }
    const size_t used = m_in.Tell() - start;
    m_nExcursionBudget = used < m_nExcursionBudget ? m_nExcursionBudget - used : 0;
}

void LogLine(CTallowfinApp& app, const std::string& line) {
    if (app.m_bCreateLogfile) app.LogWrite(line);
}

// Reads the whole file; false when it cannot be opened or read.
bool ReadFile(const std::string& path, std::string& bytes, int* fd = nullptr) {
    CFile file;
    if (!file.Open(path, OpenMode::Read, Share::Shared)) return false;
    const int64_t size = file.Size();
    // The text length is an int, and the indexer's buffer is the file length + 10.
    if (size < 0 || size > INT_MAX - 10) return false;
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && !file.ReadExact(bytes.data(), bytes.size())) return false;
    if (fd) *fd = file.Fd();
    return true;
}

}  // namespace

bool IsWordPerfectFile(const std::string& path) {
    CFile file;
    if (!file.Open(path, OpenMode::Read, Share::Shared)) return false;
    char head[4];
    return file.ReadAt(0, head, sizeof head) == 4 && head[1] == 'W' && head[2] == 'P' && head[3] == 'C';
}

int64_t WPDDocumentOffset(std::string_view file) {
    if (file.size() < 9 || file.substr(1, 3) != "WPC") return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(file.data());
    const uint32_t offset = p[4] | (uint32_t{p[5]} << 8) | (uint32_t{p[6]} << 16) | (uint32_t{p[7]} << 24);
    if (p[8] != 1 || offset == 0) return -1;
    return offset;
}

int ExtractWPDText(CTallowfinApp& app, std::string_view file, uint32_t docOffset, std::string& text) {
    text.clear();
    if (docOffset == 0) return -1;
    CWPDFilter filter(&app, file, text);
    filter.Run(docOffset);
    return static_cast<int>(text.size());
}

int ExtractWPDTextQuietly(std::string_view file, std::string& text) {
    text.clear();
    const int64_t docOffset = WPDDocumentOffset(file);
    if (docOffset <= 0) return -1;
    CWPDFilter filter(nullptr, file, text);
    filter.Run(static_cast<uint32_t>(docOffset));
    return 1;
}

int InitializeWPDDocument(CTallowfinApp& app, const std::string& path, std::string& text, std::string* reason) {
    text.clear();
    std::string bytes;
    int fd = -1;
    if (!ReadFile(path, bytes, &fd)) {
        LogLine(app, Format("\nCould not open file:\n\t%s", path.c_str()));
        return -1;
    }
    const int64_t docOffset = WPDDocumentOffset(bytes);
    if (docOffset < 0) {
        if (reason) *reason = kNotWordPerfectReason;
        return -1;
    }
    if (app.m_bCreateLogfile) {
        app.LogWrite(Format("\nInitializeWPDDocument f=%x docSize=%d docoffset=%d", static_cast<unsigned>(fd),
                            static_cast<int>(bytes.size() + 10), static_cast<int>(docOffset)));
    }
    const int length = ExtractWPDText(app, bytes, static_cast<uint32_t>(docOffset), text);
    LogLine(app, Format("\nExtractWPDText docsize=%d", length));
    return 1;
}

int LoadWPDDocument(CTallowfinApp& app, const std::string& path, std::string& text) {
    text.clear();
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        app.Prompt().Show(Format("%s\nCould not open the WordPerfect file.\n", path.c_str()));
        return -1;
    }
    const int64_t docOffset = WPDDocumentOffset(bytes);
    if (docOffset < 0) {
        app.Prompt().Show(Format("%s\n%s\n", path.c_str(), kNotWordPerfectReason));
        return -1;
    }
    ExtractWPDText(app, bytes, static_cast<uint32_t>(docOffset), text);
    return 1;
}

}  // namespace tallowfin
