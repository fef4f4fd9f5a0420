// The HTML filter: the charset, then gumbo's tree walked without recursion.
#include "core/index/HtmlFilter.h"

#include <gumbo.h>
#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <new>
#include <vector>

#include "core/index/CompoundFile.h"
#include "core/index/IndexFormat.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"
#include "core/platform/Utf8.h"

namespace tallowfin {

namespace {

// Only A to Z change, each by adding 0x20. Bytes from 0x80 up pass through untouched, so the
// result is as long as the input whatever charset the bytes are in.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return out;
}

// The lead byte gives the length of each character (0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4), and
// the bytes after it must have the form 10xxxxxx. Empty input counts as valid.
bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // n is 0 for a stray continuation byte or a lead byte above 0xF7. The size test keeps the
        // loop below inside s: in "caf\xE9" the last byte, at index 3 of 4, asks for 3 bytes, so
        // the string is not UTF-8 and HtmlBytesToUtf8 reads it as Windows-1252.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The charset named after `key` (charset= or encoding=) in the head, or "".
std::string DeclaredCharset(std::string_view bytes) {
    // Lowercasing makes the keys match in any case and returns the name in the form
    // HtmlBytesToUtf8 compares with.
    const std::string head = LowerAscii(bytes.substr(0, 1024));
    // The whole head is searched for charset= before encoding= is tried, so a meta charset wins
    // even over an XML declaration that stands before it.
    for (const char* key : {"charset=", "encoding="}) {
        for (size_t at = head.find(key); at != std::string::npos; at = head.find(key, at + 1)) {
            size_t from = at + std::string_view(key).size();
            while (from < head.size() && (head[from] == '"' || head[from] == '\'' || head[from] == ' ')) ++from;
            size_t to = from;
            while (to < head.size() && (std::isalnum(static_cast<unsigned char>(head[to])) || head[to] == '-' ||
                                        head[to] == '_' || head[to] == ':' || head[to] == '.'))
                ++to;
            // An empty value, as in charset="">, leaves to equal to from, and the search goes on
            // at the next occurrence of the key.
            if (to > from) return head.substr(from, to - from);
        }
    }
    return std::string();
}

// Takes the bytes after the byte-order mark. A last odd byte has no partner and is dropped by the
// loop's bound.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto unit = [&](size_t at) {
            const uint32_t a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
            return bigEndian ? (a << 8 | b) : (b << 8 | a);
        };
        char32_t c = unit(i);
        // A high surrogate is joined only when a whole second unit remains, hence i + 3: unit(i +
        // 2) reads the bytes at i + 2 and i + 3.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // For the units D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
                // extra step of i skips the low unit, which would otherwise be read again as a
                // lone surrogate.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A joined pair is 0x10000 or more, so what is caught here is a surrogate without its
        // partner; it becomes the replacement character, since UTF-8 has no form for surrogates.
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

// Through iconv; false when it does not know the charset.
bool IconvToUtf8(std::string_view bytes, const std::string& charset, std::string& out) {
    // When the open fails, out has not been touched and the caller falls back to Windows-1252.
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.clear();
    char buffer[4096];
    // iconv's interface wants a non-const pointer, though it only moves the pointer and does not
    // write to the input.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        // E2BIG only means that the buffer is full: its content has been appended above, and the
        // next turn goes on from where in now points. After any other error one input byte is
        // given up, which also makes the loop end on a character cut off at the end of the page.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD";  // a byte the charset does not know
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return true;
}

enum class Spacing { Normal, Kept };

// The text of the tree, block by block.
class CHtmlText {
public:
    explicit CHtmlText(std::string& text) : m_Text(text) {}

    // In Normal spacing a blank is only noted in m_bBlank and written when the next visible
    // character comes. So "a", "  " and " b" in three calls give "a b", and blanks at the start or
    // end of a line leave no trace. Working byte by byte is sound in UTF-8, where no byte of a
    // longer character equals an ASCII blank.
    void Text(std::string_view s, Spacing spacing) {
        for (char c : s) {
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
            if (spacing == Spacing::Kept) {
                m_Text += c == '\r' ? '\n' : c;
                m_bBlank = false;
                continue;
            }
            if (space) {
                m_bBlank = true;
                continue;
            }
            if (m_bBlank && !m_Text.empty() && m_Text.back() != '\n') m_Text += ' ';
            m_bBlank = false;
            m_Text += c;
        }
        // Tested once per call, so the text may pass the limit by one node's length before the
        // exception, which ExtractHtmlText turns into a refusal.
        if (static_cast<int64_t>(m_Text.size()) > kMaxHtmlTextBytes) throw std::length_error("html text");
    }
    // Does nothing at the start of the text or after a line break, so nested or empty blocks add
    // no empty lines. The noted blank is dropped, as the line break already separates the words.
    void Break() {
        if (!m_Text.empty() && m_Text.back() != '\n') m_Text += '\n';
        m_bBlank = false;
    }
    // What follows is a word of its own.
    void Blank() { m_bBlank = true; }

private:
    std::string& m_Text;
    bool m_bBlank = false;
};

bool Skipped(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_HEAD: return true;
    default: return false;
    }
}

