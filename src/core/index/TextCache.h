// The text cache of a Library's index folder: the text each filter (PDF, WordPerfect,
// and any later one) produced for a document when it was indexed, compressed with
// zstd, so that verification and hit stepping read the text the records were cut
// from instead of running the filter again. The cache is an addition: an index folder
// without it (an older index) is searched by running the filters, as before.
//
// Two files, little-endian like every file of the set:
//
// Data file "tfindex.txd": written once by a full run, appended to by incremental runs.
//
//   offset  size  meaning
//   0       8     magic "TFTXD01\0"
//   8       8     generation: a random number that the table file repeats
//   16      ...   one zstd frame per document (content size and checksum in the frame)
//
// Table file "tfindex.txi": rewritten whole by every run, written aside and renamed
// into place after the control file has been written and before the run's marker
// (RunMarker.h) is removed, so an interrupted run is redone in full with a new cache.
//
//   offset  size  meaning
//   0       8     magic "TFTXI01\0"
//   8       8     generation of the data file it describes
//   16      8     committed length of the data file: bytes past it are ignored
//   24      4     n, the number of entries
//   28      4     0
//   32      n x 40 entries, ascending by file number:
//           +0   int32   file number (position of the file item in the control file)
//           +4   uint32  size of the document (low 32 bits, as its file item holds it)
//           +8   uint64  last-write time of the document (FILETIME, as its file item)
//           +16  uint64  FNV-1a 64 hash of the document's full path
//           +24  int64   offset of its frame in the data file
//           +32  uint32  length of the frame
//           +36  uint32  length of the text
//
// An entry serves a document only when all of its key (file number, size, time and
// path) equals the file item and the document on disk still has that size and time;
// otherwise the filter runs. A full run writes the data file aside too and renames it
// first, so a crash between the two renames leaves a table whose generation does not
// match: the cache then reads as absent. Every reader checks the magic numbers, the
// generation, the bounds of every entry, and the frame's checksum and length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/File.h"
#include "core/platform/Time.h"

namespace tallowfin {

std::string TextCacheDataPath(const std::string& indexFolder);
std::string TextCacheTablePath(const std::string& indexFolder);
// Removes both files of the cache and any file left aside by a run that stopped.
void DeleteTextCache(const std::string& indexFolder);

// What identifies the document a cached text belongs to.
struct CTextCacheKey {
    int32_t m_nFileNumber = -1;
    uint32_t m_nSize = 0;
    FileTime m_ftModified = 0;
    uint64_t m_nPathHash = 0;
    bool operator==(const CTextCacheKey&) const = default;
};

uint64_t TextCachePathHash(std::string_view path);

struct CTextCacheEntry {
    CTextCacheKey m_Key;
    int64_t m_nOffset = 0;
    uint32_t m_nFrameBytes = 0;
    uint32_t m_nTextBytes = 0;
};

// Reads the cache of an index folder.
class CTextCache {
public:
    // False when the folder has no cache or its files do not agree (it is then empty).
    bool Open(const std::string& indexFolder);
    bool IsOpen() const { return m_Data.IsOpen(); }
    int Count() const { return static_cast<int>(m_Entries.size()); }
    // Bytes of both files on disk.
    int64_t DiskBytes() const { return m_nDiskBytes; }
    const std::vector<CTextCacheEntry>& Entries() const { return m_Entries; }

    // The entry of the file number, or nullptr.
    const CTextCacheEntry* Find(int32_t fileNumber) const;
    // The text of the document with this key, when the cache holds it and the document
    // on disk at path still has the key's size and time. False otherwise (or when the
    // frame cannot be read or does not check out).
    bool Load(const CTextCacheKey& key, const std::string& path, std::string& text) const;
    // The text of an entry, without looking at the document.
    bool LoadEntry(const CTextCacheEntry& entry, std::string& text) const;

private:
    CFile m_Data;
    std::vector<CTextCacheEntry> m_Entries;
    int64_t m_nDataLength = 0;
    int64_t m_nDiskBytes = 0;
};

// Writes the cache during an index run. Begin starts it, Add stores each filtered
// document's text, Commit puts it in place once the control file is written; an
// object destroyed without Commit leaves the cache as it was before the run.
class CTextCacheWriter {
public:
    CTextCacheWriter() = default;
    ~CTextCacheWriter();
    CTextCacheWriter(const CTextCacheWriter&) = delete;
    CTextCacheWriter& operator=(const CTextCacheWriter&) = delete;

    // bFull: a new cache replaces the old one. Otherwise the entries of the present
    // cache whose file numbers are below keepBelow are kept and new ones appended (a
    // present cache that does not read back is replaced as in a full run). False when
    // the files cannot be written (the run goes on without a cache).
    bool Begin(const std::string& indexFolder, bool bFull, int32_t keepBelow);
    // Compresses and appends one document's text. False on a write failure (the cache
    // is then dropped for this run).
    bool Add(const CTextCacheKey& key, std::string_view text);
    // Writes the table aside and renames the files into place. False on failure (no
    // cache is then left behind).
    bool Commit();
    // Removes what the run wrote aside.
    void Abandon();
    bool Active() const { return m_bActive; }

private:
    std::string m_strFolder;
    bool m_bActive = false;
    bool m_bNewData = false;  // the data file is written aside (a full run)
    uint64_t m_nGeneration = 0;
    CFile m_Data;
    int64_t m_nDataLength = 0;
    std::vector<CTextCacheEntry> m_Entries;
    std::string m_Frame;
    void* m_pContext = nullptr;  // ZSTD_CCtx
};

}  // namespace tallowfin
