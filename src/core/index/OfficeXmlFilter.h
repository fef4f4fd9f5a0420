// The text filter of OpenDocument and Office Open XML documents: the zip packages
// (.odt .ods .odp .odg, .docx .xlsx .pptx and their template and macro forms) and the
// flat OpenDocument XML files (.fodt .fods .fodp .fodg). The indexer and the search
// engine read the same text, so that records line up.
//
// What the filter reads:
//
//   package        recognised by                             parts read, in order
//   -------------  ----------------------------------------  ------------------------------------
//   OpenDocument   zip member "mimetype" holding              meta.xml; content.xml (inside
//                  "application/vnd.oasis.opendocument.*"     office:body); the content.xml of each
//                                                             chart object the manifest names
//                                                             (media type ...opendocument.chart, in
//                                                             manifest order); styles.xml (master
//                                                             page headers and footers)
//   flat ODF       XML whose root is office:document          the same, from the one file
//   Office Open    zip member "[Content_Types].xml" naming    docProps/core.xml; then Word: the
//   XML            a Word, Excel or PowerPoint main part      document, footnotes, endnotes,
//                                                             comments, headers, footers;
//                                                             Excel: shared strings, then each
//                                                             worksheet; PowerPoint: each slide,
//                                                             then its notes (by part number);
//                                                             then, in every family, each chart
//                                                             (drawingml.chart+xml), each SmartArt
//                                                             data part (drawingml.diagramData+xml),
//                                                             and for PowerPoint each slide master,
//                                                             then each slide layout
//
// Parts of one kind are read by the number in their names (chart2 before chart10). Of a
// chart: the rich text of its titles (chart and axis titles, a:t) and the values (c:v)
// inside its series names (c:tx) and category labels (c:cat), each a line; its data
// values and formulas are left out. Of a SmartArt data part: the text of its points.
// Of a slide master or layout: the text of every shape that is not a placeholder (a
// placeholder's text there is a prompt no slide shows); every master and layout in the
// package is read, whether or not a slide uses it or hides its master's shapes.
//
// The text is UTF-8. Paragraphs, table cells, sheet cells and slides end with a line
// break, tabs stay tabs; entities and character references are decoded by the XML
// parser. Deleted tracked changes, field codes, formulas and phonetic readings are
// left out.
//
// A package is refused (the filter returns -1 with a reason) when it is not a zip the
// library can read (a truncated archive), has more than kMaxMembers members, a member
// path that is absolute or holds a ".." component, an encrypted member or an
// encrypted OpenDocument part, when a part it reads inflates beyond kMaxPartBytes or
// beyond kMaxRatio times its compressed size (zip bombs), or when its text would pass
// kMaxOfficeTextBytes. Nothing is written to disk: every part is inflated into memory.
//
// The reading runs inside the office module (OfficeModule.h), opened the first time a
// package or flat file is read: a program that reads none never loads libzip or expat.
// When the module cannot be loaded, every such document is refused as one the filter
// fails on, and the first LoadOfficeDocument says why, once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TallowfinOfficeModule;

namespace tallowfin {

class CTallowfinApp;

inline constexpr int64_t kMaxOfficeFileBytes = int64_t{256} << 20;  // larger documents are refused
inline constexpr int64_t kMaxMembers = 20000;
inline constexpr int64_t kMaxPartBytes = int64_t{128} << 20;       // one inflated part
inline constexpr int64_t kMaxTotalPartBytes = int64_t{256} << 20;  // every part read, together
inline constexpr int64_t kMaxRatio = 200;                          // inflated : compressed
inline constexpr int64_t kRatioFloorBytes = int64_t{1} << 20;     // parts below inflate freely
inline constexpr int64_t kMaxOfficeTextBytes = int64_t{128} << 20;

// The type code a file name's extension suggests: kTypeOpenDocument, kTypeOfficeXml,
// or 0 for any other name.
char OfficeTypeOfName(std::string_view name);

// The office module's table (OfficeModule.h), opened on first use; nullptr when it
// cannot be loaded. The EPUB filter reads its books through it too.
const TallowfinOfficeModule* OfficeModuleTable();

// The type code that confirms or denies the suggestion of the name, by content:
//   - a zip package: the type its "mimetype" member or its content types give, 0 when it
//     has neither; when the archive cannot be read at all (truncated, hostile), the
//     suggested type, so that the filter refuses the document with its log line;
//   - a flat OpenDocument file: kTypeOpenDocument when the root is office:document;
//   - an OLE container (how Office stores a password-protected Office Open XML file)
//     with a suggested kTypeOfficeXml: kTypeOfficeXml, which the filter refuses;
//   - anything else, or a file that cannot be read: 0.
char OfficeTypeOfFile(const std::string& path, char suggested);

// The filter over a whole file held in memory, the entry point for any outside bytes:
// 1 with text filled (its contents replaced), or -1 with text empty and reason saying
// why the document was refused.
int ExtractOfficeText(std::string_view bytes, std::string& text, std::string& reason);

// The loader of the indexer and the search engine: reads the file and runs the filter.
// 1 with text filled, or -1 after the log line "\nOffice document refused:\n\t%s\n\t%s"
// (the path and the reason, also given to reason when not null); no message is shown.
int LoadOfficeDocument(CTallowfinApp& app, const std::string& path, std::string& text, std::string* reason = nullptr);

// The text of the first dc:title element of an XML metadata part, as it stands (true,
// possibly empty), or false when the XML broke before the title or the module is missing.
bool ReadOfficeMetadataTitle(std::string_view xml, std::string& title);
// The same from the zip package in that file: its meta.xml, or else its docProps/core.xml.
bool ReadOfficePackageTitle(const std::string& path, std::string& title);

}  // namespace tallowfin
