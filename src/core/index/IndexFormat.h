// The constants that the writers and the readers of a Library's index file set share:
// record and block sizes, the row layout of a block, the preprocessing marker, the
// limits of the control file, the names of the files in the index folder, the list of
// those files and the history of their formats.
//
// The files of an index folder (index root + "/" + Library name). "Aside" is a file a
// run writes beside the set and renames into place when it publishes (RunMarker.h);
// the next run removes any that a run which ended left behind.
//
//   tfindex.ctl     the control file: counters, folding mark, folder records, file
//                   items, name rows. Drawn in ControlFile.h. Preprocessing writes its
//                   20-byte form in place; every full and incremental run writes it
//                   whole aside as tfindex.ct~ and renames it into place first.
//                   Absent: CheckIndexFiles flag 1; an engine opening it, message 602.
//                   Older folding mark: searched by that mark's rules (ControlFile.h:
//                   below 2 with only the ASCII trigrams of the terms, below 3 with
//                   accents exact; a notice once a search); an incremental run keeps the mark, a
//                   full index writes kFoldingCurrent. A newer mark (above
//                   kFoldingCurrent): the search refuses the index ("was written by a
//                   newer version of Tallowfin").
//   tfindex.tbl     the table file: the frequent trigram table. Drawn in TableFile.h.
//                   Written in place by preprocessing only (first its text form, read
//                   back and deleted, then the binary form); read by every run and search.
//                   Absent: flag 4; an engine opening it, 610; an Index command refuses
//                   (unless the marker says the set is unfinished: the full index that
//                   recovers it writes a new one).
//   tfindexNN.tdx   block file NN (two base-36 digits): 769 bit rows. Drawn in
//                   BlockFile.h. A full run writes every block aside (name + "~") and
//                   removes the old blocks past its last; an incremental run writes aside
//                   the last block it continues and the blocks it adds. Absent block 0:
//                   flag 2; an engine opening it, 606.
//   tfindex.@@@     the index work file: one block under construction (Outdex), renamed
//                   to the block's aside name when complete. Never outlives a run.
//   tfindex.run     the run marker, and tfindex.ru~ while it is being written. Drawn in
//                   RunMarker.h. Written before a run's first change, removed when the
//                   run has published. Absent: the set is the last finished run's.
//   tfindex.txd     the text cache's data file (zstd frames of filtered text). Drawn in
//                   TextCache.h. A full run writes it aside (+ ".new"); an incremental
//                   run appends to it.
//   tfindex.txi     the text cache's table, rewritten whole by every run (aside + ".new").
//                   Either file absent or not matching the other: the cache reads as
//                   absent and the filters run again on the documents.
//   tfindex.tgp     the trigram postings. Drawn in TrigramPostings.h. A full run writes
//                   it aside (+ ".new"); an incremental run appends segments. Absent, not
//                   tiling the records or with a mark it does not know: the search uses
//                   the bit rows alone.
//   tfindex.ref     the refused documents. Drawn in RefusedDocuments.h. Rewritten whole
//                   by every run after its control file (aside + ".new"); an empty list
//                   removes it. Absent or not reading: no document is listed as refused.
//
// Not in the index folder: the vector file tfindex.### of each search (VectorFile.h), in
// the runtime folder. DeleteIndexSetFiles (IndexFolder.h) removes every file above.
//
// Format history, oldest first. A reader takes every older form listed here; a kept
// index of each form that changed what a reader sees lies in tests/fixtures (KeptIndexTest).
//
//   control file    32-byte header, bytes 32-255 zero, types 0-6: the first form.
//                   Folding mark 0 at offset 32 (kFoldingBytes): bytes indexed as they are.
//                   Mark 1 (kFoldingUtf8): UTF-8 letters case-folded.
//                   Mark 2 (kFoldingUnicode): UTF-8 read by characters and their classes.
//                   Mark 3 (kFoldingAccents): UTF-8 letters accent-folded too (CaseFold.h);
//                   a kept index of mark 2 with accented words: tests/fixtures/kept-accent-index.
//                   Types 7 and 8 (OpenDocument, Office Open XML), 9 (name only), 10
//                   (converted text), 11 (97-2003 Office), 12 (HTML) added one by one; a
//                   reader refuses a type above kTypeLastKnown, so an older build does
//                   not read an index that holds a newer type.
//                   Written aside as tfindex.ct~ and renamed (before: changed in place).
//   table file      unchanged since the first form.
//   block files     unchanged since the first form; written aside as name + "~" through
//                   the work file (before: the work file renamed straight over the block).
//   run marker      "TFRM" + kind, 8 bytes: the first form; read now as unfinished
//                   preprocessing in phase 1 (a full index recovers it).
//                   "TFRM" + kind + phase, 12 bytes: the form written now.
//   text cache      "TFTXD01" / "TFTXI01": the only form.
//   postings        "TFTGP01" segments: a directory of fixed 8-byte entries; its header
//                   gained the items stamp (offset 24) soon after it first appeared.
//                   "TFTGP02" segments: varint directory in groups of 64, document list
//                   and postings coded smaller; written now. TFTGP01 segments still read.
//   refused list    "TFREF01": the only form.
//   kept indexes    tests/fixtures/kept-index: folding mark 2, types 1, 9 and 12, block
//                   0 only, postings TFTGP02, text cache 01, refused list 01, no marker.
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
inline constexpr int32_t kFoldingAccents = 3;       // UTF-8 letters accent-folded (CaseFold.h) too
inline constexpr int32_t kFoldingCurrent = kFoldingAccents;  // what this version writes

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
inline constexpr char kTypeRtf = 13;          // text of the rich text filter
inline constexpr char kTypeEpub = 14;         // text of the EPUB filter
inline constexpr char kTypeMail = 15;         // text of the e-mail filter
inline constexpr char kTypeLastKnown = kTypeMail;  // the highest type a control file may hold

// Names of the files in the index folder.
inline constexpr const char* kIndexBaseName = "tfindex";
inline constexpr const char* kBlockExtension = ".tdx";
inline constexpr const char* kControlFileName = "tfindex.ctl";
inline constexpr const char* kTableFileName = "tfindex.tbl";
inline constexpr const char* kWorkFileName = "tfindex.@@@";
inline constexpr const char* kTrigramPostingsFileName = "tfindex.tgp";  // drawn in TrigramPostings.h
inline constexpr const char* kRefusedFileName = "tfindex.ref";  // drawn in RefusedDocuments.h
inline constexpr const char* kTextCacheDataName = "tfindex.txd";   // drawn in TextCache.h
inline constexpr const char* kTextCacheTableName = "tfindex.txi";  // drawn in TextCache.h

// Bytes of a row that holds the given number of record bits.
constexpr int RowBytesFor(int64_t bits) { return static_cast<int>((bits + 7) / 8); }

}  // namespace tallowfin
