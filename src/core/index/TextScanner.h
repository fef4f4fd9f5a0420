// The scanner that cuts a document's text into records and words: one loop shared by
// the indexer (IndexDoc), the record spans the search engine reads, and the tests.
//
// The scanner behaves as the reader of 256-byte chunks does (a stream document is read
// chunk by chunk into a 321-byte buffer whose byte 64 keeps the last byte of the chunk
// before), but reads through a large window beneath that logic:
//   - a record boundary is noticed when the reader enters a new 256-byte stretch and
//     takes effect at the next separator (for a stream, one that is not the first byte
//     of its chunk), so a word is never split between records;
//   - the new record rewinds (a stream to the last byte of the chunk before, memory to
//     the first byte of the stretch), skips the word that straddles the boundary and
//     reads the words since the boundary again;
//   - the new record takes the number of the stretch in which it starts; the numbers a
//     long word passed over are empty records;
//   - a stream ends when a read finds no more bytes, a memory text when a separator
//     at or past its last byte is read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/index/Tokeniser.h"

namespace tallowfin {

// Delivers the codes of a text in order: the folded code of each word character and 0
// for each separator. Word characters are decided per character (CharClass.h): every
// byte of a multi-byte character is a word character or a separator as its character
// is; a UTF-8 letter is folded first (CaseFold.h, accents and case), so its first bytes
// give the codes of its folded bytes and a byte the fold freed gives kSkipCode, which the
// scanner passes over inside its word; the other bytes of a valid multi-byte character
// give their own value. A byte that is not valid UTF-8 gives its code of the folding table.
class ICodeSource {
public:
    virtual ~ICodeSource() = default;
    // Writes the codes of the next positions into out, exactly max of them (a multiple
    // of 256) unless the text ends first. Returns the count (0 at the end), -1 when the
    // text cannot be read.
    virtual int64_t Fill(uint8_t* out, int64_t max) = 0;
};

// Table of stream codes by byte: the folded code of a letter or digit; and the folded
// code of punctuation, which is a word character only before a non-blank byte.
struct CCodeTables {
    uint8_t m_Alnum[256];
    uint8_t m_Punct[256];
    uint8_t m_NotSpace[256];  // 0xFF when the byte is not white space
    uint8_t m_Memory[256];
    uint8_t m_Letter[256];    // 'A'-'Z' as 0-25, 0xFF for every other code
    CCodeTables();
};
const CCodeTables& CodeTables();

// The codes of positions from..to-1 of text by the byte tables alone, before
// Utf8Codes corrects those that depend on UTF-8.
void ByteCodes(std::string_view text, size_t from, size_t to, TextRule rule, uint8_t* out);
// Corrects the codes of positions from..to-1 of text[0..n) in out[0..to-from): every
// byte of a valid multi-byte character gets the code of its character's class and
// fold, and by the stream rule ASCII punctuation before a multi-byte white-space
// character becomes a separator. Characters that begin before from (up to three
// bytes) and the character after each punctuation character are looked at; n must be
// the end of the text or lie at least seven bytes past to. True when a byte 0x80-0xFF
// that is not valid UTF-8 was met.
bool Utf8Codes(const uint8_t* text, size_t n, size_t from, size_t to, TextRule rule, uint8_t* out);

// Codes of a text held in memory, by either rule.
class CMemoryCodes : public ICodeSource {
public:
    CMemoryCodes(std::string_view text, TextRule rule) : m_Text(text), m_Rule(rule) {}
    int64_t Fill(uint8_t* out, int64_t max) override;

private:
    std::string_view m_Text;
    TextRule m_Rule;
    size_t m_nPos = 0;
};

// Codes of a file read as a stream document, through a large buffer. The file
// descriptor stays the caller's.
class CFileStreamCodes : public ICodeSource {
public:
    static constexpr size_t kBufferBytes = 256 * 1024;
    // raw: a buffer of kBufferBytes the caller keeps for many documents, or null.
    explicit CFileStreamCodes(int fd, uint8_t* raw = nullptr);
    // Reads the first bytes of the file: their count, 0 when the file is empty, -1 when
    // it cannot be read.
    int64_t Prime();
    int64_t Fill(uint8_t* out, int64_t max) override;
    // Bytes read from the file so far.
    int64_t BytesRead() const { return m_nRead; }
    // True when the codes given so far met a byte that is not valid UTF-8.
    bool SawInvalidUtf8() const { return m_bInvalidUtf8; }

private:
    static constexpr size_t kLookBehind = 3;  // bytes of a character before the next code
    static constexpr size_t kLookAhead = 7;   // bytes of a character and the next after its first
    bool ReadMore();

