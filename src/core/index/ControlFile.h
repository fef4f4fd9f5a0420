// The control file of a Library's index: its header counters, the folder records, the
// file items and the name rows; reading and writing them, FindFileItem, and the logic
// that ends a successful indexing run (WriteControlFile).
//
// "tfindex.ctl". Integers little-endian, two's complement.
//
// Header (offset 0, 32 bytes)
//   offset  type   name      meaning
//   0       int32  ctlcount  number of file items (live and voided); the next free file number
//   4       int32  delcount  file items voided so far (status 'D')
//   8       int32  blkcount  number of the block that receives the next record
//   12      int32  lastrec   number of the last record written
//   16      int32  dircount  number of folder records
//   20      int32            offset of the first folder record (always 256)
//   24      int32            offset of the first file item
//   28      int32            offset of the name rows
//   32      int32  folding   how the index folds text: 0 bytes only (Libraries indexed by
//                            earlier versions, whose non-ASCII letters keep their case),
//                            1 UTF-8 letters folded too (kFoldingUtf8), every byte 0x80-0xFF
//                            a letter; 2 UTF-8 read by characters and their Unicode classes
//                            (kFoldingUnicode, CharClass.h); 3 UTF-8 letters accent-folded
//                            as well (kFoldingAccents, CaseFold.h). Written when a full index
//                            starts; an incremental run keeps it, so every document of a
//                            Library marked 3 was cut that way. A search of an index marked
//                            below 3 matches every term with accents exact, as a term
//                            written with a diacritic is (TermMatcher.h), and chooses its
//                            candidates by the term trigrams that such an index holds
//                            alike for every form the matcher accepts: marked 2, a term's
//                            trigrams less those with a byte of a character that has an
//                            accent fold, is a combining mark, or is followed by one;
//                            marked 0 or 1, only its trigrams of ASCII bytes. Such an index
//                            says so once a search: below 2 for a term with a byte
//                            0x80-0xFF, at 2 for a term without a diacritic that holds a
//                            letter with accented forms (HasAccentedForms). Above 3: refused
//   36..255                  reserved, written as zeros, never read
//
// A preprocessed, not yet indexed control file is only the first 20 bytes: ctlcount =
// files found, delcount = blkcount = lastrec = -1700, dircount = folders found.
//
// Folder record (a chain from the offset at 20; position = folder number), 6 + L bytes
//   0       int32  next      offset of the next record (own offset + 6 + L); 0 in the last
//   4       int16  length    L, bytes of the path
//   6       L      path      full folder path, no NUL
//
// File item (a chain from the offset at 24; position = file number), N + 32 bytes
//   0       int32  next      offset of the next item (own offset + N + 32); 0 in the last
//   4       int16  length    N, bytes of the file name including its NUL
//   6       N      name      base name and extension, no folder, NUL-terminated
//   6+N     int32  folder    folder number
//   10+N    int32  first     number of the document's first record (0 when never written)
//   14+N    int32  last      number of the document's last record (0 when never written)
//   18+N    int32  size      file size in bytes, low 32 bits
//   22+N    8      modified  last-write time, FILETIME (100 ns since 1601), low dword first
//   30+N    1      status    'A' indexed, 'I' selected, 'R' not yet seen, 'D' voided
//   31+N    1      type      0 dropped, 1 text, 2 Word, 3 Excel, 4 PowerPoint, 5 PDF, 6 WordPerfect,
//                                  7 OpenDocument, 8 Office Open XML
//
// Name rows (at the offset at 28): 64 rows of ceil(ctlcount / 8) bytes, one after the
// other; bit i (0x80 >> (i % 8) of byte i / 8) of a row belongs to file item i. Every
// item, voided ones too, has its bit set in the NameRow rows of its base name and of its
// extension.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/index/IndexFormat.h"
#include "core/index/Trigram.h"
#include "core/platform/Memory.h"
#include "core/platform/Time.h"

