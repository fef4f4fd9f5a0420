/*
 * Turns the bytes of an RTF file into a CRichDocument in one forward pass. Run takes one token at
 * a time: braces save and restore the group state, control words change it or produce text, and
 * other bytes are text. Bytes above 127 wait in m_Pending until Flush decodes them with the
 * current font's code page, so Flush must come before a change of font, format or destination.
 * Emit then sends the text where the group's destination says: paragraphs, tables, information
 * fields, side text or nowhere. Fonts and colours are looked up as text arrives, so their tables
 * must precede the text that uses them.
 */
#include "core/index/RtfReader.h"

#include "core/index/CodePage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <map>

namespace tallowfin {
namespace {

// Small enough that ten times this value plus a digit fits the int64_t in ReadParam, and that the
// result fits an int with either sign.
constexpr int kMaxParam = 1 << 30;  // numbers beyond are clamped
constexpr size_t kMaxTabStops = 64;

// Where the text of a group goes: the paragraphs, nowhere, the two tables, the document
// information (Info: its own text is dropped, InfoField: one of its four fields), the
// side text, or a drawing shape (its properties dropped, its text box side text).
enum class Dest { Text, Skip, FontTable, ColorTable, Info, InfoField, Aside, Shape };

// What a "{" saves and its "}" brings back. Reader members outside this struct, such as
// m_bParaBullet, outlast the group that set them.
struct GroupState {
    Dest m_Dest = Dest::Text;
    std::string* m_pField = nullptr;  // InfoField: the field the text goes to
    int m_nFont = -1;  // -1: the default font
    CRichCharFormat m_Chars;
    CRichParaFormat m_Para;
    int m_nUc = 1;
};

struct FontEntry {
    std::string m_strName;
    int m_nCodePage = 0;  // 0: the document's
};

// A control character that the text keeps out (the tab is text).
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }

// The destinations whose content is not the document's text.
bool IsSkippedDestination(std::string_view word) {
    // These words are skipped even without a leading \*. "fldinst" drops a field's instruction
    // while its result stays text, and "nonshppict" drops the second copy of a picture that
    // \shppict already gave.
    static constexpr std::array<std::string_view, 21> kSkipped = {
        "stylesheet", "fldinst",   "listtable",  "listoverridetable", "rsidtbl",   "generator", "xmlnstbl",
        "themedata",  "colorschememapping",      "latentstyles",      "datastore", "pgdsctbl",  "nonshppict",
        "ftnsep",     "ftnsepc",   "aftnsep",    "aftnsepc",          "revtbl",    "pn",        "bkmkstart",
        "atnauthor"};
    return std::find(kSkipped.begin(), kSkipped.end(), word) != kSkipped.end();
}

// The destinations whose text is the side text: not in the paragraphs, but the document's.
bool IsAsideDestination(std::string_view word) {
    static constexpr std::array<std::string_view, 11> kAside = {
        "header",  "headerl", "headerr", "headerf",  "footer",    "footerl",
        "footerr", "footerf", "footnote", "annotation", "shptxt"};
    return std::find(kAside.begin(), kAside.end(), word) != kAside.end();
}

// Windows character sets of the font table as code pages.
int CharsetCodePage(int charset) {
    // 0 means that the charset settles nothing, and Flush then falls back on the document's code
    // page. Charset 204, for example, gives 1251 even in a 1252 document.
    switch (charset) {
        case 77: return 10000;
        case 128: return 932;
        case 129: return 949;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        default: return 0;
    }
}

class CRtfReader {
public:
    // The bytes are only viewed and the document is filled in place, so both must outlive the
    // reader.
    CRtfReader(std::string_view bytes, CRichDocument& doc) : m_Bytes(bytes), m_Doc(doc) {}