bool Block(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
    case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_LI: case GUMBO_TAG_UL:
    case GUMBO_TAG_OL: case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_DD: case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR: case GUMBO_TAG_TD: case GUMBO_TAG_TH: case GUMBO_TAG_CAPTION: case GUMBO_TAG_BR:
    case GUMBO_TAG_HR: case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_PRE: case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_NAV:
    case GUMBO_TAG_ASIDE: case GUMBO_TAG_MAIN: case GUMBO_TAG_FIGURE: case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_ADDRESS: case GUMBO_TAG_FORM: case GUMBO_TAG_OPTION: case GUMBO_TAG_BODY:
    case GUMBO_TAG_TITLE: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_FIELDSET: case GUMBO_TAG_LEGEND:
        return true;
    default: return false;
    }
}

// The first title element's text, searched without recursion.
const GumboNode* FindTitle(const GumboNode* root) {
    // Children are pushed last to first, so the first child is popped first and the titles are met
    // in document order.
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT) continue;
        if (node->v.element.tag == GUMBO_TAG_TITLE) return node;
        // The body is not searched, so a title element inside it, such as that of an SVG drawing,
        // is not taken for the page's title.
        if (node->v.element.tag == GUMBO_TAG_BODY) continue;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = children.length; i > 0; --i) stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
    return nullptr;
}

// A link within the page (a footnote's reference or its way back) stands apart from the
// word it follows: "lighthouse<sup><a href="#note1">1</a></sup>" gives two words.
bool InPageLink(const GumboNode* node) {
    if (node->v.element.tag != GUMBO_TAG_A) return false;
    const GumboAttribute* href = gumbo_get_attribute(&node->v.element.attributes, "href");
    return href && href->value[0] == '#';
}

// The visible text below node, in document order.
void Walk(const GumboNode* root, CHtmlText& out, bool inTitle) {
    struct Step {
        const GumboNode* node;
        bool leaving;  // the element's end: a block ends here, or an in-page link
        Spacing spacing;
    };
    std::vector<Step> stack{{root, false, Spacing::Normal}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        const GumboNode* node = step.node;
        if (step.leaving) {
            if (node->type == GUMBO_NODE_ELEMENT && InPageLink(node)) out.Blank();
            else out.Break();
            continue;
        }
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE: out.Text(node->v.text.text, step.spacing); break;
        case GUMBO_NODE_DOCUMENT:
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboVector* children = nullptr;
            Spacing spacing = step.spacing;
            if (node->type == GUMBO_NODE_DOCUMENT) {
                children = &node->v.document.children;
            } else {
                const GumboTag tag = node->v.element.tag;
                // Leaving the switch here drops the whole subtree, as its children are never
                // pushed. The head goes this way too, which is why ExtractHtmlText walks the title
                // separately with inTitle set.
                if (!inTitle && (Skipped(tag) || tag == GUMBO_TAG_TITLE)) break;
                if (tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_TEXTAREA) spacing = Spacing::Kept;
                children = &node->v.element.children;
                if (Block(tag)) {
                    out.Break();
                    // Pushed before the children, this step is popped after all of them, and so
                    // marks the element's end.
                    stack.push_back({node, true, spacing});
                } else if (InPageLink(node)) {
                    out.Blank();
                    stack.push_back({node, true, spacing});
                }
            }
            for (unsigned i = children->length; i > 0; --i)
                stack.push_back({static_cast<const GumboNode*>(children->data[i - 1]), false, spacing});
            break;
        }
        default: break;  // comments
        }
    }
}

struct CGumboDeleter {
    // The options must be those given to the parser, since gumbo frees the tree with their
    // allocator.
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

}  // namespace

// Only what follows the last dot counts, in any case: "a.b.HTML" is a page, "page.html.bak" is
// not.
char HtmlTypeOfName(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return 0;
    const std::string ext = LowerAscii(name.substr(dot + 1));
    for (std::string_view e : {"htm", "html", "xhtml", "xht"})
        if (ext == e) return kTypeHtml;
    return 0;
}

// A byte-order mark outranks any declaration and is cut off, so it does not reach the text.
std::string HtmlBytesToUtf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16ToUtf8(bytes.substr(2), true);
    std::string charset = DeclaredCharset(bytes);
    if (charset == "utf8") charset = "utf-8";
    if (charset.empty()) charset = ValidUtf8(bytes) ? "utf-8" : "windows-1252";
    // A page declared as UTF-8 is passed on without a validity test; ValidUtf8 serves only to
    // guess where nothing is declared.
    if (charset == "utf-8") return std::string(bytes);
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii" || charset == "ascii" ||
        charset == "windows-1252" || charset == "cp1252")
        return Cp1252ToUtf8(bytes);
    std::string out;
    if (IconvToUtf8(bytes, charset, out)) return out;
    return Cp1252ToUtf8(bytes);
}

int ExtractHtmlText(std::string_view bytes, std::string& text, std::string& reason) {
    text.clear();
    reason.clear();
    const std::string utf8 = HtmlBytesToUtf8(bytes);
    std::unique_ptr<GumboOutput, CGumboDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size()));
    if (!output) throw std::bad_alloc();
    try {
        CHtmlText out(text);
        // The title goes first to become the first line; being a block element, it ends with a
        // line break before the body's text begins.
        if (const GumboNode* title = FindTitle(output->root)) Walk(title, out, true);
        Walk(output->document, out, false);
        out.Break();
        // A pre holding nothing but a line break can leave this as the whole text; it counts as
        // empty. An empty page still returns 1.
        if (text == "\n") text.clear();
    } catch (const std::length_error&) {
        // The walk writes straight into the caller's string, so the part written before the limit
        // was passed must be removed.
        text.clear();
        reason = Format("its text would pass %lld bytes", static_cast<long long>(kMaxHtmlTextBytes));
        return -1;
    }
    return 1;
}

}  // namespace tallowfin
