// The e-mail filter over GMime: messages and mailboxes walked part by part, the rules
// drawn in MailFilter.h.
#include "core/index/MailFilter.h"

#include <gmime/gmime.h>

#include <memory>
#include <mutex>
#include <new>

#include "core/index/EpubFilter.h"
#include "core/index/HtmlFilter.h"
#include "core/index/IndexFormat.h"
#include "core/index/LegacyOfficeFilter.h"
#include "core/index/OfficeXmlFilter.h"
#include "core/index/RtfFilter.h"
#include "core/index/TextEncoding.h"
#include "core/index/TextFilters.h"
#include "core/platform/Format.h"

namespace tallowfin {
namespace {

// Turns the bytes of one message or a mailbox into a single text for the index. ExtractMailText
// parses the messages in turn and hands each to one shared CMailText, which writes the header
// lines and walks the MIME tree down to its leaf parts, decoding each as plain text, HTML or a
// named attachment. What is written passes through Append, whose CTooLong ends the walk and makes
// ExtractMailText refuse the whole document. The smart pointers release the GMime objects and GLib
// strings on that path too.
struct CUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <class T>
using GPtr = std::unique_ptr<T, CUnref>;

struct CGFree {
    void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, CGFree>;

// Only A to Z change, so the result does not depend on the locale and the bytes of UTF-8
// characters stay whole.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return out;
}

// Only the name is lowered: ext must be given in lower case, or it can never match.
bool EndsWithNoCase(std::string_view name, std::string_view ext) {
    return name.size() >= ext.size() && LowerAscii(name.substr(name.size() - ext.size())) == ext;
}

struct CTooLong {};

class CMailText {
public:
    explicit CMailText(std::string& text) : m_Text(text) {}

    // An attached message comes back here from Walk with its own depth, so nesting keeps counting
    // towards kMaxMailDepth. Its header lines are written like those of the outer message.
    void Message(GMimeMessage* message, int depth) {
        Line(Addresses(g_mime_message_get_from(message)));
        Line(Addresses(g_mime_message_get_to(message)));
        Line(Addresses(g_mime_message_get_cc(message)));
        if (const char* subject = g_mime_message_get_subject(message)) Line(subject);
        if (const char* date = g_mime_object_get_header(GMIME_OBJECT(message), "Date")) Line(date);
        if (GMimeObject* body = g_mime_message_get_mime_part(message)) Walk(body, depth + 1);
        Break();
    }

private:
    static std::string Addresses(InternetAddressList* list) {
        // The empty result is dropped by Line, so a missing header leaves no blank line.
        if (!list || internet_address_list_length(list) == 0) return {};
        GText text(internet_address_list_to_string(list, nullptr, FALSE));
        return text ? std::string(text.get()) : std::string();
    }

