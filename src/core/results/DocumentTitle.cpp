#include "core/results/DocumentTitle.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/index/OfficeXmlFilter.h"
#include "core/platform/Utf8.h"

namespace tallowfin {
namespace {

constexpr size_t kMaxRead = 64u << 20;  // compound documents beyond this are not read for a title

std::string ReadFile(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit && in.read(buffer, sizeof buffer).gcount() > 0)
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    if (bytes.size() > limit) bytes.resize(limit);
    return bytes;
}

// White space runs become one blank; the ends are trimmed.
std::string Tidy(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// ---- compound documents ---------------------------------------------------------------
//
// Compound file header (little-endian), as far as the title needs it:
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
// code page (VT_I2), property 2 the title (VT_LPSTR 0x1E: byte count and bytes with a
// terminating zero; VT_LPWSTR 0x1F: character count and UTF-16 characters).

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;

class CCompoundFile {
public:
    explicit CCompoundFile(const std::string& bytes) : m_Bytes(bytes) {}

    bool Open() {
        static const unsigned char kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (m_Bytes.size() < 512 || std::memcmp(m_Bytes.data(), kSig, 8) != 0) return false;
        const unsigned shift = U16(0x1E), miniShift = U16(0x20);
        if (shift < 7 || shift > 16 || miniShift > shift) return false;
        m_nSector = 1u << shift;
        m_nMini = 1u << miniShift;
        m_nCutoff = U32(0x38);
        // A file of n sectors holds at most n FAT sectors, and a chain that is not a loop
        // visits each sector once: bounds that keep a hostile header from making the
        // tables and streams grow without end.
        m_nSectors = m_Bytes.size() / m_nSector;
        // The FAT: its sector numbers from the header and the DIFAT chain.
        std::vector<uint32_t> fatSectors;
        const uint32_t fatCount = U32(0x2C);
        if (fatCount > m_nSectors) return false;
        for (uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(U32(0x4C + 4 * i));
        uint32_t difat = U32(0x44);
        for (uint32_t guard = 0; fatSectors.size() < fatCount && difat < kEndOfChain && guard < m_nSectors; ++guard) {
            const size_t base = SectorOffset(difat);
            if (base + m_nSector > m_Bytes.size()) return false;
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
        m_MiniStream = Chain(DirU32(0, 0x74), DirU32(0, 0x78));
        const std::string miniFat = Chain(U32(0x3C), SIZE_MAX);
        for (size_t i = 0; i + 4 <= miniFat.size(); i += 4) m_MiniFat.push_back(Le32(miniFat, i));
        return true;
    }

    // The stream of that name (ASCII names only), or "".
    std::string Stream(const std::string& name) const {
        for (size_t e = 0; e + 128 <= m_Directory.size(); e += 128) {
            const uint16_t nameBytes = static_cast<uint16_t>(Le16(m_Directory, e + 0x40));
            if (m_Directory[e + 0x42] != 2 || nameBytes != 2 * (name.size() + 1)) continue;
            bool same = true;
            for (size_t i = 0; i < name.size() && same; ++i)
                same = Le16(m_Directory, e + 2 * i) == static_cast<unsigned char>(name[i]);
            if (!same) continue;
            const uint32_t start = Le32(m_Directory, e + 0x74), size = Le32(m_Directory, e + 0x78);
            return size < m_nCutoff ? MiniChain(start, size) : Chain(start, size);
        }
        return std::string();
    }

    static uint32_t Le16(const std::string& b, size_t at) {
        return at + 2 <= b.size() ? uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 : 0;
    }
    static uint32_t Le32(const std::string& b, size_t at) {
        return at + 4 <= b.size() ? Le16(b, at) | Le16(b, at + 2) << 16 : 0;
    }

private:
    uint32_t U16(size_t at) const { return Le16(m_Bytes, at); }
    uint32_t U32(size_t at) const { return Le32(m_Bytes, at); }
    uint32_t DirU32(size_t entry, size_t at) const { return Le32(m_Directory, entry * 128 + at); }
    size_t SectorOffset(uint32_t s) const { return (static_cast<size_t>(s) + 1) * m_nSector; }

    // The sectors of a chain in the FAT, cut to size; a broken or looping chain ends it.
    std::string Chain(uint32_t s, size_t size) const {
        std::string out;
        for (size_t guard = 0; s < kEndOfChain && s < m_Fat.size() && out.size() < size && guard < m_nSectors;
             ++guard) {
            const size_t base = SectorOffset(s);
            if (base + m_nSector > m_Bytes.size()) break;
            out.append(m_Bytes, base, m_nSector);
            s = m_Fat[s];
        }
        if (out.size() > size) out.resize(size);
        return out;
    }

    std::string MiniChain(uint32_t s, size_t size) const {
        std::string out;
        for (size_t guard = 0; s < kEndOfChain && s < m_MiniFat.size() && out.size() < size &&
                               guard <= m_MiniStream.size() / m_nMini;
             ++guard) {
            const size_t base = static_cast<size_t>(s) * m_nMini;
            if (base + m_nMini > m_MiniStream.size()) break;
            out.append(m_MiniStream, base, m_nMini);
            s = m_MiniFat[s];
        }
        if (out.size() > size) out.resize(size);
        return out;
    }

    const std::string& m_Bytes;
    uint32_t m_nSector = 512, m_nMini = 64, m_nCutoff = 4096;
    size_t m_nSectors = 0;  // whole sectors in the file, the header's included
    std::vector<uint32_t> m_Fat, m_MiniFat;
    std::string m_Directory, m_MiniStream;
};

// Windows-1252 bytes as UTF-8 (the code page most summary information is written in).
std::string Cp1252ToUtf8(const std::string& bytes) {
    static const uint16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                     0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    std::string out;
    for (unsigned char c : bytes) AppendUtf8(out, c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c);
    return out;
}

std::string SummaryTitle(const std::string& set) {
    using C = CCompoundFile;
    if (set.size() < 48 || C::Le32(set, 0x18) < 1) return std::string();
    const size_t section = C::Le32(set, 28 + 16);
    const uint32_t count = C::Le32(set, section + 4);
    uint32_t codePage = 1252;
    size_t titleAt = 0;
    for (uint32_t i = 0; i < count && i < 4096; ++i) {
        const uint32_t id = C::Le32(set, section + 8 + 8 * i);
        const size_t at = section + C::Le32(set, section + 12 + 8 * i);
        if (id == 1 && C::Le32(set, at) == 2) codePage = C::Le16(set, at + 4);
        if (id == 2) titleAt = at;
    }
    if (titleAt == 0) return std::string();
    const uint32_t type = C::Le32(set, titleAt), n = C::Le32(set, titleAt + 4);
    if (type == 0x1E) {
        if (titleAt + 8 + n > set.size()) return std::string();
        std::string text = set.substr(titleAt + 8, n);
        text.resize(std::strlen(text.c_str()));
        if (codePage == 65001) return Tidy(text);
        return Tidy(codePage == 1200 ? std::string() : Cp1252ToUtf8(text));
    }
    if (type == 0x1F) {
        std::string out;
        for (uint32_t i = 0; i < n && titleAt + 10 + 2 * i <= set.size(); ++i) {
            const uint32_t c = C::Le16(set, titleAt + 8 + 2 * i);
            if (c == 0) break;
            AppendUtf8(out, c);
        }
        return Tidy(out);
    }
    return std::string();
}

}  // namespace

std::string XmlMetadataTitle(const std::string& xml) {
    std::string title;
    return ReadOfficeMetadataTitle(xml, title) ? Tidy(title) : std::string();
}

std::string CompoundDocumentTitle(const std::string& bytes) {
    CCompoundFile file(bytes);
    if (!file.Open()) return std::string();
    return SummaryTitle(file.Stream("\005SummaryInformation"));
}

std::string HtmlTitle(const std::string& bytes) {
    std::string lower = bytes;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t open = lower.find("<title");
    if (open == std::string::npos) return std::string();
    const size_t gt = lower.find('>', open);
    if (gt == std::string::npos) return std::string();
    const size_t close = lower.find("</title", gt);
    if (close == std::string::npos) return std::string();
    std::string raw = bytes.substr(gt + 1, close - gt - 1);
    // The entities a title commonly holds.
    std::string text;
    static const struct { const char* name; const char* text; } kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"},
        {"&nbsp;", " "}};
    for (size_t i = 0; i < raw.size();) {
        bool replaced = false;
        if (raw[i] == '&')
            for (const auto& e : kEntities)
                if (raw.compare(i, std::strlen(e.name), e.name) == 0) {
                    text += e.text;
                    i += std::strlen(e.name);
                    replaced = true;
                    break;
                }
        if (!replaced) text += raw[i++];
    }
    return Tidy(text);
}

std::string DocumentTitle(const std::string& path) {
    const std::string head = ReadFile(path, 4);
    if (head.size() < 4) return std::string();
    if (head == std::string("\xD0\xCF\x11\xE0", 4)) return CompoundDocumentTitle(ReadFile(path, kMaxRead));
    if (head == std::string("PK\x03\x04", 4)) {
        std::string title;
        return ReadOfficePackageTitle(path, title) ? Tidy(title) : std::string();
    }
    const std::string text = ReadFile(path, 65536);
    // A flat OpenDocument file holds its metadata before its body.
    if (text.find("<office:document") != std::string::npos) return XmlMetadataTitle(text);
    std::string lower = text.substr(0, 1024);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("<html") == std::string::npos && lower.find("<!doctype html") == std::string::npos &&
        lower.find("<title") == std::string::npos)
        return std::string();
    return HtmlTitle(text);
}

}  // namespace tallowfin
