// The text filter of HTML and XHTML pages (.htm .html .xhtml .xht), also the reader of
// an EPUB's chapters: the visible text as a browser would show it, parsed by gumbo
// (the HTML5 parsing algorithm, so broken markup reads as a browser reads it).
//
// The text is UTF-8: the page's title on the first line, then the body. The bytes are
// decoded by the first of: a byte-order mark (UTF-8, UTF-16LE, UTF-16BE); the charset of
// a <meta charset> or <meta http-equiv="Content-Type" content="...; charset=..."> in the
// first 1,024 bytes, or of an XML declaration's encoding; UTF-8 when the bytes are valid
// UTF-8; else Windows-1252. A declared charset of ISO-8859-1 or US-ASCII is read as
// Windows-1252 (as browsers do), UTF-8 as UTF-8, any other through iconv; a charset
// iconv does not know is read as Windows-1252. Entities and character references are
// decoded by the parser.
//
// Left out: the elements script, style, noscript, template, and everything of the head
// but the title; comments; attributes (alt texts and link targets are not visible text).
// White space runs become one blank, except inside pre and textarea; a block element
// (p, div, headings, list items, table cells, br, and the like) ends with a line break;
// a link within the page (an a element whose href begins with "#", as a footnote's
// reference is) is set apart from the text before and after it by a blank.
//
// A page is refused only when its text would pass kMaxHtmlTextBytes or the file is
// larger than kMaxHtmlFileBytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowfin {

inline constexpr int64_t kMaxHtmlFileBytes = int64_t{64} << 20;
inline constexpr int64_t kMaxHtmlTextBytes = int64_t{64} << 20;

// kTypeHtml for .htm .html .xhtml .xht, else 0.
char HtmlTypeOfName(std::string_view name);

// The bytes of a page as UTF-8, by the rules above.
std::string HtmlBytesToUtf8(std::string_view bytes);

// The filter over a whole page held in memory: 1 with text filled, or -1 with text
// empty and reason saying why the page was refused.
int ExtractHtmlText(std::string_view bytes, std::string& text, std::string& reason);

}  // namespace tallowfin
