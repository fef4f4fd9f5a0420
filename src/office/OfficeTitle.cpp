// The dc:title of an OpenDocument (meta.xml) or Office Open XML (docProps/core.xml)
// package, and of a flat OpenDocument file's metadata.
#include <expat.h>
#include <zip.h>

#include <climits>
#include <cstring>

#include "office/OfficeReading.h"

namespace tallowfin::office {
namespace {

// Pulls one title string out of an office file. PackageTitle unpacks a named zip entry into memory
// and MetadataTitle runs it through expat, whose three callbacks share one CTitleParse through the
// user data pointer. An archive or entry that can't be read becomes an empty string, which expat
// rejects for having no root element, so both kinds of failure end as false.
constexpr zip_uint64_t kMaxMetadataBytes = 16u << 20;

std::string ZipEntry(const std::string& path, const char* name) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!zip) return std::string();
    std::string out;
    zip_stat_t st;
    // The size sets the buffer below, so an entry that doesn't state one is skipped, as is one of
    // exactly 16 MiB or more.
    if (zip_stat(zip, name, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size < kMaxMetadataBytes) {
        if (zip_file_t* f = zip_fopen(zip, name, 0)) {
            out.resize(static_cast<size_t>(st.size));
            const zip_int64_t n = zip_fread(f, out.data(), st.size);
            // A short read trims the buffer to what arrived; a read error (-1) leaves it empty.
            out.resize(n > 0 ? static_cast<size_t>(n) : 0);
            zip_fclose(f);
        }
    }
    zip_close(zip);
    return out;
}

struct CTitleParse {
    // Counts nested elements too: <title>A<b>B</b></title> goes 1, 2, 1, 0 and collects "AB".
    int m_nDepth = 0;  // inside the title element
    bool m_bDone = false;
    std::string m_strText;
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char**) {
    auto* p = static_cast<CTitleParse*>(data);
    if (p->m_bDone) return;
    if (p->m_nDepth > 0) ++p->m_nDepth;
    else if (std::strcmp(name, "http://purl.org/dc/elements/1.1/ title") == 0) p->m_nDepth = 1;
}

void XMLCALL EndElement(void* data, const XML_Char*) {
    auto* p = static_cast<CTitleParse*>(data);
    if (p->m_nDepth > 0 && --p->m_nDepth == 0) p->m_bDone = true;
}

void XMLCALL CharacterData(void* data, const XML_Char* s, int len) {
    auto* p = static_cast<CTitleParse*>(data);
    if (p->m_nDepth > 0 && !p->m_bDone) p->m_strText.append(s, static_cast<size_t>(len));
}

}  // namespace

bool MetadataTitle(std::string_view xml, std::string& title) {
    title.clear();
    if (xml.size() > static_cast<size_t>(INT_MAX)) return false;
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    if (!parser) return false;
    CTitleParse parse;
    XML_SetUserData(parser, &parse);
    XML_SetElementHandler(parser, StartElement, EndElement);
    XML_SetCharacterDataHandler(parser, CharacterData);
    const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_ERROR;
    XML_ParserFree(parser);
    // Broken XML after a finished title is tolerated. Well-formed XML with no title returns true
    // with an empty string.
    if (!ok && !parse.m_bDone) return false;
    title = std::move(parse.m_strText);
    return true;
}

bool PackageTitle(const std::string& path, std::string& title) {
    std::string meta = ZipEntry(path, "meta.xml");
    if (meta.empty()) meta = ZipEntry(path, "docProps/core.xml");
    return MetadataTitle(meta, title);
}

}  // namespace tallowfin::office
