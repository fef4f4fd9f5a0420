// The formats the word processor reads, told by a file's first bytes:
//   "{\rtf"                       rich text
//   DB A5                         Word for Windows 2 (converted when a converter is
//                                 installed)
//   "MZ"                          a program file: refused
//   31 BE 00 00 or 32 BE 00 00    Write (converted when a converter is installed)
//   D0 CF 11 E0 A1 B1 1A E1       a compound file: Word 97 (converted when a converter
//                                 is installed)
//   nothing (empty file)          by extension: ".doc" Word 97, ".rtf" rich text
//   anything else                 text
// Without a converter, Word 2, Write and compound files are read as text.
#pragma once

#include <string>
#include <string_view>

namespace tallowfin {

enum class WordDocFormat { Text, RichText, Word2, Write, Word97, Program };

WordDocFormat DetectWordDocFormat(std::string_view head, const std::string& path, bool converterAvailable);

// Whether a format is turned into rich text by the office suite's converter.
inline bool NeedsConverter(WordDocFormat f) {
    return f == WordDocFormat::Word2 || f == WordDocFormat::Write || f == WordDocFormat::Word97;
}

}  // namespace tallowfin
