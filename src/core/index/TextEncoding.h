// Plain text files that are not UTF-8: how their bytes become the UTF-8 text that is
// indexed, searched and shown, as the text of a filtered document is.
//
//   - A file that begins with FF FE is UTF-16, little-endian; one that begins with
//     FE FF is UTF-16, big-endian. The byte order mark is dropped; a surrogate pair is
//     its one code point; a surrogate without its partner, and a last odd byte, become
//     U+FFFD.
//   - Any other file that is not valid UTF-8 (CharClass.h's DecodeUtf8: a byte 0x80-0xFF
//     that begins no valid sequence, or one of its bytes) is Windows-1252: 0x00-0x7F
//     stay, 0x80-0x9F are the code page's characters (the five it leaves unassigned,
//     81 8D 8F 90 9D, become U+0081 U+008D U+008F U+0090 U+009D), 0xA0-0xFF are
//     U+00A0-U+00FF.
//   - A valid UTF-8 file, with or without the mark EF BB BF (U+FEFF, a format
//     character and so punctuation), is read as it is, streamed.
// The converted text is a document of type kTypeConvertedText: scanned in memory by
// the memory rule and kept in the text cache, as filtered texts are.
#pragma once

#include <string>
#include <string_view>

namespace tallowfin {

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Windows1252 };

// The encoding a file's first bytes show by a UTF-16 byte order mark, else Utf8.
TextEncoding EncodingOfHead(std::string_view head);

// True when every byte 0x80-0xFF of bytes belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view bytes);

// The UTF-8 text of a file's bytes in the given encoding (Utf8: the bytes).
std::string ToUtf8(std::string_view bytes, TextEncoding encoding);

// The encoding of a whole file's bytes: its byte order mark, else Windows1252 when it
// is not valid UTF-8, else Utf8.
TextEncoding EncodingOfFile(std::string_view bytes);

// The bytes of UTF-8 text in the given encoding, for writing a converted file back as it
// was: UTF-16 with its byte order mark first; Windows-1252 by the table above read
// backwards (U+0081 U+008D U+008F U+0090 U+009D back to their bytes); Utf8 the text
// itself. False, bytes then unset, when the text holds a character Windows-1252 lacks
// (or a byte that begins no valid UTF-8 sequence).
bool FromUtf8(std::string_view text, TextEncoding encoding, std::string& bytes);

// Reads a plain text file and gives its UTF-8 text by the rules above. Returns 0, or
// -1 when it cannot be read.
int LoadConvertedText(const std::string& path, std::string& text);

}  // namespace tallowfin
