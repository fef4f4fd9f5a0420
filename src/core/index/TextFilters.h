// The filters that read a whole document into memory and give its text as UTF-8, by
// document type: the Word, Excel and PowerPoint 97-2003 filter, HTML, rich text, EPUB
// and e-mail. The indexer and the search engine load such a document through
// LoadFilteredDocument, so that both read the same text; a document a filter refuses
// is indexed by its name only and its reason goes to the refused list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowfin {

class CTallowfinApp;

struct CTextFilter {
    char m_cType;                // the document type code (IndexFormat.h)
    const char* m_pszDocuments;  // what the log line calls a document: "RTF document"
    int64_t m_nMaxFileBytes;     // a larger file is refused unread
    // The filter over a whole file held in memory: 1 with text filled, or -1 with text
    // empty and reason saying why the document was refused.
    int (*m_pfnExtract)(std::string_view bytes, std::string& text, std::string& reason);
};

// The filter of a document type, or nullptr when documents of the type are not read
// by one of these filters.
const CTextFilter* TextFilterOfType(char type);

// The type one of these filters gives a file by its name and first bytes (0 for none):
// a rich text document (RtfFilter.h), an HTML page (HtmlFilter.h), an EPUB book
// (EpubFilter.h), an e-mail message or mailbox (MailFilter.h). The 97-2003 documents
// are typed before (LegacyOfficeFilter.h).
char TextFilterTypeOfFile(std::string_view name, const std::string& path);

// Reads the file and runs the filter of the type: 1 with text filled, or -1 after the
// log line "\n<documents> refused:\n\t<path>\n\t<reason>" (the reason also given to
// reason when not null); no message is shown.
int LoadFilteredDocument(CTallowfinApp& app, const CTextFilter& filter, const std::string& path, std::string& text,
                         std::string* reason = nullptr);

}  // namespace tallowfin
