// The Office 97-2003 filter: Word's piece table, Excel's BIFF records and PowerPoint's
// text atoms, each read from its compound file stream with every offset checked.
#include "core/index/LegacyOfficeFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/index/CompoundFile.h"
#include "core/index/IndexFormat.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"
#include "core/platform/Utf8.h"

namespace tallowfin {

namespace {

// Thrown inside the filter when a document is refused; caught at its entry point.
struct CRefusal {
    // Worded to follow the document's name or stand alone; ExtractLegacyOfficeText hands it to its
    // caller unchanged.
    std::string m_strReason;
};

// The text being built, with the limit every append checks.
class CTextOut {
public:
    // Keeps a reference to the caller's string, so that string must outlive this object and holds
    // partial text while a reader runs.
    explicit CTextOut(std::string& text) : m_Text(text) {}
    void Char(char32_t c) {
        AppendUtf8(m_Text, c);
        Check();
    }
    // Appends the bytes unchanged. Despite the name it also takes UTF-8, such as the cell strings
    // of ReadExcel, so the caller must have converted the text already.
    void Ascii(std::string_view s) {
        m_Text += s;
        Check();
    }
    // Adds a newline only after text that lacks one, so empty cells and empty text atoms leave no
    // blank lines, and the text never begins with one from here.
    void LineEnd() {
        if (!m_Text.empty() && m_Text.back() != '\n') m_Text += '\n';
    }

private:
    // Runs after the append, so the text may already be past the limit when this throws; the entry
    // point clears it then.
    void Check() const {
        if (static_cast<int64_t>(m_Text.size()) > kMaxLegacyTextBytes)
            throw CRefusal{Format("its text would pass %lld bytes", static_cast<long long>(kMaxLegacyTextBytes))};
    }
    std::string& m_Text;
};

// Folds only A to Z, independent of the locale; other bytes pass unchanged, which is enough to
// compare with the ASCII extensions below.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return out;
}

// ---- Word ------------------------------------------------------------------------------------

// Word's characters as text: marks become white space, field codes are left out.
class CWordText {
public:
    explicit CWordText(CTextOut& out) : m_Out(out) {}