    void Run() {
        while (m_nPos < m_Bytes.size() && !m_bDone) {
            // Kept so that a paragraph can record where in the file it began.
            m_nTokenStart = m_nPos;
            const char c = m_Bytes[m_nPos++];
            // Inside a group nested too deep only braces and escapes count, so this test comes
            // before all other handling.
            if (m_nOverflow > 0) {
                SkipOverflow(c);
                continue;
            }
            switch (c) {
                case '{': OpenGroup(); break;
                case '}': CloseGroup(); break;
                case '\\': ControlWord(); break;
                case '\r':
                case '\n':
                case '\0': break;
                default:
                    if (SkipReplacement()) break;
                    if (static_cast<unsigned char>(c) >= 0x80) {
                        m_Pending += c;
                    } else {
                        // Waiting bytes stand before this character in the file, so they are
                        // decoded and emitted first.
                        Flush();
                        Emit(c == '\t' ? std::string("\t") : std::string(1, c));
                    }
            }
        }
        Flush();
        // Text after the last \par still becomes a paragraph. A document that ends with \par gets
        // no extra empty one.
        if (!m_Para.m_Runs.empty()) EndParagraph();
    }

private:
    // A group beyond the nesting limit: its bytes are passed over, escapes included.
    void SkipOverflow(char c) {
        // An escaped brace such as \{ must not change the count, so the byte after a backslash is
        // passed over with it.
        if (c == '\\' && m_nPos < m_Bytes.size()) ++m_nPos;
        else if (c == '{') ++m_nOverflow;
        else if (c == '}') --m_nOverflow;
    }

    void OpenGroup() {
        // The waiting bytes belong to the outer group and are decoded before its state can change.
        Flush();
        m_nSkip = 0;
        if (m_Stack.size() >= static_cast<size_t>(kMaxRtfDepth)) {
            // Nothing is pushed for this group. SkipOverflow counts it as 1, and its own "}"
            // brings the count to 0 without popping a state.
            m_nOverflow = 1;
            return;
        }
        m_Stack.push_back(m_St);
    }

    void CloseGroup() {
        Flush();
        m_nSkip = 0;
        // A last font name without its closing ";" is still entered in the table.
        if (m_St.m_Dest == Dest::FontTable && !m_FontName.empty()) CommitFont();
        if (m_Stack.empty()) return;  // a "}" too many
        // This must run while m_St is still the inner state: only on leaving the outermost
        // side-text group is its last line ended.
        if (m_St.m_Dest == Dest::Aside && m_Stack.back().m_Dest != Dest::Aside) EndAsideLine();
        m_St = m_Stack.back();
        m_Stack.pop_back();
        // The first "{" pushed the starting state, so an empty stack means its partner was met.
        // Bytes after it are not read.
        if (m_Stack.empty()) m_bDone = true;  // the document group has ended
    }

    // Bytes that stand for a character just given as \u are skipped.
    bool SkipReplacement() {
        if (m_nSkip <= 0) return false;
        --m_nSkip;
        return true;
    }

    int ReadParam(bool& has) {
        has = false;
        bool negative = false;
        // A "-" is a sign only when a digit follows. Otherwise it stays unread and becomes text,
        // as in \b-x.
        if (m_nPos < m_Bytes.size() && m_Bytes[m_nPos] == '-' && m_nPos + 1 < m_Bytes.size() &&
            std::isdigit(static_cast<unsigned char>(m_Bytes[m_nPos + 1]))) {
            negative = true;
            ++m_nPos;
        }
        int64_t value = 0;
        while (m_nPos < m_Bytes.size() && std::isdigit(static_cast<unsigned char>(m_Bytes[m_nPos]))) {
            has = true;
            value = std::min<int64_t>(value * 10 + (m_Bytes[m_nPos] - '0'), kMaxParam);
            ++m_nPos;
        }
        return static_cast<int>(negative ? -value : value);
    }

