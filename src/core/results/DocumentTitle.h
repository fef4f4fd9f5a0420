// The document title of a file that is not a PDF, read from the file itself: the
// Title of a compound document's summary information (.doc, .xls, .ppt), the dc:title
// of an OpenDocument (meta.xml) or Office Open XML (docProps/core.xml) package, and
// the <title> of an HTML page. The kind is told by the file's first bytes.
#pragma once

#include <string>

namespace tallowfin {

// The title as UTF-8, or "" when the file has none or cannot be read.
std::string DocumentTitle(const std::string& path);

// The parts, for files already in memory.
std::string CompoundDocumentTitle(const std::string& bytes);
std::string HtmlTitle(const std::string& bytes);
// The text of the first dc:title element of an XML metadata part.
std::string XmlMetadataTitle(const std::string& xml);

}  // namespace tallowfin
