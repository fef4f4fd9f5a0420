// Reads the rich text format of word processors into a CRichDocument.
//
// What is read:
//   {\rtf1 ... }            the document group; groups nest with { and }
//   \fonttbl \colortbl      font names and code pages (\fN \fcharsetN \cpgN name;),
//                           colours (\redN \greenN \blueN;)
//   \ansicpgN \deffN \ucN   the document code page, default font, bytes after \u
//   character formatting    \plain \fN \fsN \b \i \ul \ulnone \strike \cfN (N 0 ends)
//   paragraph formatting    \pard \ql \qc \qr \qj \liN \riN \fiN \txN, \lsN or \pnlvlblt
//                           (a bullet), \par ends a paragraph, \line a line break
//   text                    plain bytes and \'hh in the code page of the current font,
//                           \uN (signed 16-bit, surrogate pairs joined) followed by
//                           \ucN replacement characters that are skipped; control characters
//                           other than the tab, however written, are left out
//   tables                  \cell becomes a tab (none after a row's last cell), \row
//                           ends the paragraph
//   pictures                \pict and \object leave the picture marker, a run of its own
//   document information    \info: the text of \title, \subject, \author and \keywords
//                           (its other fields are left out)
//   side text               \header* \footer* (all forms), \footnote, \annotation and a
//                           shape's \shptxt: their text, breaks as line breaks and tabs,
//                           formatting dropped; each such group ends with a line break
//   skipped                 \* destinations this reader does not know, and stylesheet,
//                           field instructions, list tables, a shape's properties and the like
// A malformed file gives what could be read: numbers are clamped, groups deeper than
// kMaxRtfDepth are skipped, a missing "}" ends the document where the bytes end.
#pragma once

#include "core/index/RichText.h"

#include <string_view>

namespace tallowfin {

inline constexpr int kMaxRtfDepth = 200;  // deeper groups are skipped whole

// 1 when the bytes begin with "{\rtf", else 0 (nothing read).
int ReadRtf(std::string_view bytes, CRichDocument& doc);

}  // namespace tallowfin
