// The rich text filter: the RTF reader's document as the indexer's text.
#include "core/index/RtfFilter.h"

#include "core/index/IndexFormat.h"
#include "core/index/RichText.h"
#include "core/index/RtfReader.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"

namespace tallowfin {
namespace {

constexpr std::string_view kRtfSignature = "{\\rtf";

void AppendLine(std::string& text, const std::string& line) {
    // Skipping empty fields keeps blank lines out of the head of the text.
    if (line.empty()) return;
    text += line;
    text += '\n';
}

}  // namespace

char RtfTypeOfFile(std::string_view name, const std::string& path) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return 0;
    std::string ext(name.substr(dot + 1));
    // Only ASCII letters are folded, so "RTF" and "Rtf" match whatever the locale.
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext != "rtf" && ext != "doc" && ext != "dot") return 0;
    CFile file;
    char head[5];
    // The file is opened only once its extension fits. One shorter than five bytes fails the read
    // and gets 0.
    if (!file.Open(path, OpenMode::Read, Share::Shared) || file.ReadAt(0, head, sizeof head) != sizeof head) return 0;
    return std::string_view(head, sizeof head) == kRtfSignature ? kTypeRtf : 0;
}

int ExtractRtfText(std::string_view bytes, std::string& text, std::string& reason) {
    text.clear();
    reason.clear();
    // The size is tested first, so that an oversized file is refused before any parsing.
    if (static_cast<int64_t>(bytes.size()) > kMaxRtfFileBytes) {
        reason = Format("the file is larger than %lld bytes", static_cast<long long>(kMaxRtfFileBytes));
        return -1;
    }
    CRichDocument doc;
    if (ReadRtf(bytes, doc) != 1) {
        reason = "not rich text: the file does not begin with {\\rtf";
        return -1;
    }
    AppendLine(text, doc.m_strTitle);
    AppendLine(text, doc.m_strSubject);
    AppendLine(text, doc.m_strAuthor);
    AppendLine(text, doc.m_strKeywords);
    for (const CRichParagraph& paragraph : doc.m_Paragraphs) {
        for (const CRichRun& run : paragraph.m_Runs) {
            if (run.m_bPicture) {
                // A blank takes the marker's place, so that the words on both sides stay apart and
                // "[Picture]" itself is not indexed.
                text += ' ';
                continue;
            }
            // Each soft break, three bytes in UTF-8, becomes one line feed. For "x", break, "y"
            // the first pass appends "x" and a line feed and moves to offset 4; the second finds
            // no break, appends "y" and ends.
            for (size_t at = 0;;) {
                const size_t br = run.m_strText.find(kRichLineBreak, at);
                text.append(run.m_strText, at, br == std::string::npos ? std::string::npos : br - at);
                if (br == std::string::npos) break;
                text += '\n';
                at = br + std::string_view(kRichLineBreak).size();
            }
        }
        text += '\n';
    }
    text += doc.m_strAside;
    // The limit is tested on the finished text, side text included. The text is cleared because a
    // refusal must come with none.
    if (static_cast<int64_t>(text.size()) > kMaxRtfTextBytes) {
        text.clear();
        reason = Format("its text would pass %lld bytes", static_cast<long long>(kMaxRtfTextBytes));
        return -1;
    }
    return 1;
}

}  // namespace tallowfin