    // Takes one character of the document at a time and keeps the field state between calls. For
    // 0x13, a code, 0x14, a result, 0x15, only the result is written; a field without a separator
    // writes nothing. Separators and ends without an open field are ignored.
    void Put(char32_t c) {
        switch (c) {
        case 0x13: m_Fields.push_back(true); return;  // field begin: its code follows
        case 0x14:                                    // separator: its result follows
            if (!m_Fields.empty()) m_Fields.back() = false;
            return;
        case 0x15:
            if (!m_Fields.empty()) m_Fields.pop_back();
            return;
        default: break;
        }
        // One enclosing field still in its code is enough to drop the character, so the result of
        // a field nested inside another's code is dropped too.
        for (bool code : m_Fields)
            if (code) return;
        switch (c) {
        case 0x0D: case 0x0B: case 0x0C: case 0x07: m_Out.Char('\n'); return;
        case 0x09: m_Out.Char('\t'); return;
        case 0x1E: m_Out.Char('-'); return;
        // An optional hyphen is dropped rather than made a space, so the word around it stays in
        // one piece for the index.
        case 0x1F: return;
        case 0xA0: m_Out.Char(' '); return;
        default: break;
        }
        if (c < 0x20) c = ' ';
        m_Out.Char(c);
    }

private:
    CTextOut& m_Out;
    std::vector<bool> m_Fields;  // open fields, innermost last: true while in its code
};

// The pieces of a Clx (Prc entries, then the Pcdt) at `at` of `table`. eightBit: every
// piece holds 8-bit text at its fc (Word 6/95); else fc bit 30 tells.
void ReadPieces(std::string_view table, size_t at, size_t length, std::string_view text, bool eightBit,
                CWordText& out) {
    // Compares by subtraction after checking `at`, so a huge length from the file cannot wrap the
    // sum around and pass.
    if (at > table.size() || length > table.size() - at) throw CRefusal{"its piece table lies outside its table stream"};
    std::string_view clx = table.substr(at, length);
    // Each Prc is a 0x01 byte, a 16-bit size and that many bytes, hence 3 + size: a size of 10
    // moves pos by 13. The formatting in it is not needed for the text.
    size_t pos = 0;
    while (pos < clx.size() && clx[pos] == 0x01) pos += 3 + Le16(clx, pos + 1);  // Prc: grpprl
    if (pos + 5 > clx.size() || clx[pos] != 0x02) throw CRefusal{"its piece table does not read"};
    const uint32_t lcb = Le32(clx, pos + 1);
    pos += 5;
    // The table holds n + 1 character positions of 4 bytes, then n descriptors of 8, so its size
    // is 4 + 12n. A size of 28 means two pieces: positions at 0, 4 and 8, descriptors at 12 and
    // 20.
    if (lcb < 4 || lcb > clx.size() - pos || (lcb - 4) % 12 != 0) throw CRefusal{"its piece table does not read"};
    std::string_view plc = clx.substr(pos, lcb);
    const size_t n = (lcb - 4) / 12;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t cpStart = Le32(plc, 4 * i), cpEnd = Le32(plc, 4 * (i + 1));
        // An empty or backward range is skipped; this also keeps the unsigned subtraction below
        // from wrapping.
        if (cpEnd <= cpStart) continue;
        const size_t count = cpEnd - cpStart;
        // The file offset lies 2 bytes into the 8-byte descriptor.
        const uint32_t fcValue = Le32(plc, 4 * (n + 1) + 8 * i + 2);
        const bool compressed = eightBit || (fcValue & 0x40000000u) != 0;
        // With bit 30 set, the remaining bits hold twice the byte offset of 8-bit text: 0x40000800
        // gives 0x400. Without it they are the byte offset of UTF-16 text. In the eightBit case
        // the value is used as it stands.
        const size_t fc = eightBit ? fcValue : compressed ? (fcValue & 0x3FFFFFFFu) / 2 : (fcValue & 0x3FFFFFFFu);
        // A piece that starts past the stream is skipped, and one that runs past it is cut at the
        // end below; the other pieces are still read.
        if (fc >= text.size()) continue;
        if (compressed) {
            const size_t end = fc + std::min(count, text.size() - fc);
            for (size_t k = fc; k < end; ++k) out.Put(Cp1252CodePoint(static_cast<unsigned char>(text[k])));
        } else {
            // Counts whole 16-bit units, so an odd byte at the end of the stream is left out.
            const size_t units = std::min(count, (text.size() - fc) / 2);
            for (size_t k = 0; k < units; ++k) {
                char32_t c = Le16(text, fc + 2 * k);
                if (c >= 0xD800 && c < 0xDC00 && k + 1 < units) {
                    const char32_t low = Le16(text, fc + 2 * (k + 1));
                    if (low >= 0xDC00 && low < 0xE000) {
                        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                        // 0x1F600. The extra ++k consumes the low half.
                        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                        ++k;
                    }
                }
                // A surrogate still alone here has no valid UTF-8 form, so it becomes the
                // replacement character.
                if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
                out.Put(c);
            }
        }
    }
}

