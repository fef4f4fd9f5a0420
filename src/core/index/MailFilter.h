// The text filter of e-mail: a message (.eml) or a mailbox of messages (.mbox .mbx, one
// document for the whole file), parsed by GMime.
//
// A file that begins with "From " is a mailbox (each message begins at a line "From ");
// any other is one message. For each message, in the file's order:
//   - the From, To, Cc, Subject and Date headers, each that is not empty on a line of its
//     own, without their names: the addresses and the subject decoded (RFC 2047 encoded
//     words, in UTF-8), the date as it stands;
//   - its body, part by part (a multipart's parts in order; of a multipart/alternative
//     only the text/plain part, or the last part when none is text/plain):
//       text/plain     its text;
//       text/html      its visible text, through the HTML filter (HtmlFilter.h);
//       message/rfc822 the message, read as above (nested messages too);
//       an attachment  its file name on a line of its own; then, when its name says it
//                      is a document of the RTF, HTML, EPUB or 97-2003 Office filter
//                      (TextFilters.h), or an OpenDocument or Office Open XML package
//                      (OfficeXmlFilter.h), that filter's text (an attachment the filter
//                      refuses gives its name only); other attachments their name only.
//     A part's transfer encoding (base64, quoted-printable, uuencode) is decoded. Its
//     bytes are then text in its charset parameter, converted through iconv; without
//     one, or when the conversion fails, they are kept when valid UTF-8 and read as
//     Windows-1252 otherwise. An encrypted or signed part gives nothing of its own.
//   Messages, and the parts of a message, are separated by a line break.
//
// Limits: parts nest to kMaxMailDepth (deeper parts are left out), a file gives at most
// kMaxMailParts parts. A document is refused (the filter returns -1 with a reason) when no
// message can be read from it, when the file is larger than kMaxMailFileBytes or when its
// text would pass kMaxMailTextBytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowfin {

inline constexpr int64_t kMaxMailFileBytes = int64_t{256} << 20;
inline constexpr int64_t kMaxMailTextBytes = int64_t{128} << 20;
inline constexpr int kMaxMailDepth = 16;
inline constexpr int kMaxMailParts = 10000;

// kTypeMail for a file named .eml, .mbox or .mbx, else 0.
char MailTypeOfName(std::string_view name);

// The filter over a whole file held in memory: 1 with text filled, or -1 with text empty
// and reason saying why the document was refused.
int ExtractMailText(std::string_view bytes, std::string& text, std::string& reason);

}  // namespace tallowfin
