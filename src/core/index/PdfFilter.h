// The PDF text filter and the PDF title reader of the hit lists.
//
// The filter runs poppler inside the PDF module (PdfModule.h), opened the first time a
// PDF is read: a program that reads no PDF never loads it. When the module cannot be
// loaded, every PDF fails to load and the first LoadPdfText says why, once.
// Poppler's own error reports, raised while a PDF is being read, go to the
// application's library error output (the "\nError (%d): " / "\nError: " lines of
// the log), which is attached only while logging is on; otherwise, and outside
// a read, they are dropped: poppler never prints to stderr.
#pragma once

#include <string>
#include <string_view>

namespace tallowfin {

class CTallowfinApp;

// Loads the text of pages 1 to the last, in reading order, into text (replacing its
// contents). Returns 1, or -1 on failure. A document poppler cannot open shows the
// message for its error code through app.Prompt() (when bShowMessages is set); a
// document that does not permit copying its text fails without a message. On failure
// reason (when not null) receives why: the message for the error code, kPdfNoCopyReason,
// or kPdfModuleMissingReason; the indexer lists it with the refused documents.
int LoadPdfText(CTallowfinApp& app, const std::string& path, std::string& text, bool bShowMessages = true,
                std::string* reason = nullptr);

inline constexpr const char* kPdfNoCopyReason = "the PDF does not permit copying its text";
inline constexpr const char* kPdfModuleMissingReason = "the PDF module could not be loaded";
// A PDF whose pages give no text but blanks (scanned pages, or text drawn as pictures).
inline constexpr const char* kPdfNoTextReason = "the PDF holds no text (its pages may be scanned images)";

// The same text without an application: no message, no log line (poppler's reports
// are dropped), for extraction on a worker thread. 1, or -1 when the document cannot
// be read as LoadPdfText reads it (the caller then runs LoadPdfText for its messages).
int ExtractPdfTextQuietly(const std::string& path, std::string& text);
// Opens the PDF module now rather than at the first PDF (any thread may; it is opened
// once).
void PreparePdfFilter();

// The document title from the raw bytes of a PDF: the value of the first "/Title"
// entry, a literal string taken as it stands (escapes are not interpreted) or a
// hexadecimal string decoded (UTF-16BE with its byte-order mark becomes UTF-8).
// Returns false, title empty, when there is none or it is longer than 259 characters.
bool FindPdfTitle(std::string_view bytes, std::string& title);

// Reads the whole file and applies FindPdfTitle; false when it cannot be read.
bool ReadPdfTitle(const std::string& path, std::string& title);

}  // namespace tallowfin
