/*
 * Turns a document into RTF text in two passes. The first gathers the distinct fonts and colours
 * of the runs, since the tables stand at the top and the runs refer to them by position. The
 * second writes a line per paragraph, with a group around each run so that its formatting ends
 * with it. Font names and run text go through WriteText, which decodes UTF-8 and escapes what RTF
 * would take for markup.
 */
#include "core/results/RtfWriter.h"

#include "core/platform/Format.h"

#include <algorithm>

namespace tallowfin {
namespace {

// The next code point of UTF-8 text; a malformed byte stands for itself as Latin-1.
char32_t NextCodePoint(const std::string& s, size_t& i) {
    // Needs i < s.size() and moves i forward by at least one byte, so a caller's loop ends even on
    // broken text. A sequence cut off by the end of the text counts as malformed.
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (b < 0x80 || extra == 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return b;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three bytes to
    // follow. E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            // Steps over the lead byte alone, so the byte that broke the sequence is looked at
            // again as a start of its own.
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

void WriteUnit(std::string& out, char16_t unit) {
    out += Format("\\u%d?", static_cast<int>(static_cast<int16_t>(unit)));
}

void WriteText(std::string& out, const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        switch (cp) {
            case '\\': out += "\\\\"; break;
            case '{': out += "\\{"; break;
            case '}': out += "\\}"; break;
            // The space ends the control word; without it a following letter would become part of
            // the word.
            case '\t': out += "\\tab "; break;
            case '\n': out += "\\line "; break;
            case 0x2028: out += "\\line "; break;
            case 0xA0: out += "\\~"; break;
            default:
                // Other control characters are dropped, as the reader drops them too.
                if (cp < 0x20) break;
                if (cp < 0x80) {
                    out += static_cast<char>(cp);
                } else if (cp < 0x10000) {
                    WriteUnit(out, static_cast<char16_t>(cp));
                } else {
                    const char32_t v = cp - 0x10000;
                    WriteUnit(out, static_cast<char16_t>(0xD800 + (v >> 10)));
                    WriteUnit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
                }
        }
    }
}

}  // namespace

std::string WriteRtf(const CRichDocument& doc) {
    // The tables: font 0 is the default face, the others in order of first use.
    std::vector<std::string> fonts{"Times New Roman"};
    std::vector<uint32_t> colors;
    for (const CRichParagraph& p : doc.m_Paragraphs)
        for (const CRichRun& r : p.m_Runs) {
            // A run without a font name adds nothing and uses font 0 below.
            if (!r.m_Format.m_strFont.empty() && std::find(fonts.begin(), fonts.end(), r.m_Format.m_strFont) == fonts.end())
                fonts.push_back(r.m_Format.m_strFont);
            if (r.m_Format.m_bHasColor && std::find(colors.begin(), colors.end(), r.m_Format.m_nColor) == colors.end())
                colors.push_back(r.m_Format.m_nColor);
        }
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += Format("{\\f%d ", static_cast<int>(i));
        WriteText(out, fonts[i]);
        out += ";}";
    }
    // The leading ";" is an empty entry 0, the automatic colour, so the collected colours are
    // numbered from 1.
    out += "}\n{\\colortbl;";
    for (uint32_t c : colors) out += Format("\\red%u\\green%u\\blue%u;", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    out += "}\n";

    for (const CRichParagraph& p : doc.m_Paragraphs) {
        const CRichParaFormat& pf = p.m_Format;
        // Starts from default formatting, so nothing carries over from the paragraph before and
        // zero indents can be left out.
        out += "\\pard";
        switch (pf.m_Align) {
            case RichAlign::Left: out += "\\ql"; break;
            case RichAlign::Center: out += "\\qc"; break;
            case RichAlign::Right: out += "\\qr"; break;
            case RichAlign::Justify: out += "\\qj"; break;
        }
        if (pf.m_nLeftIndent) out += Format("\\li%d", pf.m_nLeftIndent);
        if (pf.m_nRightIndent) out += Format("\\ri%d", pf.m_nRightIndent);
        if (pf.m_nFirstIndent) out += Format("\\fi%d", pf.m_nFirstIndent);
        for (int t : pf.m_TabStops) out += Format("\\tx%d", t);
        out += ' ';
        // The reader takes the bullet from \pntext and skips the \pn group.
        if (pf.m_bBullet) out += "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'95}}";
        for (const CRichRun& r : p.m_Runs) {
            const CRichCharFormat& cf = r.m_Format;
            const auto font = std::find(fonts.begin(), fonts.end(), cf.m_strFont);
            // The search succeeds for a named font because the first pass has collected it.
            out += Format("{\\f%d\\fs%d", cf.m_strFont.empty() ? 0 : static_cast<int>(font - fonts.begin()),
                          cf.m_nHalfPoints);
            if (cf.m_bBold) out += "\\b";
            if (cf.m_bItalic) out += "\\i";
            if (cf.m_bUnderline) out += "\\ul";
            if (cf.m_bStrike) out += "\\strike";
            // One is added for the empty entry 0: the first collected colour is \cf1.
            if (cf.m_bHasColor)
                out += Format("\\cf%d",
                              static_cast<int>(std::find(colors.begin(), colors.end(), cf.m_nColor) - colors.begin()) + 1);
            // Ends the last control word. Without it, text starting with a digit would run into
            // the number: \fs24 and "7" would read as \fs247.
            out += ' ';
            WriteText(out, r.m_strText);
            out += '}';
        }
        out += "\\par\n";
    }
    out += "}\n";
    return out;
}

}  // namespace tallowfin
