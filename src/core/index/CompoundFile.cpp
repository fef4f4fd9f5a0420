// The compound file reader and the summary information properties.
#include "core/index/CompoundFile.h"

#include <cstring>

#include "core/platform/Utf8.h"

namespace tallowfin {

namespace {

// Links from this value up end a chain, so the loops test with less-than; 0xFFFFFFFF stops them as
// well.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;

char LowerAscii(uint32_t c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c); }

}  // namespace

uint32_t Le16(std::string_view b, size_t at) {
    return at + 2 <= b.size() ? uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 : 0;
}

uint32_t Le32(std::string_view b, size_t at) { return at + 4 <= b.size() ? Le16(b, at) | Le16(b, at + 2) << 16 : 0; }

uint32_t CCompoundFile::U16(size_t at) const { return Le16(m_Bytes, at); }
uint32_t CCompoundFile::U32(size_t at) const { return Le32(m_Bytes, at); }

// Each step needs the one before: the FAT is loaded first because Chain follows it, then the
// directory, whose first entry gives the mini stream, and last the mini FAT.
bool CCompoundFile::Open() {
    if (m_Bytes.size() < 512 || m_Bytes.substr(0, 8) != kCompoundSignature) return false;
    const unsigned shift = U16(0x1E), miniShift = U16(0x20);
    // These limits keep a sector between 128 bytes, one directory entry, and 65,536, and a mini
    // sector no larger than a sector.
    if (shift < 7 || shift > 16 || miniShift > shift) return false;
    m_nSector = 1u << shift;
    m_nMini = 1u << miniShift;
    m_nCutoff = U32(0x38);
    // A file of n sectors holds at most n FAT sectors, and a chain that is not a loop
    // visits each sector once.
    m_nSectors = m_Bytes.size() / m_nSector;
    std::vector<uint32_t> fatSectors;
    const uint32_t fatCount = U32(0x2C);
    if (fatCount > m_nSectors) return false;
    for (uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(U32(0x4C + 4 * i));
    uint32_t difat = U32(0x44);
    // Follows the DIFAT only for FAT sectors beyond the 109 in the header. The guard ends a
    // looping list after as many steps as the file has sectors.
    for (uint32_t guard = 0; fatSectors.size() < fatCount && difat < kEndOfChain && guard < m_nSectors; ++guard) {
        const size_t base = SectorOffset(difat);
        if (base + m_nSector > m_Bytes.size()) return false;
        // The last word of the sector links to the next one, so a 512-byte sector lists 127
        // numbers and has its link at offset 508.
        for (uint32_t i = 0; i + 1 < m_nSector / 4 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(U32(base + 4 * i));
        difat = U32(base + m_nSector - 4);
    }
    for (uint32_t s : fatSectors) {
        const size_t base = SectorOffset(s);
        if (base + m_nSector > m_Bytes.size()) return false;
        for (uint32_t i = 0; i < m_nSector / 4; ++i) m_Fat.push_back(U32(base + 4 * i));
    }
    m_Directory = Chain(U32(0x30), SIZE_MAX);
    if (m_Directory.size() < 128) return false;
    m_MiniStream = Chain(Le32(m_Directory, 0x74), Le32(m_Directory, 0x78));
    const std::string miniFat = Chain(U32(0x3C), SIZE_MAX);
    for (size_t i = 0; i + 4 <= miniFat.size(); i += 4) m_MiniFat.push_back(Le32(miniFat, i));
    return true;
}

// Scans the entries in stored order without walking the storage tree, so the first stream of that
// name wins wherever it lies. The result is a byte offset into m_Directory.
int64_t CCompoundFile::Find(std::string_view name) const {
    for (size_t e = 0; e + 128 <= m_Directory.size(); e += 128) {
        const uint32_t nameBytes = Le16(m_Directory, e + 0x40);
        // The stored length counts the terminating zero: a name of 12 characters has 26 bytes.
        if (m_Directory[e + 0x42] != 2 || nameBytes != 2 * (name.size() + 1)) continue;
        bool same = true;
        // LowerAscii keeps only the low byte, so U+0161 would pass for the letter a; the test
        // against 0x80 rules that out.
        for (size_t i = 0; i < name.size() && same; ++i)
            same = LowerAscii(Le16(m_Directory, e + 2 * i)) == LowerAscii(static_cast<unsigned char>(name[i])) &&
                   Le16(m_Directory, e + 2 * i) < 0x80;
        if (same) return static_cast<int64_t>(e);
    }
    return -1;
}

bool CCompoundFile::HasStream(std::string_view name) const { return Find(name) >= 0; }

std::string CCompoundFile::Stream(std::string_view name) const {
    const int64_t found = Find(name);
    if (found < 0) return std::string();
    const size_t e = static_cast<size_t>(found);
    const uint32_t start = Le32(m_Directory, e + 0x74), size = Le32(m_Directory, e + 0x78);
    // Small streams are numbered in mini sectors, larger ones in sectors, so the size decides
    // which table start refers to.
    return size < m_nCutoff ? MiniChain(start, size) : Chain(start, size);
}

// The sectors of a chain in the FAT, cut to size; a broken or looping chain ends it.
std::string CCompoundFile::Chain(uint32_t s, size_t size) const {
    std::string out;
    for (size_t guard = 0; s < kEndOfChain && s < m_Fat.size() && out.size() < size && guard < m_nSectors; ++guard) {
        const size_t base = SectorOffset(s);
        if (base + m_nSector > m_Bytes.size()) break;
        out.append(m_Bytes.substr(base, m_nSector));
        s = m_Fat[s];
    }
    if (out.size() > size) out.resize(size);
    return out;
}

// Like Chain, but offsets count from the start of m_MiniStream, where no header precedes sector 0:
// with 64-byte mini sectors, number 3 begins at 192.
std::string CCompoundFile::MiniChain(uint32_t s, size_t size) const {
    std::string out;
    for (size_t guard = 0;
         s < kEndOfChain && s < m_MiniFat.size() && out.size() < size && guard <= m_MiniStream.size() / m_nMini;
         ++guard) {
        const size_t base = static_cast<size_t>(s) * m_nMini;
        if (base + m_nMini > m_MiniStream.size()) break;
        out.append(m_MiniStream, base, m_nMini);
        s = m_MiniFat[s];
    }
    if (out.size() > size) out.resize(size);
    return out;
}

// Bytes the page leaves undefined keep their own value: 0x81 gives U+0081.
char32_t Cp1252CodePoint(unsigned char c) {
    static const uint16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                     0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    return c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
}

void AppendCp1252(std::string& out, unsigned char c) { AppendUtf8(out, Cp1252CodePoint(c)); }

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) AppendCp1252(out, c);
    return out;
}

