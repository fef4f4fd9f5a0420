// The text filter of rich text documents (.rtf, and a .doc or .dot that holds rich
// text): the text the word processor's RTF reader (RtfReader.h) sees, so that the
// index and the built-in view read one document alike.
//
// The text is UTF-8, in this order: the title, subject, author and keywords of the
// document information, each that is not empty on a line of its own; the paragraphs,
// each ending with a line break (a soft line break is a line break, a picture nothing);
// then the side text (headers, footers, footnotes, comments, text boxes).
//
// A document is refused (the filter returns -1 with a reason) when its bytes do not
// begin with "{\rtf", when the file is larger than kMaxRtfFileBytes or when its text
// would pass kMaxRtfTextBytes. Groups nest to kMaxRtfDepth (RtfReader.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowfin {

inline constexpr int64_t kMaxRtfFileBytes = int64_t{256} << 20;
inline constexpr int64_t kMaxRtfTextBytes = int64_t{128} << 20;

// kTypeRtf for a file named .rtf, .doc or .dot whose first bytes are "{\rtf", else 0.
char RtfTypeOfFile(std::string_view name, const std::string& path);

// The filter over a whole document held in memory: 1 with text filled, or -1 with text
// empty and reason saying why the document was refused.
int ExtractRtfText(std::string_view bytes, std::string& text, std::string& reason);

}  // namespace tallowfin