namespace tallowfin {

class CFile;
class IPrompt;

// The five counters of the header.
struct CControlCounters {
    int32_t m_nCtlCount = 0;
    int32_t m_nDelCount = 0;
    int32_t m_nBlkCount = 0;
    int32_t m_nLastRec = 0;
    int32_t m_nDirCount = 0;
    bool operator==(const CControlCounters&) const = default;
};

// One document: a file item of the control file and an entry of the file item list.
struct CFileItem {
    std::string m_strName;       // base name and extension, no folder
    int32_t m_nFolder = 0;       // folder number
    int32_t m_nFirstRecord = 0;
    int32_t m_nLastRecord = 0;
    uint32_t m_nSize = 0;        // low 32 bits of the size when enumerated
    FileTime m_ftModified = 0;
    char m_cStatus = kStatusSelected;
    char m_cType = kTypeDropped;
    bool operator==(const CFileItem&) const = default;
};

// The file item list, by file number: tens of thousands of items in a large Library,
// filled at once at every search start.
using CFileItems = std::vector<CFileItem, CLargeAllocator<CFileItem>>;

// One entry of the folder list; its position is its folder number.
struct CFolderEntry {
    std::string m_strPath;
    int m_nLibraryFolder = -1;  // the Library folder it belongs to; -1 for a Library folder itself
    int m_nFileCount = 0;       // documents taken from it
    int m_nFirstFile = 0;       // file number of its first document
    int m_nEndFile = 0;         // one past its last document
    // Found by this run's folder enumeration. An incremental run keeps the stored folder
    // records; one whose folder is no longer part of the Library is not scanned.
    bool m_bFound = true;
};

// Everything an indexed control file holds.
struct CControlFileData {
    CControlCounters m_Counters;
    int32_t m_nFolding = 0;              // the folding mark at offset 32
    std::vector<std::string> m_Folders;  // paths by folder number
    CFileItems m_Items;      // by file number
    CNameRows m_NameRows;
};

// The five counters at offset 0. False when the file is shorter than 20 bytes.
bool ReadControlCounters(const CFile& file, CControlCounters& counters);
bool WriteControlCounters(CFile& file, const CControlCounters& counters);
// The 20-byte file preprocessing leaves: ctlcount, three -1700 markers, dircount.
bool WritePreprocessedControlFile(CFile& file, int32_t ctlcount, int32_t dircount);
// The header a full index starts from: five zero counters, 256 in the three offsets,
// zeros to offset 256.
bool WriteNewControlFile(CFile& file);

// Reads the header, the folder records, the file items and (when nameRows is set) the
// name rows, checking every field against the layout: counters within their limits,
// chains that follow the layout and stay inside the file, NUL-terminated names, folder
// numbers below dircount, records 0 <= first <= last <= lastrec, known status and type.
// 0, or -1 for a truncated or garbled file (nothing is read past the file's end).
int ReadControlFile(const CFile& file, CControlFileData& data, bool nameRows = true);

// The file number of the live item whose name equals fileName byte for byte and whose
// folder is `folder`; -1 when there is none. The name rows narrow the items compared.
int FindFileItem(const CFileItems& items, const CNameRows& nameRows, const std::string& fileName,
                 int folder);

// An incremental run keeps the folder numbers of the stored folder records. On entry
// `folders` is this run's folder enumeration; on return it starts with one entry per
// stored record (same number and path; m_bFound and the enumeration's fields when the
// enumeration found that path, else m_bFound false), followed by the folders the
// enumeration found that have no record, in enumeration order.
void MergeFolderRecords(const std::vector<std::string>& storedFolders, std::vector<CFolderEntry>& folders);

// The end of a successful run. ctlcount becomes the number of items; every item still
// 'I' or 'R' becomes 'D' (delcount + 1 each); the folder records (from offset 256), every
// item, the name rows and the header are written through the open control file, and
// dircount is the number of folders. A write failure shows "Error writing the Library
// Control file. ..." with a last line naming the cause (WriteFailureCause) and returns
// -1; the file it wrote is the caller's to remove (the run writes it aside). When every item is void, ctlcount
// becomes 0 in memory, "The Library is empty. ..." is shown and the index is deleted.
// Otherwise the reorganisation test: when voided size x 100 / total size exceeds
// reorgPercent (the Library's one- or two-digit text; empty reads as 25) the user is
// asked to re-index: 1 for Yes, 2 for No; else 0. Closing the set is the caller's.
int WriteControlFile(IPrompt& prompt, CFile& controlFile, const std::string& indexFolder,
                     const std::vector<CFolderEntry>& folders, CFileItems& items,
                     CControlCounters& counters, const std::string& reorgPercent);

// The message shown when the header read by the folder-list build is out of range.
std::string CorruptControlFileMessage(const std::string& libraryName);
// dircount 0 to 100,000 and ctlcount 0 to 1,000,000: what the folder-list build requires.
bool ControlHeaderInRange(const CControlCounters& counters);

}  // namespace tallowfin
