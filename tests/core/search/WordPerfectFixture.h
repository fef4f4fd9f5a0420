// A WordPerfect document built byte by byte for the search tests: a memo whose text
// fills several records, with a footnote sub-document referenced in a sentence.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace tallowfin::testing {

inline std::string Le32(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>((v >> 24) & 0xFF)};
}

inline std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// Words of a WordPerfect document area: 0x80 between words, 0xCC at line ends.
inline std::string WpWords(const std::string& text) {
    std::string out;
    for (char c : text) out += c == ' ' ? '\x80' : c == '\n' ? '\xCC' : c;
    return out;
}

// A WordPerfect file with a footnote sub-document (index entry 0) referenced in the
// middle of a text long enough to fill several records.
inline std::string MakeMemo() {
    std::string f = "\xFF" "WPC" + Le32(0) + "\x01";
    f.resize(512 + 14, '\0');
    const std::string note = WpWords("Footnote about the marmalade recipe.");
    f.replace(512 + 10, 4, Le32(static_cast<uint32_t>(f.size())));
    f += B({0, 0}) + Le32(10) + Le32(static_cast<uint32_t>(note.size())) + note;
    f.replace(4, 4, Le32(static_cast<uint32_t>(f.size())));
    std::string body;
    for (int i = 0; i < 12; ++i) body += "Line " + std::to_string(i) + " of the quarterly memo text.\n";
    f += WpWords(body);
    f += WpWords("The cherry") + B({0xD7, 0x00, 12, 0, 0, 0, 0, 0, 'y', 'y', 'y', 'y'}) + WpWords(" orchard.\n");
    body.clear();
    for (int i = 0; i < 12; ++i) body += "Closing line " + std::to_string(i) + " with more words.\n";
    f += WpWords(body);
    // A subgroup code whose next byte is above 28: that byte is text.
    f += WpWords("Tang") + B({0xD0, 'e', 0x05}) + WpWords("rine grove.");
    return f;
}

}  // namespace tallowfin::testing
