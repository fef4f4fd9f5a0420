// Hand-made compound files for the tests: streams laid out in 512-byte sectors, each
// in a chain of the FAT (the header's mini stream cutoff is 0, so no stream lives in
// the mini stream), one FAT sector, one directory chain.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tallowfin::testing {

// Overwrites two bytes in place, low byte first, and drops bits 16 and up. The string must already
// reach at + 2, since nothing here grows it.
inline void PutLe16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void PutLe32(std::string& b, size_t at, uint32_t v) {
    PutLe16(b, at, v & 0xFFFF);
    PutLe16(b, at + 2, v >> 16);
}
inline std::string Le16s(uint32_t v) {
    std::string b(2, '\0');
    PutLe16(b, 0, v);
    return b;
}
inline std::string Le32s(uint32_t v) {
    std::string b(4, '\0');
    PutLe32(b, 0, v);
    return b;
}
// ASCII as UTF-16LE.
inline std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string(1, c) + '\0';
    return out;
}

inline std::string MakeCompoundFile(const std::vector<std::pair<std::string, std::string>>& streams) {
    constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
    std::vector<std::string> sectors;
    std::vector<uint32_t> fat;
    // Appends data as a run of new sectors and returns the number of the first. Empty data still
    // takes one sector, 512 bytes take one and 513 take two. sectors and fat grow together, so
    // fat[i] is the chain link of sector i.
    auto place = [&](const std::string& data) {
        const size_t n = std::max<size_t>(1, (data.size() + 511) / 512);
        const uint32_t first = static_cast<uint32_t>(sectors.size());
        for (size_t k = 0; k < n; ++k) {
            std::string s = data.substr(std::min(data.size(), k * 512), 512);
            s.resize(512, '\0');
            sectors.push_back(s);
            fat.push_back(k + 1 < n ? first + static_cast<uint32_t>(k) + 1 : kEnd);
        }
        return first;
    };
    // The name field ends at 0x40, so a name may have at most 31 characters plus its NUL. The
    // stored length is in bytes and counts the NUL: "Root Entry" gives 22.
    auto entry = [](const std::string& name, int kind, uint32_t start, uint32_t size, uint32_t child, uint32_t right) {
        std::string e(128, '\0');
        const std::string n = Utf16(name) + std::string(2, '\0');
        e.replace(0, n.size(), n);
        PutLe16(e, 0x40, static_cast<uint32_t>(n.size()));
        e[0x42] = static_cast<char>(kind);
        PutLe32(e, 0x44, 0xFFFFFFFF);
        PutLe32(e, 0x48, right);
        PutLe32(e, 0x4C, child);
        PutLe32(e, 0x74, start);
        PutLe32(e, 0x78, size);
        return e;
    };
    std::vector<uint32_t> starts;
    for (const auto& s : streams) starts.push_back(place(s.second));
    std::string dir = entry("Root Entry", 5, kEnd, 0, streams.empty() ? kFree : 1, kFree);
    // The streams form a list through the right-sibling field: with two streams the root's child
    // is 1, entry 1 points to 2 and entry 2 to kFree.
    for (size_t i = 0; i < streams.size(); ++i)
        dir += entry(streams[i].first, 2, starts[i], static_cast<uint32_t>(streams[i].second.size()), kFree,
                     i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : kFree);
    const uint32_t dirStart = place(dir);
    const uint32_t fatSector = static_cast<uint32_t>(sectors.size());
    // The FAT's own sector follows the directory, so its mark has to be pushed after place(dir) to
    // land at index fatSector.
    fat.push_back(0xFFFFFFFD);
    std::string fatBytes;
    // 128 entries of 4 bytes fill the one FAT sector, so streams and directory together may take
    // at most 127 sectors.
    for (size_t i = 0; i < 128; ++i) fatBytes += Le32s(i < fat.size() ? fat[i] : kFree);
    sectors.push_back(fatBytes);
    std::string header(512, '\0');
    header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    PutLe16(header, 0x1A, 3);
    PutLe16(header, 0x1C, 0xFFFE);
    PutLe16(header, 0x1E, 9);
    PutLe16(header, 0x20, 6);
    PutLe32(header, 0x2C, 1);
    PutLe32(header, 0x30, dirStart);
    PutLe32(header, 0x38, 0);  // no mini stream: every stream in the FAT
    PutLe32(header, 0x3C, kEnd);
    PutLe32(header, 0x44, kEnd);
    PutLe32(header, 0x4C, fatSector);
    // Slot 0 of the header's FAT sector list is set above; the other 108 are marked free, the last
    // ending at byte 512.
    for (int i = 1; i < 109; ++i) PutLe32(header, 0x4C + 4 * static_cast<size_t>(i), kFree);
    std::string out = header;
    for (const std::string& s : sectors) out += s;
    return out;
}

}  // namespace tallowfin::testing
