/*
 * Picks the format of a word-processor file from its leading bytes and falls back on the extension
 * when there are none. The first test that matches decides, and whatever no test claims is read as
 * text.
 */
#include "core/results/WordDocFormat.h"

#include <algorithm>
#include <cctype>

namespace tallowfin {

WordDocFormat DetectWordDocFormat(std::string_view head, const std::string& path, bool converterAvailable) {
    // substr stops at the end of head, so a head shorter than the signature just fails to match.
    auto begins = [&](std::string_view sig) { return head.substr(0, sig.size()) == sig; };
    if (head.empty()) {
        std::string ext = path.substr(std::min(path.size(), path.find_last_of('.') == std::string::npos
                                                                 ? path.size()
                                                                 : path.find_last_of('.')));
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".doc") return WordDocFormat::Word97;
        if (ext == ".rtf") return WordDocFormat::RichText;
        return WordDocFormat::Text;
    }
    if (begins("{\\rtf")) return WordDocFormat::RichText;
    if (converterAvailable && begins("\xDB\xA5")) return WordDocFormat::Word2;
    if (begins("MZ")) return WordDocFormat::Program;
    // The lengths are given because a plain literal would end at its first zero byte, after two
    // bytes.
    if (converterAvailable && (begins(std::string_view("\x31\xBE\x00\x00", 4)) || begins(std::string_view("\x32\xBE\x00\x00", 4))))
        return WordDocFormat::Write;
    if (converterAvailable && begins("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return WordDocFormat::Word97;
    return WordDocFormat::Text;
}

}  // namespace tallowfin
