// The word processor's document without a window system: paragraphs of formatted runs
// of UTF-8 text. The RTF reader fills it and the RTF writer writes it; the desktop view
// turns it into its own text document and back, and the RTF filter of the indexer takes
// its text, its document information and its side text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tallowfin {

// A soft line break inside a paragraph (RTF \line), as UTF-8.
inline constexpr const char* kRichLineBreak = "\u2028";
// What stands in the text where a picture was skipped.
inline constexpr const char* kRichPictureMarker = "[Picture]";

struct CRichCharFormat {
    std::string m_strFont;  // face name; empty: the document's default
    int m_nHalfPoints = 24;
    bool m_bBold = false, m_bItalic = false, m_bUnderline = false, m_bStrike = false;
    bool m_bHasColor = false;  // off: the automatic colour
    uint32_t m_nColor = 0;     // 0xRRGGBB
    bool operator==(const CRichCharFormat&) const = default;
};

enum class RichAlign { Left, Center, Right, Justify };

struct CRichParaFormat {
    RichAlign m_Align = RichAlign::Left;
    int m_nLeftIndent = 0, m_nRightIndent = 0, m_nFirstIndent = 0;  // twips
    bool m_bBullet = false;
    std::vector<int> m_TabStops;  // twips from the left margin
    bool operator==(const CRichParaFormat&) const = default;
};

struct CRichRun {
    std::string m_strText;
    CRichCharFormat m_Format;
    bool m_bPicture = false;  // the marker of a skipped picture, a run of its own
    bool operator==(const CRichRun&) const = default;
};

struct CRichParagraph {
    CRichParaFormat m_Format;
    std::vector<CRichRun> m_Runs;
    int64_t m_nSourceOffset = 0;  // where the paragraph began in the file read
    std::string Text() const;
};

struct CRichDocument {
    std::vector<CRichParagraph> m_Paragraphs;
    // The document information (not shown by the view).
    std::string m_strTitle, m_strSubject, m_strAuthor, m_strKeywords;
    // The text of headers, footers, footnotes, comments and text boxes, in the order of
    // the file, each ending with a line break (not shown by the view).
    std::string m_strAside;
    // The paragraphs' text joined with "\n".
    std::string Text() const;
};

}  // namespace tallowfin
