// The constants that the writers and the readers of a Library's index file set share:
// record and block sizes, the row layout of a block, the preprocessing marker, the
// limits of the control file, and the names of the files in the index folder.
#pragma once

#include <cstdint>

namespace tallowfin {

// Records and blocks. Record r lies in block r / kRecordsPerBlock at bit
// r % kRecordsPerBlock; bit k of a row is bit 0x80 >> (k % 8) of byte k / 8.
inline constexpr int kRecordSize = 256;            // characters of document text per record
inline constexpr int kRecordsPerBlock = 65536;     // records per block (one block file each)
inline constexpr int kRowBytes = kRecordsPerBlock / 8;  // 8,192 bytes per full row

// Rows of a block: 512 hash rows, 256 frequent-trigram rows, then the end-of-document row.
inline constexpr int kHashRows = 512;
inline constexpr int kFrequentTrigrams = 256;                          // entries of the table file
inline constexpr int kPatternRows = kHashRows + kFrequentTrigrams;     // 768
inline constexpr int kEndOfDocumentRow = kPatternRows;                 // 768
inline constexpr int kBlockRows = kPatternRows + 1;                    // 769
inline constexpr int64_t kBlockBytes = int64_t{kBlockRows} * kRowBytes;  // 6,299,648

// Block numbers are written as two base-36 digits.
inline constexpr int kMaxBlockNumber = 36 * 36 - 1;  // 1,295

// Letter trigrams 'AAA'..'ZZZ', numbered first letter x 676 + second x 26 + third.
inline constexpr int kLetterTrigrams = 26 * 26 * 26;  // 17,576
// Lines of the text form of the table file that compete for the frequent trigrams.
inline constexpr int kMaxTableLines = 6000;

// Name rows of the control file.
inline constexpr int kNameRows = 64;

// Control file layout (drawn in ControlFile.h).
inline constexpr int kControlHeaderBytes = 32;
inline constexpr int kCounterBytes = 20;            // the five counters; a preprocessed file is only these
inline constexpr int kFirstFolderOffset = 256;
inline constexpr int kFolderRecordFixedBytes = 6;   // next + length
inline constexpr int kFileItemFixedBytes = 32;      // everything of a file item but its name
inline constexpr int32_t kNotIndexedMarker = -1700; // delcount, blkcount, lastrec of a preprocessed file
inline constexpr int kFoldingMarkAt = 32;           // the folding mark of the header
inline constexpr int32_t kFoldingBytes = 0;         // non-ASCII bytes indexed as they are
inline constexpr int32_t kFoldingUtf8 = 1;          // UTF-8 letters case-folded (CaseFold.h)
inline constexpr int32_t kFoldingUnicode = 2;       // UTF-8 read by characters (CharClass.h) too
inline constexpr int32_t kFoldingCurrent = kFoldingUnicode;  // what this version writes

// Limits checked when a control file is read.
inline constexpr int kMaxFileItems = 1000000;
inline constexpr int kMaxFolders = 100000;
inline constexpr int kMaxDelCount = 100000;
inline constexpr int kMaxBlkCount = 100000;
inline constexpr int kMaxLastRec = 10000000;

// Vector file: slots of one full row each.
inline constexpr int kVectorSlotBytes = kRowBytes;

// File item status.
inline constexpr char kStatusIndexed = 'A';   // indexed and current
inline constexpr char kStatusSelected = 'I';  // selected for indexing (transient)
inline constexpr char kStatusRemembered = 'R';  // known from the last run, not yet seen on disk
inline constexpr char kStatusVoided = 'D';    // voided; its records stay, searches skip it

// Document type codes.
inline constexpr char kTypeDropped = 0;  // dropped because its file could not be opened
inline constexpr char kTypeText = 1;     // read as plain text, 256 bytes at a time
inline constexpr char kTypeWord = 2;     // whole file into memory
inline constexpr char kTypeExcel = 3;
inline constexpr char kTypePowerPoint = 4;
inline constexpr char kTypePdf = 5;
inline constexpr char kTypeWordPerfect = 6;
inline constexpr char kTypeOpenDocument = 7;  // text of the office document filter: OpenDocument
inline constexpr char kTypeOfficeXml = 8;     // and Office Open XML
inline constexpr char kTypeNameOnly = 9;      // no text: an empty file, a binary file, a refused document
inline constexpr char kTypeConvertedText = 10;  // a text file of UTF-16 or Windows-1252, as UTF-8 (TextEncoding.h)
inline constexpr char kTypeLegacyOffice = 11; // text of the Word, Excel and PowerPoint 97-2003 filter
inline constexpr char kTypeHtml = 12;         // text of the HTML filter
inline constexpr char kTypeLastKnown = kTypeHtml;  // the highest type a control file may hold

// Names of the files in the index folder.
inline constexpr const char* kIndexBaseName = "tfindex";
inline constexpr const char* kBlockExtension = ".tdx";
inline constexpr const char* kControlFileName = "tfindex.ctl";
inline constexpr const char* kTableFileName = "tfindex.tbl";
inline constexpr const char* kWorkFileName = "tfindex.@@@";
inline constexpr const char* kVectorFileName = "tfindex.###";
inline constexpr const char* kTrigramPostingsFileName = "tfindex.tgp";  // drawn in TrigramPostings.h
inline constexpr const char* kRefusedFileName = "tfindex.ref";  // drawn in RefusedDocuments.h

// Bytes of a row that holds the given number of record bits.
constexpr int RowBytesFor(int64_t bits) { return static_cast<int>((bits + 7) / 8); }

}  // namespace tallowfin
