// The WordPerfect text filter: turns a WordPerfect document into the plain text
// that the scanner indexes and the search engine matches, record for record.
//
// WordPerfect file prefix (little-endian):
//
//   offset  size  meaning
//   ------  ----  -----------------------------------------------------------
//        0     1  any value (0xFF in WordPerfect files)
//        1     3  "WPC"                  the signature IsWordPerfectFile checks
//        4     4  document area offset   unsigned; the filter needs it > 0
//        8     1  product type           the filter needs 1
//
// Index area: entry k of the prefix index lies at 512 + 14 * k and is 14 bytes
// long; only its bytes 10-13 are used: the offset P of the entry's data packet
// (unsigned). A sub-document packet holds, from P: 2 bytes skipped, Q (4 bytes)
// and L (4 bytes); the sub-document text runs from P + Q to P + Q + L.
//
// A damaged file ends its text where the file ends: no read leaves the file's
// bytes and every loop advances. The text is never longer than the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowfin {

class CTallowfinApp;

// True when bytes 1 to 3 of the file are "WPC". A file that cannot be read is not one.
bool IsWordPerfectFile(const std::string& path);

// Checks the prefix of a whole file held in memory: the signature, a document area
// offset above 0 and product type 1. Returns the document area offset, or -1.
int64_t WPDDocumentOffset(std::string_view file);

// Runs the filter over the whole file held in memory, starting at the document area
// offset, and puts the text into text (replacing its contents). Returns the number
// of characters written, or -1 when docOffset is 0.
int ExtractWPDText(CTallowfinApp& app, std::string_view file, uint32_t docOffset, std::string& text);

// The filter over a whole file held in memory without an application: no log line,
// for a worker thread. 1 with text filled, or -1 when it is not a WordPerfect file.
int ExtractWPDTextQuietly(std::string_view file, std::string& text);

// The indexer's loader: 1 with text filled, or -1 (log lines only, no message). When
// the file reads but its prefix is not that of a WordPerfect document, reason (when
// not null) receives kNotWordPerfectReason and the indexer lists the document with the
// refused ones; a file that cannot be read leaves reason as it was.
int InitializeWPDDocument(CTallowfinApp& app, const std::string& path, std::string& text,
                          std::string* reason = nullptr);

inline constexpr const char* kNotWordPerfectReason = "has a WPD extension but is not a WordPerfect file.";

// The search engine's loader: 1 with text filled, or -1 after its message through
// app.Prompt() ("... Could not open the WordPerfect file." or "... has a WPD extension
// but is not a WordPerfect file.").
int LoadWPDDocument(CTallowfinApp& app, const std::string& path, std::string& text);

}  // namespace tallowfin