// Picks the layout by the FIB's version: older documents keep their piece table in the main
// stream, later ones in a separate table stream. The encryption flag is tested before any text is
// read, since encrypted bytes would be indexed as words.
void ReadWord(const CCompoundFile& file, CTextOut& out) {
    const std::string main = file.Stream("WordDocument");
    if (main.size() < 0x20) throw CRefusal{"its WordDocument stream is too short for a FIB"};
    const uint32_t nFib = Le16(main, 2), flags = Le16(main, 0x0A);
    if (flags & 0x0100) throw CRefusal{"the document is encrypted (password-protected)"};
    // One object serves the whole document, because a field may open in one piece and close in
    // another.
    CWordText word(out);
    if (nFib < 193) {  // Word 6 and Word 95
        if (flags & 0x0004) {
            ReadPieces(main, Le32(main, 0x160), Le32(main, 0x164), main, true, word);
        } else {
            // Without the complex flag the text is one unbroken run of Windows-1252 bytes, from
            // fcMin up to but not including fcMac.
            const uint32_t fcMin = Le32(main, 0x18), fcMac = Le32(main, 0x1C);
            if (fcMin > fcMac || fcMac > main.size()) throw CRefusal{"its text lies outside its WordDocument stream"};
            for (size_t k = fcMin; k < fcMac; ++k) word.Put(Cp1252CodePoint(static_cast<unsigned char>(main[k])));
        }
        return;
    }
    // FibBase (32 bytes), csw and FibRgW, cslw and FibRgLw, cbRgFcLcb and FibRgFcLcb,
    // whose 34th pair is fcClx / lcbClx.
    const size_t csw = Le16(main, 0x20);
    // The counts are read from the file because the sections before the pairs can vary in size.
    // With csw 14 and cslw 22: cslwAt is 62, rgFcLcb is 62 + 2 + 88 + 2 = 154, and clxAt is 154 +
    // 264 = 418.
    const size_t cslwAt = 0x22 + 2 * csw;
    const size_t cslw = Le16(main, cslwAt);
    const size_t rgFcLcb = cslwAt + 2 + 4 * cslw + 2;
    const size_t clxAt = rgFcLcb + 33 * 8;
    if (clxAt + 8 > main.size()) throw CRefusal{"its FIB is too short for a piece table"};
    // A document may carry both table streams; the flag names the one in use.
    const std::string table = file.Stream((flags & 0x0200) ? "1Table" : "0Table");
    if (table.empty()) throw CRefusal{"its table stream is missing"};
    ReadPieces(table, Le32(main, clxAt), Le32(main, clxAt + 4), main, false, word);
}

// ---- Excel ------------------------------------------------------------------------------------

std::string NumberText(double v) {
    if (!std::isfinite(v)) return std::string();
    if (v == std::floor(v) && std::fabs(v) < 1e15) return Format("%.0f", v);
    return Format("%.15g", v);
}