    void ControlWord() {
        if (m_nPos >= m_Bytes.size()) return;
        const char c = m_Bytes[m_nPos];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_nPos;
            ControlSymbol(c);
            return;
        }
        const size_t start = m_nPos;
        while (m_nPos < m_Bytes.size() && std::isalpha(static_cast<unsigned char>(m_Bytes[m_nPos]))) ++m_nPos;
        // The position moves past the whole word, but at most 32 letters are compared. The words
        // known here are shorter, so a cut word matches none of them.
        const std::string_view word = m_Bytes.substr(start, std::min<size_t>(m_nPos - start, 32));
        bool hasParam = false;
        const int param = ReadParam(hasParam);
        // One blank ends a control word and belongs to it; a second blank is text.
        if (m_nPos < m_Bytes.size() && m_Bytes[m_nPos] == ' ') ++m_nPos;
        const bool ignorable = m_bIgnorable;
        // \* holds for the next control word only, so it is cleared even when that word is then
        // skipped.
        m_bIgnorable = false;
        // A whole control word, parameter included, counts as one replacement character.
        if (SkipReplacement()) return;
        // In a skipped group no word is acted on, so nothing nested there can open another
        // destination or change a setting.
        if (m_St.m_Dest == Dest::Skip) return;
        Word(word, hasParam, param, ignorable);
    }

