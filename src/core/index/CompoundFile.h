// The compound file (the container of Word, Excel and PowerPoint 97-2003 documents and
// of their summary information), read from memory: its streams by name, and the text
// properties of a summary information stream. One reader for the legacy office filter
// and the title of the hit lists.
//
// Header (little-endian), as far as the reader needs it:
//   0x00  8  signature D0 CF 11 E0 A1 B1 1A E1
//   0x1E  2  sector shift (9: 512-byte sectors, 12: 4,096)
//   0x20  2  mini sector shift (6: 64-byte mini sectors)
//   0x2C  4  number of FAT sectors
//   0x30  4  first directory sector
//   0x38  4  mini stream cutoff (4,096): smaller streams live in the mini stream
//   0x3C  4  first mini FAT sector
//   0x44  4  first DIFAT sector, 0x48 4 number of DIFAT sectors
//   0x4C 436 the first 109 FAT sector numbers
// Directory entries are 128 bytes: UTF-16 name (64 bytes), name length in bytes at
// 0x40, type at 0x42 (2 stream, 5 root), start sector at 0x74, size at 0x78. The root
// entry's start sector and size are those of the mini stream.
//
// The "\005SummaryInformation" stream is a property set: 28-byte header with the
// section count at 0x18, then per section a 16-byte format id and a 4-byte offset. A
// section holds its size, its property count and (id, offset) pairs; property 1 is the
// code page (VT_I2), 2 the title, 3 the subject, 4 the author, 5 the keywords, 6 the
// comments (VT_LPSTR 0x1E: byte count and bytes with a terminating zero; VT_LPWSTR
// 0x1F: character count and UTF-16 characters).
//
// Every table and chain is bounded by the file's own size: a chain that loops or leaves
// the file ends, so a hostile header cannot make the reader grow without end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallowfin {

inline constexpr std::string_view kCompoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

class CCompoundFile {
public:
    // bytes must outlive the reader.
    explicit CCompoundFile(std::string_view bytes) : m_Bytes(bytes) {}

    // False when the bytes are not a compound file this reader can follow.
    bool Open();
    // Whether a stream of that name (ASCII, compared without case) exists.
    bool HasStream(std::string_view name) const;
    // The stream of that name, or "" (also when it is absent).
    std::string Stream(std::string_view name) const;

private:
    // The directory entry of a stream of that name, or -1.
    int64_t Find(std::string_view name) const;
    uint32_t U16(size_t at) const;
    uint32_t U32(size_t at) const;
    size_t SectorOffset(uint32_t s) const { return (static_cast<size_t>(s) + 1) * m_nSector; }
    std::string Chain(uint32_t s, size_t size) const;
    std::string MiniChain(uint32_t s, size_t size) const;

    std::string_view m_Bytes;
    uint32_t m_nSector = 512, m_nMini = 64, m_nCutoff = 4096;
    size_t m_nSectors = 0;  // whole sectors in the file, the header's included
    std::vector<uint32_t> m_Fat, m_MiniFat;
    std::string m_Directory, m_MiniStream;
};

// Little-endian fields of a byte string; 0 past its end.
uint32_t Le16(std::string_view b, size_t at);
uint32_t Le32(std::string_view b, size_t at);

// Windows-1252 bytes as Unicode and UTF-8 (the code page most 8-bit text of these
// files is in).
char32_t Cp1252CodePoint(unsigned char c);
void AppendCp1252(std::string& out, unsigned char c);
std::string Cp1252ToUtf8(std::string_view bytes);

// Summary information property ids of text.
enum : uint32_t { kSummaryTitle = 2, kSummarySubject = 3, kSummaryAuthor = 4, kSummaryKeywords = 5, kSummaryComments = 6 };
// The text of a property of the first section of a property set as UTF-8, "" when
// it is absent or not text.
std::string SummaryProperty(std::string_view set, uint32_t id);

}  // namespace tallowfin