    void Walk(GMimeObject* object, int depth) {
        // Past either limit the object is skipped without an error and the text gathered so far
        // stays. Containers count as parts as well as leaves.
        if (depth > kMaxMailDepth || ++m_nParts > kMaxMailParts) return;
        if (GMIME_IS_MESSAGE_PART(object)) {
            if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))) Message(inner, depth);
            return;
        }
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            GMimeContentType* type = g_mime_object_get_content_type(object);
            // The parts of multipart/alternative are versions of the same content, so one is
            // taken, lest its words be indexed twice. The first text/plain wins, else the last
            // part: plain then HTML gives the plain one, HTML then a related multipart gives the
            // multipart. An empty container must not reach count - 1.
            if (type && g_mime_content_type_is_type(type, "multipart", "alternative") && count > 0) {
                GMimeObject* chosen = g_mime_multipart_get_part(multipart, count - 1);
                for (int i = 0; i < count; ++i) {
                    GMimeObject* part = g_mime_multipart_get_part(multipart, i);
                    GMimeContentType* partType = g_mime_object_get_content_type(part);
                    if (partType && g_mime_content_type_is_type(partType, "text", "plain")) {
                        chosen = part;
                        break;
                    }
                }
                Walk(chosen, depth + 1);
                return;
            }
            for (int i = 0; i < count; ++i) Walk(g_mime_multipart_get_part(multipart, i), depth + 1);
            return;
        }
        if (GMIME_IS_PART(object)) Part(GMIME_PART(object));
    }

    void Part(GMimePart* part) {
        GMimeObject* object = GMIME_OBJECT(part);
        const char* name = g_mime_part_get_filename(part);
        // The name is written before the content is looked at, so an attachment of an unknown
        // format can still be found by its name.
        if (name) Line(name);
        GMimeContentType* type = g_mime_object_get_content_type(object);
        const bool plain = type && g_mime_content_type_is_type(type, "text", "plain");
        const bool html = type && g_mime_content_type_is_type(type, "text", "html");
        if (!plain && !html && !name) return;
        const std::string bytes = Content(part);
        if (plain || html) {
            const std::string utf8 = TextOf(bytes, g_mime_object_get_content_type_parameter(object, "charset"));
            if (plain) {
                Append(utf8);
            } else {
                // The part's charset has decided: the HTML filter reads UTF-8 by the mark.
                std::string visible, why;
                // A negative result is handled as text that is too long and ends the whole
                // document, whereas an attachment that fails only adds no text.
                if (ExtractHtmlText("\xEF\xBB\xBF" + utf8, visible, why) < 0) throw CTooLong{};
                Append(visible);
            }
            Break();
            return;
        }
        std::string text;
        if (Attachment(name, bytes, text)) {
            Append(text);
            Break();
        }
    }

    // The text of an attachment of a known format, by its name and first bytes.
    static bool Attachment(std::string_view name, const std::string& bytes, std::string& text) {
        // The filters' reason is dropped here: a failed attachment does not make the mail a
        // refused document.
        std::string reason;
        const bool rtf = bytes.compare(0, 5, "{\\rtf") == 0;
        char type = 0;
        // The content decides for .doc and .dot: one that starts with the RTF mark goes to the RTF
        // filter, while the legacy Office filter needs its eight signature bytes.
        if (rtf && (EndsWithNoCase(name, ".rtf") || EndsWithNoCase(name, ".doc") || EndsWithNoCase(name, ".dot")))
            type = kTypeRtf;
        else if (LegacyOfficeTypeOfName(name) && bytes.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0)
            type = kTypeLegacyOffice;
        else if (EpubTypeOfName(name)) type = kTypeEpub;
        else if (HtmlTypeOfName(name)) type = kTypeHtml;
        // A filter found here settles the matter, even when the size limit or the extraction
        // fails; the Office XML test below is reached only without one.
        if (const CTextFilter* filter = TextFilterOfType(type))
            return static_cast<int64_t>(bytes.size()) <= filter->m_nMaxFileBytes && filter->m_pfnExtract(bytes, text, reason) > 0;
        if (OfficeTypeOfName(name)) return ExtractOfficeText(bytes, text, reason) > 0;
        return false;
    }

    // The part's bytes with their transfer encoding undone.
    static std::string Content(GMimePart* part) {
        GMimeDataWrapper* content = g_mime_part_get_content(part);
        if (!content) return {};
        GPtr<GMimeStream> out(g_mime_stream_mem_new());
        if (!out) throw std::bad_alloc();
        if (g_mime_data_wrapper_write_to_stream(content, out.get()) < 0) return {};
        // The array belongs to the stream, so its bytes are copied before the stream is released
        // on return.
        GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
        return array ? std::string(reinterpret_cast<const char*>(array->data), array->len) : std::string();
    }

    static std::string TextOf(const std::string& bytes, const char* charset) {
        // A declared charset other than UTF-8 is tried first. When it is absent, unknown to the
        // converter or does not fit the bytes, valid UTF-8 is kept and anything else is read as
        // Windows-1252: a lone byte E9 becomes é.
        if (charset && *charset && LowerAscii(charset) != "utf-8" && LowerAscii(charset) != "utf8") {
            gsize written = 0;
            GError* error = nullptr;
            GText converted(g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", charset, nullptr,
                                      &written, &error));
            if (error) g_error_free(error);
            // The length comes from the converter, so a zero byte within the text does not cut it
            // short.
            if (converted) return std::string(converted.get(), written);
        }
        return IsValidUtf8(bytes) ? bytes : ToUtf8(bytes, TextEncoding::Windows1252);
    }

    void Line(std::string_view line) {
        if (line.empty()) return;
        Append(line);
        Break();
    }
    void Break() {
        // Ends the current line only when it is open, so repeated calls add no blank lines and the
        // text never starts with one.
        if (!m_Text.empty() && m_Text.back() != '\n') Append("\n");
    }
    void Append(std::string_view s) {
        // Tested before appending, so the text never passes the limit; reaching it exactly is
        // allowed.
        if (static_cast<int64_t>(m_Text.size() + s.size()) > kMaxMailTextBytes) throw CTooLong{};
        m_Text.append(s);
    }

    std::string& m_Text;
    // Never reset between messages, so kMaxMailParts bounds a whole mailbox.
    int m_nParts = 0;
};

}  // namespace

// A name that is nothing but the extension, such as ".eml", gives 0.
char MailTypeOfName(std::string_view name) {
    for (std::string_view ext : {".eml", ".mbox", ".mbx"})
        if (EndsWithNoCase(name, ext) && name.size() > ext.size()) return kTypeMail;
    return 0;
}

int ExtractMailText(std::string_view bytes, std::string& text, std::string& reason) {
    text.clear();
    reason.clear();
    if (static_cast<int64_t>(bytes.size()) > kMaxMailFileBytes) {
        reason = Format("the file is larger than %lld bytes", static_cast<long long>(kMaxMailFileBytes));
        return -1;
    }
    static std::once_flag initialised;
    // GMime must be initialised before its first use; call_once keeps that to one time when
    // several threads extract mail.
    std::call_once(initialised, [] { g_mime_init(); });
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    if (!stream) throw std::bad_alloc();
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    if (!parser) throw std::bad_alloc();
    // The space matters: a mailbox starts with a "From " separator line, while a single message
    // may start with the header "From:".
    const bool mailbox = bytes.substr(0, 5) == "From ";
    g_mime_parser_set_format(parser.get(), mailbox ? GMIME_FORMAT_MBOX : GMIME_FORMAT_MESSAGE);
    CMailText out(text);
    int messages = 0;
    try {
        while (!g_mime_parser_eos(parser.get())) {
            GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
            if (!message) break;
            GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message.get()));
            // A message without headers is passed over uncounted, so bytes that are not mail end
            // in the refusal below.
            if (!headers || g_mime_header_list_get_count(headers) == 0) continue;
            ++messages;
            out.Message(message.get(), 0);
            if (!mailbox) break;
        }
    } catch (const CTooLong&) {
        // The text gathered before the limit is dropped: a refused document leaves none.
        text.clear();
        reason = Format("its text would pass %lld bytes", static_cast<long long>(kMaxMailTextBytes));
        return -1;
    }
    if (messages == 0) {
        text.clear();
        reason = "no e-mail message could be read: the file holds no message headers";
        return -1;
    }
    // Success means that a message with headers was read, even when it gave no text.
    return 1;
}

}  // namespace tallowfin