std::string SummaryProperty(std::string_view set, uint32_t wanted) {
    if (set.size() < 48 || Le32(set, 0x18) < 1) return std::string();
    // The first section's offset follows the 28-byte header and the 16-byte format id, at 44; with
    // its four bytes that makes the minimum of 48.
    const size_t section = Le32(set, 28 + 16);
    const uint32_t count = Le32(set, section + 4);
    uint32_t codePage = 1252;
    size_t at = 0;
    // The loop does not stop at the wanted property, because the code page may be listed after it
    // and decides the decoding below. With a repeated id the last one counts.
    for (uint32_t i = 0; i < count && i < 4096; ++i) {
        const uint32_t id = Le32(set, section + 8 + 8 * i);
        const size_t offset = section + Le32(set, section + 12 + 8 * i);
        if (id == 1 && Le32(set, offset) == 2) codePage = Le16(set, offset + 4);
        if (id == wanted) at = offset;
    }
    if (at == 0) return std::string();
    const uint32_t type = Le32(set, at), n = Le32(set, at + 4);
    if (type == 0x1E) {
        if (at + 8 + static_cast<size_t>(n) > set.size()) return std::string();
        std::string_view text = set.substr(at + 8, n);
        text = text.substr(0, text.find('\0'));
        if (codePage == 65001) return std::string(text);
        // Apart from 65001 and 1200, whatever code page the set names is read as 1252.
        return codePage == 1200 ? std::string() : Cp1252ToUtf8(text);
    }
    if (type == 0x1F) {
        std::string out;
        for (uint32_t i = 0; i < n && at + 10 + 2 * static_cast<size_t>(i) <= set.size(); ++i) {
            const uint32_t c = Le16(set, at + 8 + 2 * i);
            if (c == 0) break;
            AppendUtf8(out, c);
        }
        return out;
    }
    return std::string();
}

}  // namespace tallowfin