    void ControlSymbol(char c) {
        if (c == '\'') {
            int value = 0, digits = 0;
            while (digits < 2 && m_nPos < m_Bytes.size() && std::isxdigit(static_cast<unsigned char>(m_Bytes[m_nPos]))) {
                const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(m_Bytes[m_nPos++])));
                value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
                ++digits;
            }
            // The digits are consumed before this test, so a skipped \'hh counts as one
            // replacement and leaves no digits behind as text.
            if (SkipReplacement() || digits == 0) return;
            // Values below 128 wait here too, since they can be the second byte of a character:
            // \'83\'5c is a single character in code page 932.
            m_Pending += static_cast<char>(value);
            return;
        }
        if (c == '*') {
            m_bIgnorable = true;
            return;
        }
        if (SkipReplacement()) return;
        switch (c) {
            case '\\':
            case '{':
            case '}': Flush(); Emit(std::string(1, c)); break;
            case '~': EmitCode(0xA0); break;
            case '_': EmitCode(0x2011); break;
            // A backslash before a line end means the same as \par.
            case '\r':
            case '\n': Word("par", false, 0, false); break;
            default: break;  // \- optional hyphen, \: sub-entry, unknown symbols
        }
    }

    void Word(std::string_view w, bool hasParam, int param, bool ignorable) {
        // A switch without a number turns on: \b and \b1 start bold, \b0 ends it.
        const bool on = !hasParam || param != 0;
        CRichCharFormat& ch = m_St.m_Chars;
        CRichParaFormat& pa = m_St.m_Para;
        // Destinations.
        if (w == "rtf") return;
        // Field names count only directly inside \info; elsewhere a word such as \title opens no
        // field.
        if (m_St.m_Dest == Dest::Info) {
            std::string* field = w == "title"      ? &m_Doc.m_strTitle
                                 : w == "subject"  ? &m_Doc.m_strSubject
                                 : w == "author"   ? &m_Doc.m_strAuthor
                                 : w == "keywords" ? &m_Doc.m_strKeywords
                                                   : nullptr;
            if (field) {
                Flush();
                // If a field is given twice, the later one replaces the earlier.
                field->clear();
                m_St.m_Dest = Dest::InfoField;
                m_St.m_pField = field;
                return;
            }
        }
        if (w == "info") { m_St.m_Dest = Dest::Info; return; }
        if (w == "shp") { m_St.m_Dest = Dest::Shape; return; }
        // This must come before the test for ignorable words. \shpinst is written with \*, and
        // skipping its group would lose the \shptxt text box inside.
        if (w == "shpinst" && m_St.m_Dest == Dest::Shape) return;
        if (IsAsideDestination(w)) {
            Flush();
            if (m_St.m_Dest == Dest::Text || m_St.m_Dest == Dest::Aside || m_St.m_Dest == Dest::Shape) {
                // Side text that opens from the body or a shape starts on a new line; a
                // destination nested in side text runs on in the same line.
                if (m_St.m_Dest != Dest::Aside) EndAsideLine();
                m_St.m_Dest = Dest::Aside;
            } else {
                // Within the tables or the document information such a destination is dropped.
                m_St.m_Dest = Dest::Skip;
            }
            return;
        }
        if (w == "fonttbl") { m_St.m_Dest = Dest::FontTable; return; }
        if (w == "colortbl") { m_St.m_Dest = Dest::ColorTable; return; }
        if (w == "pict" || w == "object") {
            Flush();
            // Only a picture or object in the body leaves a marker. This must precede the change
            // to Skip, under which Emit would drop it.
            if (m_St.m_Dest == Dest::Text) EmitPicture();
            m_St.m_Dest = Dest::Skip;
            return;
        }
        if (w == "pntext" || w == "listtext") {
            Flush();
            // The group holds the list sign as plain text. It is skipped and the paragraph marked
            // instead, in a member that lasts until EndParagraph, after this group has closed.
            m_bParaBullet = true;
            m_St.m_Dest = Dest::Skip;
            return;
        }
        if (IsSkippedDestination(w)) {
            m_St.m_Dest = Dest::Skip;
            return;
        }
        // Document settings.
        if (w == "ansicpg") { m_nAnsiCodePage = param; return; }
        if (w == "deff") { m_nDefaultFont = param; return; }
        if (w == "uc") { m_St.m_nUc = std::clamp(param, 0, 16); return; }
        if (w == "u") {
            Flush();
            // RTF writes units above 32767 as negative numbers, and the cast brings them back:
            // -3913 becomes 65536 - 3913 = 61623.
            EmitUnit(static_cast<uint16_t>(param));
            m_nSkip = m_St.m_nUc;
            return;
        }
        // Fonts and colours of the tables.
        if (w == "f") {
            // Waiting bytes were written in the old font and need its code page, so they are
            // decoded before the number changes.
            Flush();
            if (m_St.m_Dest == Dest::FontTable) {
                // A new \f also ends a name that had no ";". The charset and code page restart at
                // 0 so that the next font does not inherit them.
                if (!m_FontName.empty()) CommitFont();
                m_nFontNumber = param;
                m_nFontCharset = 0;
                m_nFontCodePage = 0;
            } else {
                m_St.m_nFont = param;
            }
            return;
        }
        if (w == "fcharset") { m_nFontCharset = param; return; }
        if (w == "cpg") { m_nFontCodePage = param; return; }
        if (w == "red") { m_nRed = param; m_bColorSet = true; return; }
        if (w == "green") { m_nGreen = param; m_bColorSet = true; return; }
        if (w == "blue") { m_nBlue = param; m_bColorSet = true; return; }
        // \shppict is let through although it comes with \*, because the picture inside it is the
        // one that gets a marker.
        if (ignorable && w != "shppict") {
            // An ignorable destination this reader does not know.
            m_St.m_Dest = Dest::Skip;
            return;
        }
        // The breaks are handled here because the return for destinations other than Text, further
        // down, comes before the words of the body.
        if (m_St.m_Dest == Dest::Aside) {
            // The side text keeps its breaks, not its formatting.
            if (w == "par" || w == "line" || w == "row" || w == "nestrow") { Flush(); EndAsideLine(); }
            else if (w == "tab" || w == "cell" || w == "nestcell") { Flush(); Emit("\t"); }
        }
        if (m_St.m_Dest == Dest::InfoField && (w == "tab" || w == "par" || w == "line")) { Flush(); Emit(" "); return; }
        if (m_St.m_Dest != Dest::Text) {
            // Dashes, quotes and bullets are characters, so they are kept in fields and side text
            // too; Emit drops them where text is not wanted.
            if (w == "emdash" || w == "endash" || w == "bullet" || w == "lquote" || w == "rquote" ||
                w == "ldblquote" || w == "rdblquote")
                Symbol(w);
            return;
        }
        // Character formatting.
        if (w == "plain") { Flush(); ch = CRichCharFormat{}; m_St.m_nFont = -1; return; }
        if (w == "b") { Flush(); ch.m_bBold = on; return; }
        if (w == "i") { Flush(); ch.m_bItalic = on; return; }
        if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") {
            Flush();
            ch.m_bUnderline = on;
            return;
        }
        if (w == "ulnone") { Flush(); ch.m_bUnderline = false; return; }
        if (w == "strike") { Flush(); ch.m_bStrike = on; return; }
        // A missing, zero or negative size becomes 24 half-points, which is 12 points.
        if (w == "fs") { Flush(); ch.m_nHalfPoints = hasParam && param > 0 ? std::min(param, 3276) : 24; return; }
        if (w == "cf") {
            Flush();
            // Colour 0, a number beyond the table and an entry with no components all give the
            // automatic colour. In "{\colortbl;\red255;}" entry 0 is such an empty one and \cf1
            // gives 0xFF0000.
            ch.m_bHasColor = param > 0 && static_cast<size_t>(param) < m_Colors.size() && m_Colors[param].first;
            ch.m_nColor = ch.m_bHasColor ? m_Colors[param].second : 0;
            return;
        }
        // Paragraph formatting.
        if (w == "pard") { pa = CRichParaFormat{}; return; }
        if (w == "ql") { pa.m_Align = RichAlign::Left; return; }
        if (w == "qc") { pa.m_Align = RichAlign::Center; return; }
        if (w == "qr") { pa.m_Align = RichAlign::Right; return; }
        if (w == "qj") { pa.m_Align = RichAlign::Justify; return; }
        if (w == "li") { pa.m_nLeftIndent = param; return; }
        if (w == "ri") { pa.m_nRightIndent = param; return; }
        if (w == "fi") { pa.m_nFirstIndent = param; return; }
        if (w == "tx") {
            // Further stops are ignored, which bounds the list that is copied with each group.
            if (pa.m_TabStops.size() < kMaxTabStops) pa.m_TabStops.push_back(param);
            return;
        }
        if (w == "ls") { pa.m_bBullet = param > 0; return; }
        if (w == "pnlvlblt") { m_bParaBullet = true; return; }
        // Text.
        if (w == "par") { Flush(); EndParagraph(); return; }
        if (w == "line") { Flush(); Emit(kRichLineBreak); return; }
        if (w == "tab") { Flush(); Emit("\t"); return; }
        if (w == "cell" || w == "nestcell") {
            Flush();
            Emit("\t");
            // Set after Emit, which clears it. While it is true, the paragraph's last character is
            // this tab.
            m_bCellTab = true;
            return;
        }
        if (w == "row" || w == "nestrow") {
            Flush();
            // A table row becomes one paragraph with tabs between its cells. Each cell ended with
            // a tab, so the last one is removed: "a\cell b\cell\row" gives "a", tab, "b". A run
            // that held nothing else is removed too.
            if (m_bCellTab && !m_Para.m_Runs.empty() && !m_Para.m_Runs.back().m_strText.empty()) {
                m_Para.m_Runs.back().m_strText.pop_back();
                if (m_Para.m_Runs.back().m_strText.empty()) m_Para.m_Runs.pop_back();
            }
            EndParagraph();
            return;
        }
        Symbol(w);
    }

    void Symbol(std::string_view w) {
        if (w == "emdash") EmitCode(0x2014);
        else if (w == "endash") EmitCode(0x2013);
        else if (w == "bullet") EmitCode(0x2022);
        else if (w == "lquote") EmitCode(0x2018);
        else if (w == "rquote") EmitCode(0x2019);
        else if (w == "ldblquote") EmitCode(0x201C);
        else if (w == "rdblquote") EmitCode(0x201D);
    }

    // The side text of one destination, or one of its paragraphs, ends with a line break.
    void EndAsideLine() {
        std::string& aside = m_Doc.m_strAside;
        // The line feed is added directly because Emit would drop it as a control character.
        // Nothing is added at the start or after another line feed, so no blank lines arise.
        if (!aside.empty() && aside.back() != '\n') aside += '\n';
    }

    int FontCodePage(int font) const {
        const auto it = m_Fonts.find(font);
        return it == m_Fonts.end() ? 0 : it->second.m_nCodePage;
    }

    // Bytes of \'hh and raw bytes above 127 are decoded together, so that two-byte
    // code pages see both bytes of a character.
    void Flush() {
        if (m_Pending.empty()) return;
        int cp = 0;
        // A font name is decoded with the code page of the entry being read, since that font is
        // not in m_Fonts yet. An explicit \cpg wins over the charset.
        if (m_St.m_Dest == Dest::FontTable) cp = m_nFontCodePage ? m_nFontCodePage : CharsetCodePage(m_nFontCharset);
        else cp = FontCodePage(m_St.m_nFont >= 0 ? m_St.m_nFont : m_nDefaultFont);
        // The last resort is the page from \ansicpg, or 1252 if the file gave none.
        if (cp == 0) cp = m_nAnsiCodePage;
        std::string text = m_Decoder.ToUtf8(m_Pending, cp);
        m_Pending.clear();
        Emit(text);
    }

    void EmitCode(uint32_t code) {
        Flush();
        std::string s;
        AppendUtf8(s, code);
        Emit(s);
    }

    void EmitUnit(uint16_t unit) {
        // The first half of a surrogate pair gives no text yet; it waits for the second.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            m_nHighSurrogate = unit;
            return;
        }
        uint32_t code = unit;
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A second half without
        // a first becomes U+FFFD, the replacement character.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            code = m_nHighSurrogate ? 0x10000 + ((m_nHighSurrogate - 0xD800u) << 10) + (unit - 0xDC00u) : 0xFFFD;
        m_nHighSurrogate = 0;
        EmitCode(code);
    }

    void Emit(const std::string& text) {
        if (text.empty()) return;
        switch (m_St.m_Dest) {
            case Dest::Text: break;
            case Dest::FontTable:
                for (char c : text) {
                    // The ";" closes a font entry and is not part of the name; a name may arrive
                    // in several pieces before it.
                    if (c == ';') CommitFont();
                    else m_FontName += c;
                }
                return;
            case Dest::ColorTable:
                for (char c : text)
                    if (c == ';') {
                        const uint32_t rgb = (static_cast<uint32_t>(std::clamp(m_nRed, 0, 255)) << 16) |
                                             (static_cast<uint32_t>(std::clamp(m_nGreen, 0, 255)) << 8) |
                                             static_cast<uint32_t>(std::clamp(m_nBlue, 0, 255));
                        // Entries are numbered by position, so an empty one is stored too, marked
                        // as not set. Once the table is full, higher numbers read as the automatic
                        // colour.
                        if (m_Colors.size() < 4096) m_Colors.emplace_back(m_bColorSet, rgb);
                        m_nRed = m_nGreen = m_nBlue = 0;
                        m_bColorSet = false;
                    }
                return;
            case Dest::Skip:
            case Dest::Info:
            case Dest::Shape: return;
            case Dest::InfoField:
            case Dest::Aside: break;
        }
        // Control characters other than the tab are not text, however they came (raw,
        // \'hh or \uN): the writer could not give them back.
        if (std::any_of(text.begin(), text.end(), IsControl)) {
            // The filtered copy goes through Emit again. It holds no control characters, so this
            // happens once, and if nothing is left the call returns at once.
            std::string kept;
            std::copy_if(text.begin(), text.end(), std::back_inserter(kept), [](char c) { return !IsControl(c); });
            return Emit(kept);
        }
        if (m_St.m_Dest == Dest::InfoField) {
            *m_St.m_pField += text;
            return;
        }
        if (m_St.m_Dest == Dest::Aside) {
            m_Doc.m_strAside += text;
            return;
        }
        // Text has followed the cell's tab, so \row must not remove the last character any more.
        m_bCellTab = false;
        if (m_Para.m_Runs.empty()) m_Para.m_nSourceOffset = static_cast<int64_t>(m_nTokenStart);
        CRichCharFormat format = m_St.m_Chars;
        const auto font = m_Fonts.find(m_St.m_nFont >= 0 ? m_St.m_nFont : m_nDefaultFont);
        // The name is fixed now; a number not in the table leaves it empty, which stands for the
        // default font.
        format.m_strFont = font == m_Fonts.end() ? std::string() : font->second.m_strName;
        // Text in an unchanged format extends the last run, so single characters do not each
        // become one. A picture's run is never extended, since its text must stay exactly the
        // marker.
        if (!m_Para.m_Runs.empty() && m_Para.m_Runs.back().m_Format == format && !m_Para.m_Runs.back().m_bPicture)
            m_Para.m_Runs.back().m_strText += text;
        else m_Para.m_Runs.push_back({text, format});
    }

    void EmitPicture() {
        Emit(kRichPictureMarker);
        CRichRun& run = m_Para.m_Runs.back();
        // The run is the marker alone when the format changed, the paragraph was empty or a
        // picture came just before.
        if (run.m_strText == kRichPictureMarker) {
            run.m_bPicture = true;
        } else {  // the marker was joined to the run before it
            // For "abc[Picture]" the run is cut back to "abc", and the marker follows as a run of
            // its own in the same format.
            run.m_strText.resize(run.m_strText.size() - std::strlen(kRichPictureMarker));
            m_Para.m_Runs.push_back({kRichPictureMarker, run.m_Format, true});
        }
    }

    void CommitFont() {
        std::string name = m_FontName;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        // A result of 0 is stored as it is and makes Flush use the document's code page.
        const int cp = m_nFontCodePage ? m_nFontCodePage : CharsetCodePage(m_nFontCharset);
        if (m_Fonts.size() < 4096) m_Fonts[m_nFontNumber] = FontEntry{name, cp};
        m_FontName.clear();
    }

    void EndParagraph() {
        // The settings in force at the end of the paragraph apply to all of it, even those given
        // after its text.
        m_Para.m_Format = m_St.m_Para;
        m_Para.m_Format.m_bBullet = m_Para.m_Format.m_bBullet || m_bParaBullet;
        // An empty paragraph has no first text to take its place from, so it gets the offset of
        // the token that ended it.
        if (m_Para.m_Runs.empty()) m_Para.m_nSourceOffset = static_cast<int64_t>(m_nTokenStart);
        m_Doc.m_Paragraphs.push_back(std::move(m_Para));
        // The moved-from paragraph is replaced by a fresh one, so that no runs, format or offset
        // carry over to the next.
        m_Para = CRichParagraph{};
        m_bParaBullet = false;
        m_bCellTab = false;
    }

    std::string_view m_Bytes;
    CRichDocument& m_Doc;
    size_t m_nPos = 0, m_nTokenStart = 0;
    bool m_bDone = false;
    int m_nOverflow = 0;
    std::vector<GroupState> m_Stack;
    GroupState m_St;
    CRichParagraph m_Para;
    bool m_bParaBullet = false, m_bCellTab = false, m_bIgnorable = false;
    std::string m_Pending;
    uint16_t m_nHighSurrogate = 0;
    int m_nSkip = 0;
    int m_nAnsiCodePage = 1252, m_nDefaultFont = 0;
    std::map<int, FontEntry> m_Fonts;
    std::string m_FontName;
    int m_nFontNumber = 0, m_nFontCharset = 0, m_nFontCodePage = 0;
    std::vector<std::pair<bool, uint32_t>> m_Colors;
    int m_nRed = 0, m_nGreen = 0, m_nBlue = 0;
    bool m_bColorSet = false;
    CCodePageDecoder m_Decoder;
};

}  // namespace

int ReadRtf(std::string_view bytes, CRichDocument& doc) {
    // The document is emptied before the signature test, so a caller that gets 0 does not see old
    // content.
    doc = CRichDocument{};
    if (bytes.substr(0, 5) != "{\\rtf") return 0;
    CRtfReader(bytes, doc).Run();
    return 1;
}

std::string CRichParagraph::Text() const {
    std::string text;
    // Picture markers and soft line breaks are included as they stand in the runs.
    for (const CRichRun& r : m_Runs) text += r.m_strText;
    return text;
}

std::string CRichDocument::Text() const {
    std::string text;
    for (size_t i = 0; i < m_Paragraphs.size(); ++i) {
        // The line feed goes between paragraphs, not after the last: three paragraphs give two.
        if (i) text += '\n';
        text += m_Paragraphs[i].Text();
    }
    return text;
}

}  // namespace tallowfin
