// The refused documents of a Library's index: the documents a filter refused (an
// encrypted or damaged file, one beyond the filter's limits) and the binary files, each
// indexed by its name only (type kTypeNameOnly) and listed here with the reason, so
// that a run can end with one summary instead of a question per document and `check`
// can list them later. Empty files are indexed by name only too, but are not refused:
// they hold no text to lose.
//
// File "tfindex.ref" in the index folder, UTF-8 text, rewritten whole by every index run
// after its control file (written aside as "tfindex.ref.new" and renamed into place):
//
//   line 1        "TFREF01"
//   each line     <file number, decimal> TAB <reason> LF      ascending by file number
//
// A reason never holds a TAB, CR or LF (each is written as a blank). Reading stops at
// the first line that does not read; an entry counts only while the control file's
// item of its file number is an indexed name-only item, so a list left behind by an
// older index says nothing wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/index/ControlFile.h"

namespace tallowfin {

// The reasons the indexer itself gives (a filter gives its own).
inline constexpr const char* kBinaryFileReason = "a binary file (NUL bytes in its first 8 KB)";

// A file of no known format is binary when its first kBinaryProbeBytes hold a NUL byte,
// unless it begins with a UTF-16 or UTF-32 byte-order mark (a text file in those
// encodings).
inline constexpr size_t kBinaryProbeBytes = 8192;
bool LooksBinary(std::string_view head);

using CRefusal = std::pair<int32_t, std::string>;  // file number, reason

std::string RefusedListPath(const std::string& indexFolder);
// The entries of the file as they stand; empty when it is missing or does not read.
std::vector<CRefusal> ReadRefusedList(const std::string& indexFolder);
// Writes the list aside and renames it into place (an empty list removes the file).
bool WriteRefusedList(const std::string& indexFolder, const std::vector<CRefusal>& refusals);
void DeleteRefusedList(const std::string& indexFolder);

// The entries that still describe items: the item of the file number exists, is
// indexed and is typed name-only.
std::vector<CRefusal> LiveRefusals(const std::vector<CRefusal>& refusals, const CFileItems& items);

// A refused document as the front ends show it.
struct CRefusedDocument {
    std::string m_strPath;
    std::string m_strReason;
};

// The refused documents of an index folder, with their paths from its control file, in
// file-number order; empty when there are none or the control file cannot be read.
std::vector<CRefusedDocument> ReadRefusedDocuments(const std::string& indexFolder);

// The reasons of a list with the number of documents refused for each, most frequent
// first (equal counts by reason).
std::vector<std::pair<std::string, int>> RefusalCounts(const std::vector<CRefusedDocument>& refused);

}  // namespace tallowfin