    int m_fd;
    std::unique_ptr<uint8_t[]> m_pOwned;
    uint8_t* m_pRaw;
    size_t m_nStart = 0, m_nEnd = 0;  // unconsumed raw bytes
    bool m_bEof = false;
    bool m_bError = false;
    bool m_bInvalidUtf8 = false;
    int64_t m_nRead = 0;
};

enum : int { kScanDone = 0, kScanReadError = -1, kScanSinkError = -2 };

// The scanner over a code source. Sink receives the events:
//   static constexpr bool kWantsTrigrams;
//   void Trigram(uint8_t c1, uint8_t c2, uint8_t c3, int letters);
//                                                              a trigram of the current record;
//                                                              letters is its letter-trigram index
//                                                              (first x 676 + second x 26 + third)
//                                                              when all three are 'A'-'Z', else -1
//   int NewRecord();                                           the current record ended and the
//                                                              next number begins; <0 stops the scan
//   void RecordStarted(int64_t record, int64_t start, int64_t previousEnd);
//                                                              after the NewRecord calls of one boundary
//   void ChunkRead(int64_t bytes);                             stream: a chunk was read (bytes in it)
//   void StretchEntered(int64_t bytes);                        memory: a boundary set the flag
//   bool CutOff() const;                                       stream: treat the stream as ended
//   int End(int64_t record, int64_t end);                      the document ended in this record
template <class Sink>
class CTextScanner {
public:
    static constexpr int64_t kWindow = 256 * 1024;
    static constexpr size_t kWindowBytes = kWindow + 512;

    // memoryLength: the text length for the memory rule (ignored for a stream). window:
    // a buffer of kWindowBytes the caller keeps for many documents, or null.
    CTextScanner(ICodeSource& source, TextRule rule, int64_t memoryLength, uint8_t* window = nullptr)
        : m_Source(source), m_Rule(rule), m_nLength(memoryLength),
          m_pOwned(window ? nullptr : new uint8_t[kWindowBytes]), m_pCode(window ? window : m_pOwned.get()) {}

    int Run(Sink& sink);

private:
    // Makes position i available (i == m_nValid) or finds the end of the text.
    int Refill();
    uint8_t Code(int64_t i) const { return m_pCode[i - m_nBase]; }

