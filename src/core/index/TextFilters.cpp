// The table of the in-memory text filters and their one loader.
#include "core/index/TextFilters.h"

#include <array>

#include "core/app/TallowfinApp.h"
#include "core/index/EpubFilter.h"
#include "core/index/HtmlFilter.h"
#include "core/index/IndexFormat.h"
#include "core/index/LegacyOfficeFilter.h"
#include "core/index/MailFilter.h"
#include "core/index/RtfFilter.h"
#include "core/platform/File.h"

namespace tallowfin {
namespace {

// Maps a document type to its log name, size limit and extraction function, so that one loader
// serves every type listed. A caller gets the row from TextFilterOfType and hands it to
// LoadFilteredDocument. A new type needs a row here, with the array size raised, and a test in
// TextFilterTypeOfFile if its files are to be recognised there.
constexpr std::array<CTextFilter, 5> kFilters = {{
    {kTypeLegacyOffice, "Office document", kMaxLegacyFileBytes, &ExtractLegacyOfficeText},
    {kTypeHtml, "HTML document", kMaxHtmlFileBytes, &ExtractHtmlText},
    {kTypeRtf, "RTF document", kMaxRtfFileBytes, &ExtractRtfText},
    {kTypeEpub, "EPUB book", kMaxEpubFileBytes, &ExtractEpubText},
    {kTypeMail, "E-mail file", kMaxMailFileBytes, &ExtractMailText},
}};

}  // namespace

const CTextFilter* TextFilterOfType(char type) {
    for (const CTextFilter& filter : kFilters)
        if (filter.m_cType == type) return &filter;
    return nullptr;
}

char TextFilterTypeOfFile(std::string_view name, const std::string& path) {
    // The first test to give a type wins; the HTML test comes last and its result, 0 included, is
    // returned as it is.
    if (char type = RtfTypeOfFile(name, path)) return type;
    if (char type = EpubTypeOfName(name)) return type;
    if (char type = MailTypeOfName(name)) return type;
    return HtmlTypeOfName(name);
}

int LoadFilteredDocument(CTallowfinApp& app, const CTextFilter& filter, const std::string& path, std::string& text,
                         std::string* why) {
    text.clear();
    std::string bytes;
    std::string reason = ReadDocumentBytes(path, filter.m_nMaxFileBytes, bytes);
    // The extractor runs only when reading gave no reason; either step leaves its reason for the
    // log line.
    if (reason.empty() && filter.m_pfnExtract(bytes, text, reason) > 0) return 1;
    app.LogFormat("\n%s refused:\n\t%s\n\t%s", filter.m_pszDocuments, path.c_str(), reason.c_str());
    if (why) *why = reason;
    return -1;
}

}  // namespace tallowfin
