/*
 * Picks a reader for a document from its leading bytes, never from its extension, and returns the
 * title that reader finds. DocumentTitle reads four bytes first, then opens the file again for the
 * branch chosen: a compound document is loaded into memory, a zip package is passed on by path,
 * and anything else is searched as text in its first 64 KiB. The order of the tests matters, since
 * the HTML check is the last resort. Titles go through Tidy on the way out, and failure at any
 * stage ends in an empty string.
 */
#include "core/results/DocumentTitle.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/index/CompoundFile.h"
#include "core/index/OfficeXmlFilter.h"
#include "core/platform/Utf8.h"

namespace tallowfin {
namespace {

constexpr size_t kMaxRead = 64u << 20;  // compound documents beyond this are not read for a title

// The last, partial read puts the stream in a failed state but still reports its byte count, so
// the loop tests gcount() and keeps the tail. Whole chunks may overshoot the limit, hence the
// final cut.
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
            // A blank is only noted here and written before the next visible character, so "  a \n
            // b " becomes "a b" with nothing at either end.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

}  // namespace

std::string XmlMetadataTitle(const std::string& xml) {
    std::string title;
    return ReadOfficeMetadataTitle(xml, title) ? Tidy(title) : std::string();
}

std::string CompoundDocumentTitle(const std::string& bytes) {
    CCompoundFile file(bytes);
    if (!file.Open()) return std::string();
    return Tidy(SummaryProperty(file.Stream("\005SummaryInformation"), kSummaryTitle));
}

std::string HtmlTitle(const std::string& bytes) {
    // The lower-case copy serves the searches alone. It has the same length as the original, so
    // positions found in it also cut the title out of bytes with its case intact.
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
    // Each entity is decoded once, because i moves past it: "&amp;lt;" gives "&lt;", not "<".
    // Unknown entities stay as written.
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
    // One of the HTML marks must begin and end within the first 1024 bytes, though the title
    // itself may follow anywhere in the text read.
    std::string lower = text.substr(0, 1024);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("<html") == std::string::npos && lower.find("<!doctype html") == std::string::npos &&
        lower.find("<title") == std::string::npos)
        return std::string();
    return HtmlTitle(text);
}

}  // namespace tallowfin
