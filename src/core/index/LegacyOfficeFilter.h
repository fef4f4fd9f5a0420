// The text filter of the Office 97-2003 binary documents, each a compound file
// (CompoundFile.h): Word 97-2003 and Word 6/95 (.doc .dot), Excel 97-2003 and 5/95
// (.xls .xlt), PowerPoint 97-2003 (.ppt .pps .pot). The indexer and the search engine
// read the same text, so that records line up. The kind is told by the streams, not
// the name:
//
//   stream                 kind        what is read
//   ---------------------  ----------  -----------------------------------------------------
//   WordDocument           Word 97     every piece of the piece table (the Clx at fcClx of
//                          (nFib>=193) the FIB's FibRgFcLcb, in the "1Table" or "0Table"
//                                      stream as the FIB's fWhichTblStm says), in character
//                                      position order: 8-bit pieces (fc bit 30 set, at fc/2)
//                                      as Windows-1252, the others as UTF-16LE. That is the
//                                      main text, then footnotes, headers and footers,
//                                      comments, endnotes and text boxes.
//                          Word 6/95   the bytes fcMin to fcMac (FIB 0x18, 0x1C) of the
//                          (nFib<193)  stream as Windows-1252, or the pieces of the Clx at
//                                      fcClx (FIB 0x160) of the stream when fComplex is set.
//   Workbook (BIFF8) or    Excel       the records in stream order: sheet names (BOUNDSHEET),
//   Book (BIFF5)                       cell strings (LABELSST from the SST, LABEL, RSTRING),
//                                      numbers (NUMBER, RK, MULRK) and the cached results of
//                                      formulas (their numbers, and strings from STRING).
//   PowerPoint Document    PowerPoint  every text atom (TextCharsAtom UTF-16LE, TextBytesAtom
//                                      Latin-1) in record order: slides, notes and masters.
//
// Word's own marks become text: paragraph, cell and row ends, line and page breaks a line
// break; tabs stay tabs; a field's code (between 0x13 and 0x14) is left out and its result
// kept; a non-breaking hyphen becomes '-', an optional hyphen nothing; footnote and
// comment anchors and pictures a blank, so that a word never runs into the next. In
// PowerPoint text, paragraph ends and vertical tabs become line breaks. Each cell,
// sheet name and text atom ends with a line break. The title, subject, author and
// keywords of the "\005SummaryInformation" stream come first, each on a line of its own.
// The text is UTF-8.
//
// A document is refused (the filter returns -1 with a reason) when it is no compound
// file the reader can follow, has none of the streams above, is encrypted (Word's
// fEncrypted; Excel's FILEPASS record; PowerPoint's "EncryptedSummary" stream), when its
// Word piece table does not read, or when its text would pass kMaxLegacyTextBytes.
// Numbers are written as the shortest of "%.15g" (integers without a fraction).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowfin {

inline constexpr int64_t kMaxLegacyFileBytes = int64_t{256} << 20;  // larger documents are refused
inline constexpr int64_t kMaxLegacyTextBytes = int64_t{128} << 20;

// kTypeLegacyOffice when a file of this name that is a compound file is read by this
// filter (.doc .dot .xls .xlt .xlw .ppt .pps .pot), else 0.
char LegacyOfficeTypeOfName(std::string_view name);
// kTypeLegacyOffice when the file begins with the compound file signature, else 0.
char LegacyOfficeTypeOfFile(const std::string& path);

// The filter over a whole file held in memory, the entry point for any outside bytes:
// 1 with text filled (its contents replaced), or -1 with text empty and reason saying
// why the document was refused.
int ExtractLegacyOfficeText(std::string_view bytes, std::string& text, std::string& reason);

}  // namespace tallowfin
