// The PDF text filter (on poppler) and the PDF title reader of the hit lists.
//
// Poppler's own error reports are routed into the application's log while a PDF is
// being read: "\nError (%d): " with the byte position where the report has one,
// "\nError: " where it has none, then the report and "\n". They are written only
// while logging is on and the log is open, and nowhere else (never to stderr).
#pragma once

#include <string>
#include <string_view>

namespace tallowfin {

class CTallowfinApp;

// Loads the text of pages 1 to the last, in reading order, into text (replacing its
// contents). Returns 1, or -1 on failure. A document poppler cannot open shows the
// message for its error code through app.Prompt() (when bShowMessages is set); a
// document that does not permit copying its text fails without a message.
int LoadPdfText(CTallowfinApp& app, const std::string& path, std::string& text, bool bShowMessages = true);

// The document title from the raw bytes of a PDF: the value of the first "/Title"
// entry, a literal string taken as it stands (escapes are not interpreted) or a
// hexadecimal string decoded (UTF-16BE with its byte-order mark becomes UTF-8).
// Returns false, title empty, when there is none or it is longer than 259 characters.
bool FindPdfTitle(std::string_view bytes, std::string& title);

// Reads the whole file and applies FindPdfTitle; false when it cannot be read.
bool ReadPdfTitle(const std::string& path, std::string& title);

}  // namespace tallowfin
