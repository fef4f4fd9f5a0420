// The reading the office module does, behind its C table (OfficeModule.cpp).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tallowfin::office {

// The filter over a whole file held in memory: 1 with text filled, or -1 with text
// empty and reason saying why the document was refused.
int ExtractText(std::string_view bytes, std::string& text, std::string& reason);
// The OfficeKind of the zip package in that file.
int PackageKind(const std::string& path);
// Whether the XML, a file's first bytes, has the root element office:document.
bool IsFlatOpenDocument(std::string_view bytes);

// The text of the first dc:title element of an XML metadata part, as it stands; false
// when the XML broke before it ended.
bool MetadataTitle(std::string_view xml, std::string& title);
// The same from the meta.xml, or else the docProps/core.xml, of the zip package in that file.
bool PackageTitle(const std::string& path, std::string& title);

// The parts of an EPUB book held in memory (core/index/EpubFilter.h): its title, authors
// and subjects, each a line, to info; each XHTML document of its spine, in reading order,
// to chapter. 1, or -1 with reason.
int EpubParts(std::string_view bytes, std::string& info, const std::function<void(std::string_view)>& chapter,
              std::string& reason);

}  // namespace tallowfin::office
