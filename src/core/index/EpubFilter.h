// The text filter of EPUB books (.epub): a zip package (read under the limits of
// OfficeXmlFilter.h, inside the office module) whose META-INF/container.xml names, in
// its first rootfile's full-path, the package document (OPF).
//
// The text is UTF-8: the package document's dc:title, dc:creator and dc:subject
// elements, each on a line of its own (titles first, then authors, then subjects, each
// in document order); then every document of the spine, in spine order, through the HTML
// filter (HtmlFilter.h: its title line, then its visible text). A spine item is read when
// the manifest names its id with the media-type application/xhtml+xml or text/html (or
// none); its href is taken relative to the package document's folder, without its
// #fragment, %XX decoded, "." and ".." resolved; an item read once is not read again, and
// one whose href is absolute, a URL or leaves the package is passed over.
//
// A book is refused (the filter returns -1 with a reason) when it is no zip archive the
// office module reads (or the module cannot be loaded), has no container or no package
// document, when the package document is not well-formed XML, when a spine document is
// named as encrypted in META-INF/encryption.xml (fonts obfuscated there are no matter),
// when no spine item is read, when the file is larger than kMaxEpubFileBytes or when
// its text would pass kMaxEpubTextBytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowfin {

inline constexpr int64_t kMaxEpubFileBytes = int64_t{256} << 20;
inline constexpr int64_t kMaxEpubTextBytes = int64_t{128} << 20;

// kTypeEpub for a file named .epub, else 0.
char EpubTypeOfName(std::string_view name);

// The filter over a whole book held in memory: 1 with text filled, or -1 with text empty
// and reason saying why the book was refused.
int ExtractEpubText(std::string_view bytes, std::string& text, std::string& reason);

}  // namespace tallowfin
