// Large documents are shown a segment at a time: a segment file of up to 100,000 bytes
// cut from the document around a position, written into the Library's index folder.
//
// Segment file, in the index folder of the current Library:
//   name   "Block " <block> " of " <blocks> " blocks from " <document's file name>
//          block  = requested offset / 100,000
//          blocks = document size / 100,000 (rounded down)
//   bytes  the document's bytes from the segment start, up to 100,000
// Only one segment exists at a time: making one deletes every file or link of the
// folder whose name begins with "Block " (the index files never do), and the new one
// is created afresh, never written through a link.
#pragma once

#include <cstdint>
#include <string>

namespace tallowfin {

class CTallowfinApp;

inline constexpr int64_t kLargeFileLimit = 2'000'000;  // larger files are shown in segments
inline constexpr int64_t kSegmentBytes = 100'000;

// Whether the file at path is larger than the limit and is shown in segments.
bool IsLargeFile(const std::string& path);

struct CFileSegment {
    std::string m_strPath;    // the segment file; empty when none could be made
    int64_t m_nStart = 0;     // where in the document the segment starts
    int m_nBlock = 0;         // requested offset / 100,000
    int m_nBlocks = 0;        // document size / 100,000
    int64_t m_nFileSize = 0;  // of the document
};

// Makes the segment of the document at path that starts at offset and writes it into
// segmentFolder. With align the start moves back to the beginning of a record: for
// ".seq" to the nearest line at or before the offset that begins with "//"; for
// ".fasta" and ".fas" to the offset when a line begins there, else to the nearest
// earlier line that begins with ">"; at the latest to offset 0. Other extensions are
// not aligned. A document's name that is too long for a file name is shortened, so the
// segment always lands in segmentFolder. m_strPath is empty on any failure.
CFileSegment MakeFileSegment(const std::string& path, int64_t offset, bool align, const std::string& segmentFolder);

// The index folder of the current Library, where its segments go; empty without one.
std::string SegmentFolder(const CTallowfinApp& app);

// Where the blocks of the block commands start: the first block, the last block that
// holds bytes, and the blocks before and after a segment (-1 when there is none).
int64_t FirstBlockOffset();
int64_t LastBlockOffset(int64_t fileSize);
int64_t PreviousBlockOffset(const CFileSegment& segment);
int64_t NextBlockOffset(const CFileSegment& segment);

}  // namespace tallowfin