    ICodeSource& m_Source;
    TextRule m_Rule;
    int64_t m_nLength;
    std::unique_ptr<uint8_t[]> m_pOwned;
    uint8_t* m_pCode;
    int64_t m_nBase = 0;   // position of m_pCode[0]
    int64_t m_nValid = 0;  // positions below hold codes
    int64_t m_nTotal = -1; // the text's length once its end was seen
};

template <class Sink>
int CTextScanner<Sink>::Refill() {
    if (m_nTotal >= 0) return 0;
    // A later record can rewind at most to the byte before the stretch of the last
    // position read; keep from there.
    int64_t keepFrom = 0;
    if (m_nValid > 0) keepFrom = std::max<int64_t>(0, ((m_nValid - 1) & ~int64_t{255}) - 1);
    int64_t keep = m_nValid - keepFrom;
    if (keep > 0 && keepFrom > m_nBase) std::memmove(m_pCode, m_pCode + (keepFrom - m_nBase), static_cast<size_t>(keep));
    if (keepFrom > m_nBase) m_nBase = keepFrom;
    int64_t n = m_Source.Fill(m_pCode + (m_nValid - m_nBase), kWindow);
    if (n < 0) return -1;
    m_nValid += n;
    if (n < kWindow) m_nTotal = m_nValid;
    return 0;
}

template <class Sink>
int CTextScanner<Sink>::Run(Sink& sink) {
    const bool stream = m_Rule == TextRule::Stream;
    int64_t r = -1;        // position of the last byte read
    int64_t maxRead = -1;  // furthest position read
    int64_t cur = 0;       // stretch of the furthest position (the chunk in the stream buffer)
    int64_t trig = 0;      // stretch in which the current record started; boundary flag = cur > trig
    int64_t rel = 0;       // current record, counted from the document's first
    int64_t end = 0;       // where the text ended for the scanner
    int run = 0;
    uint8_t c1 = 0, c2 = 0;
    // Letter indexes of the last two codes ('A' = 0, 0xFF for any other code) and their
    // pair index, rolled along so that a trigram needs one table lookup.
    const uint8_t* const letter = CodeTables().m_Letter;
    unsigned lb = 0xFF, pair = 0, pairOk = 0xFF;
    bool cutoff = stream && sink.CutOff();

    auto word = [&](uint8_t c) {
        if (c > kSkipCode) {
            unsigned l = letter[c];
            if (run >= 2) {
                if constexpr (Sink::kWantsTrigrams)
                    sink.Trigram(c1, c2, c, (pairOk | l) < 0x80 ? static_cast<int>(pair * 26 + l) : -1);
            } else {
                ++run;
            }
            pair = lb * 26 + l;
            pairOk = lb | l;
            lb = l;
            c1 = c2;
            c2 = c;
        } else if (c == 0) {
            run = 0;
        }
    };

    if (!stream && r >= m_nLength - 1) return sink.End(rel, 0) < 0 ? kScanSinkError : kScanDone;

    for (;;) {
        if (cur == trig && !cutoff) {
            // No boundary pending: separators need no test until the next stretch.
            int64_t i = r + 1;
            if (i >= m_nValid) {
                if (Refill() < 0) return kScanReadError;
                if (i >= m_nValid) {  // end of text: the read returns 0
                    end = i;
                    break;
                }
            }
            int64_t lim = std::min(m_nValid, (cur + 1) << 8);
            if (lim > i) {
                if constexpr (Sink::kWantsTrigrams) {
                    const uint8_t* p = m_pCode - m_nBase;
                    for (; i < lim; ++i) {
                        uint8_t c = p[i];
                        if (c > kSkipCode) {
                            unsigned l = letter[c];
                            if (run >= 2) {
                                sink.Trigram(c1, c2, c, (pairOk | l) < 0x80 ? static_cast<int>(pair * 26 + l) : -1);
                            } else {
                                ++run;
                            }
                            pair = lb * 26 + l;
                            pairOk = lb | l;
                            lb = l;
                            c1 = c2;
                            c2 = c;
                        } else if (c == 0) {
                            run = 0;
                        }
                    }
                } else {
                    run = Code(lim - 1) ? 1 : 0;
                }
                r = lim - 1;
                if (r > maxRead) maxRead = r;
                continue;
            }
        }

        // One byte with every test.
        int64_t i = r + 1;
        if (i >= m_nValid) {
            if (Refill() < 0) return kScanReadError;
            if (i >= m_nValid) {
                end = i;
                break;
            }
        }
        r = i;
        if (i > maxRead) {
            maxRead = i;
            if ((i >> 8) > cur) {
                bool flagWasSet = cur > trig;
                cur = i >> 8;
                if (stream) {
                    int64_t inChunk = m_nTotal >= 0 ? std::min<int64_t>(256, m_nTotal - i) : 256;
                    sink.ChunkRead(inChunk);
                    cutoff = sink.CutOff();
                } else if (!flagWasSet) {
                    sink.StretchEntered(std::min<int64_t>(256, m_nLength - i - 1));
                }
            }
        }
        uint8_t c = Code(i);
        word(c);
        if (c) continue;
        // The reader returned 0: the end of the text, or a record boundary to take.
        if (stream ? cutoff : r >= m_nLength - 1) {
            end = stream ? r : m_nLength;
            break;
        }
        if (cur > trig && (!stream || (r & 255) != 0)) {
            int64_t s = cur;
            int64_t d = stream ? (s << 8) - 1 : (s << 8);
            while (Code(d)) ++d;
            for (int64_t k = rel + 1; k <= s; ++k) {
                if (sink.NewRecord() < 0) return kScanSinkError;
            }
            sink.RecordStarted(s, d + 1, r);
            rel = s;
            trig = s;
            r = d;
            run = 0;
            if (stream) cutoff = sink.CutOff();
        }
    }
    return sink.End(rel, end) < 0 ? kScanSinkError : kScanDone;
}

}  // namespace tallowfin