// Decodes the 4-byte packed number: bit 1 marks a 30-bit signed integer, otherwise the upper 30
// bits are the top of a double whose rest is zero; bit 0 divides by 100. For example 49383 is
// 12345 x 4 + 3, which gives 123.45.
double RkValue(uint32_t rk) {
    double v;
    if (rk & 2) {
        v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// Needs 8 bytes at `at`; the callers check that the record has at least 14 before reading at 6.
// Copying the bits with memcpy avoids an aliased or misaligned read.
double DoubleAt(std::string_view b, size_t at) {
    const uint64_t bits = static_cast<uint64_t>(Le32(b, at)) | static_cast<uint64_t>(Le32(b, at + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A record's data followed by its CONTINUE records, read as one stream of bytes in
// which a string's characters may change width at each continuation.
class CRecordReader {
public:
    explicit CRecordReader(std::vector<std::string_view> parts) : m_Parts(std::move(parts)) {}

    // Not a plain query: it steps over used-up and empty parts, leaving the position on a readable
    // byte whenever it returns false.
    bool AtEnd() {
        while (m_nPart < m_Parts.size() && m_nPos >= m_Parts[m_nPart].size()) Next();
        return m_nPart >= m_Parts.size();
    }
    uint32_t Byte() {
        if (AtEnd()) throw CRefusal{"a string table runs past its records"};
        return static_cast<unsigned char>(m_Parts[m_nPart][m_nPos++]);
    }
    // The low byte is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated.
    uint32_t U16() { uint32_t lo = Byte(); return lo | Byte() << 8; }
    uint32_t U32() { uint32_t lo = U16(); return lo | U16() << 16; }
    // Crosses part boundaries without expecting a flags byte, and stops quietly at the end of the
    // data.
    void Skip(uint64_t n) {
        while (n > 0) {
            if (AtEnd()) return;
            const uint64_t here = std::min<uint64_t>(n, m_Parts[m_nPart].size() - m_nPos);
            m_nPos += static_cast<size_t>(here);
            n -= here;
        }
    }
    // An XLUnicodeRichExtendedString (BIFF8) as UTF-8.
    std::string String() {
        const uint32_t cch = U16();
        uint32_t flags = Byte();
        // The run count and the extension size come before the characters, but the data they
        // measure comes after, so both are kept for the Skip at the end.
        const uint32_t runs = (flags & 0x08) ? U16() : 0;
        const uint32_t ext = (flags & 0x04) ? U32() : 0;
        std::string out;
        for (uint32_t i = 0; i < cch; ++i) {
            // The boundary must be noticed here, before Byte or AtEnd steps over it, or the new
            // flags byte would be read as a character. If 3 of 5 characters fit in one record, the
            // next begins with flags that may switch the last 2 from one byte to two.
            if (m_nPart < m_Parts.size() && m_nPos >= m_Parts[m_nPart].size()) {
                Next();  // characters continue in the next record, behind a new flags byte
                if (AtEnd()) break;
                flags = Byte();
            }
            char32_t c = (flags & 0x01) ? U16() : Byte();
            if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
            AppendUtf8(out, c);
        }
        // Each formatting run takes 4 bytes. Passing over the runs and the extension puts the
        // reader at the next string's length; the 64-bit sum cannot overflow.
        Skip(4ull * runs + ext);
        return out;
    }

private:
    void Next() {
        ++m_nPart;
        m_nPos = 0;
    }
    std::vector<std::string_view> m_Parts;
    size_t m_nPart = 0, m_nPos = 0;
};

// A string inside one record at `at`: BIFF8 XLUnicodeString (cch 16 or 8 bits, then
// flags), BIFF5 a byte string with its 16- or 8-bit length.
std::string CellString(std::string_view data, size_t at, bool biff8, bool shortLength) {
    const uint32_t cch = shortLength ? (at < data.size() ? static_cast<unsigned char>(data[at]) : 0) : Le16(data, at);
    at += shortLength ? 1 : 2;
    // substr throws when its start lies past the end, so the start is clamped; a short record then
    // gives what it holds, or an empty string.
    if (!biff8) return Cp1252ToUtf8(data.substr(std::min(at, data.size()), cch));
    if (at >= data.size()) return std::string();
    const bool wide = (data[at] & 0x01) != 0;
    const uint32_t flags = static_cast<unsigned char>(data[at]);
    ++at;
    // Steps over the optional counts only; the data they describe follows the characters and is
    // not read here.
    if (flags & 0x08) at += 2;  // rich: cRun
    if (flags & 0x04) at += 4;  // phonetic: cbExtRst
    std::string out;
    for (uint32_t i = 0; i < cch; ++i) {
        if (wide) {
            if (at + 2 > data.size()) break;
            char32_t c = Le16(data, at);
            if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
            AppendUtf8(out, c);
            at += 2;
        } else {
            if (at >= data.size()) break;
            AppendCp1252(out, static_cast<unsigned char>(data[at++]));
        }
    }
    return out;
}

// Splits the stream into records first, then walks them in order, writing each name or value on
// its own line. The records are views into `stream`, which must stay unchanged until the walk
// ends.
void ReadExcel(const CCompoundFile& file, CTextOut& out) {
    std::string stream = file.Stream("Workbook");
    if (stream.empty()) stream = file.Stream("Book");
    struct Record {
        uint32_t type;
        std::string_view data;
    };
    std::vector<Record> records;
    for (size_t at = 0; at + 4 <= stream.size();) {
        const uint32_t type = Le16(stream, at), length = Le16(stream, at + 2);
        at += 4;
        // A record that claims more than is left ends the split; the whole records before it are
        // still read.
        if (length > stream.size() - at) break;
        records.push_back({type, std::string_view(stream).substr(at, length)});
        at += length;
    }
    if (records.empty() || records[0].type != 0x0809) throw CRefusal{"its workbook stream does not begin a workbook"};
    const bool biff8 = Le16(records[0].data, 0) == 0x0600;
    std::vector<std::string> sst;
    // An empty text writes nothing, as LineEnd adds no second newline.
    auto cell = [&](const std::string& text) {
        out.Ascii(text);
        out.LineEnd();
    };
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string_view d = records[i].data;
        switch (records[i].type) {
        case 0x002F: throw CRefusal{"the workbook is encrypted (password-protected)"};
        case 0x00FC: {  // SST and its CONTINUE records
            // The first 8 bytes are two counts, the second being the number of distinct strings;
            // the strings start behind them.
            std::vector<std::string_view> parts{d.size() >= 8 ? d.substr(8) : std::string_view()};
            for (size_t j = i + 1; j < records.size() && records[j].type == 0x003C; ++j) parts.push_back(records[j].data);
            const uint32_t unique = Le32(d, 4);
            CRecordReader reader(std::move(parts));
            // The count comes from the file, so the end of the data also stops the loop and a
            // count too large does no harm.
            for (uint32_t k = 0; k < unique && !reader.AtEnd(); ++k) sst.push_back(reader.String());
            break;
        }
        case 0x0085:  // BOUNDSHEET: the sheet's name
            cell(CellString(d, 6, biff8, true));
            break;
        case 0x00FD: {  // LABELSST
            const uint32_t index = Le32(d, 6);
            // Label cells refer to strings collected earlier in the walk; an index outside the
            // table gives no line.
            if (index < sst.size()) cell(sst[index]);
            break;
        }
        case 0x0204:  // LABEL
        case 0x00D6:  // RSTRING
            cell(CellString(d, 6, biff8, false));
            break;
        case 0x0207:  // STRING: a formula's string result
            cell(CellString(d, 0, biff8, false));
            break;
        case 0x0203:  // NUMBER
            if (d.size() >= 14) cell(NumberText(DoubleAt(d, 6)));
            break;
        case 0x027E:  // RK
            if (d.size() >= 10) cell(NumberText(RkValue(Le32(d, 6))));
            break;
        case 0x00BD:  // MULRK: (ixfe, rk) pairs from column colFirst
            // The last 2 bytes hold the last column, hence the + 2. A record of 24 bytes has pairs
            // at 4, 10 and 16, and the loop stops at 22.
            for (size_t at = 4; at + 6 + 2 <= d.size(); at += 6) cell(NumberText(RkValue(Le32(d, at + 2))));
            break;
        case 0x0006:  // FORMULA: a number unless its result bytes say otherwise
            // 0xFFFF in the last two bytes of the result marks a string, Boolean, error or empty
            // result; a string's text comes in its own STRING record.
            if (d.size() >= 14 && Le16(d, 12) != 0xFFFF) cell(NumberText(DoubleAt(d, 6)));
            break;
        default: break;
        }
    }
}

// ---- PowerPoint -------------------------------------------------------------------------------

constexpr uint32_t kMainMaster = 0x03F8;

// Walks the records flat instead of recursively: for a container only its 8-byte header is passed,
// so its children are simply the next records.
void ReadPowerPoint(const CCompoundFile& file, CTextOut& out) {
    if (file.HasStream("EncryptedSummary")) throw CRefusal{"the presentation is encrypted (password-protected)"};
    const std::string stream = file.Stream("PowerPoint Document");
    auto text = [&](char32_t c) {
        if (c == 0x0D || c == 0x0B) c = '\n';
        else if (c < 0x20 && c != '\t') c = ' ';
        out.Char(c);
    };
    // Containers (version 0xF) hold records; atoms hold data. Every record is read
    // once, so the walk is bounded by the stream.
    for (size_t at = 0; at + 8 <= stream.size();) {
        const uint32_t verInst = Le16(stream, at), type = Le16(stream, at + 2), length = Le32(stream, at + 4);
        at += 8;
        // Applies to containers too, so one that claims to reach past the stream ends the walk;
        // text found before it is kept.
        if (length > stream.size() - at) break;
        if ((verInst & 0xF) == 0xF) {
            // A container: its children follow, but a master's text is its placeholders'
            // prompts ("Click to edit ..."), not the presentation's.
            if (type == kMainMaster) at += length;
            continue;
        }
        const std::string_view data = std::string_view(stream).substr(at, length);
        if (type == 0x0FA0) {  // TextCharsAtom
            for (size_t k = 0; k + 2 <= data.size(); k += 2) {
                char32_t c = Le16(data, k);
                if (c >= 0xD800 && c < 0xDC00 && k + 4 <= data.size()) {
                    const char32_t low = Le16(data, k + 2);
                    if (low >= 0xDC00 && low < 0xE000) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                        k += 2;
                    }
                }
                if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
                text(c);
            }
            out.LineEnd();
        } else if (type == 0x0FA8) {  // TextBytesAtom: the low bytes of UTF-16 code units
            // Each byte is already the character's code, with a high byte of zero, so no
            // Windows-1252 conversion applies.
            for (unsigned char c : data) text(c);
            out.LineEnd();
        }
        at += length;
    }
}

// Called before the body is read, so the title, subject, author and keywords open the text, one
// per line; properties that come back empty are left out.
void ReadSummary(const CCompoundFile& file, CTextOut& out) {
    const std::string set = file.Stream("\005SummaryInformation");
    for (uint32_t id : {kSummaryTitle, kSummarySubject, kSummaryAuthor, kSummaryKeywords}) {
        const std::string value = SummaryProperty(set, id);
        if (value.empty()) continue;
        out.Ascii(value);
        out.Ascii("\n");
    }
}

}  // namespace

// Looks only at what follows the last dot, whatever its case: "Plan.DOC" matches, "plan.doc.txt"
// does not. The 0 means no match here, although kTypeDropped has the same value.
char LegacyOfficeTypeOfName(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return 0;
    const std::string ext = LowerAscii(name.substr(dot + 1));
    for (std::string_view e : {"doc", "dot", "xls", "xlt", "xlw", "ppt", "pps", "pot"})
        if (ext == e) return kTypeLegacyOffice;
    return 0;
}

// Tells a compound file by its first 8 bytes, whatever its name; a file that cannot be opened or
// is shorter gives 0. Other programs use the same container, so a match does not prove an Office
// document: ExtractLegacyOfficeText decides that by the streams.
char LegacyOfficeTypeOfFile(const std::string& path) {
    CFile file;
    char head[8];
    if (!file.Open(path, OpenMode::Read, Share::Shared) || file.ReadAt(0, head, sizeof head) != sizeof head) return 0;
    return std::string_view(head, sizeof head) == kCompoundSignature ? kTypeLegacyOffice : 0;
}

// Returns 1 with the text, which may be empty, or -1 with the reason. The stream names choose the
// reader, and the first match wins. On refusal the text is cleared, so a caller never gets the
// part built before the failure.
int ExtractLegacyOfficeText(std::string_view bytes, std::string& text, std::string& reason) {
    text.clear();
    reason.clear();
    try {
        CCompoundFile file(bytes);
        if (!file.Open()) throw CRefusal{"not a readable compound file (truncated or damaged)"};
        CTextOut out(text);
        if (file.HasStream("WordDocument")) {
            ReadSummary(file, out);
            ReadWord(file, out);
        } else if (file.HasStream("Workbook") || file.HasStream("Book")) {
            ReadSummary(file, out);
            ReadExcel(file, out);
        } else if (file.HasStream("PowerPoint Document")) {
            ReadSummary(file, out);
            ReadPowerPoint(file, out);
        } else {
            throw CRefusal{"a compound file that holds no Word, Excel or PowerPoint document"};
        }
        return 1;
    } catch (const CRefusal& refusal) {
        text.clear();
        reason = refusal.m_strReason;
        return -1;
    }
}

}  // namespace tallowfin
