// The text of OpenDocument and Office Open XML documents: the zip package read through
// libzip under fixed limits, each part's XML walked with expat. The packages and the
// limits are drawn in core/index/OfficeXmlFilter.h.
#include <expat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/index/OfficeModule.h"
#include "core/index/OfficeXmlFilter.h"
#include "core/platform/Format.h"
#include "office/OfficeReading.h"
#include "office/ZipPackage.h"

namespace tallowfin::office {

namespace {

// Compared with the first bytes of a file to choose how it is read; an archive without members
// starts with other bytes and does not match.
constexpr std::string_view kZipSignature("PK\x03\x04", 4);
constexpr std::string_view kOleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kOdfMimePrefix = "application/vnd.oasis.opendocument.";
// How much of a file IsFlatOpenDocument parses; the root element's start tag must end within it.
constexpr size_t kHeadBytes = 64 * 1024;

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// ---- XML ------------------------------------------------------------------------------------

constexpr char kNsSeparator = '\x01';
constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kDrawNs = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kCoreNs = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
constexpr std::string_view kMetaNs = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";

// A name as expat reports it with namespace processing: "uri\x01local", or "local".
struct CName {
    // Both views point into the parser's own string and hold only during the handler call, so a
    // name to be kept must be copied, as the RootOnly walk does.
    std::string_view m_Ns;
    std::string_view m_Local;
    explicit CName(const XML_Char* name) {
        std::string_view s(name);
        // The separator is a control character that XML does not allow in names, so it cannot be
        // part of either half. A name without it has no namespace, and m_Ns stays empty.
        size_t sep = s.rfind(kNsSeparator);
        if (sep == std::string_view::npos) {
            m_Local = s;
        } else {
            m_Ns = s.substr(0, sep);
            m_Local = s.substr(sep + 1);
        }
    }
    bool Is(std::string_view ns, std::string_view local) const { return m_Ns == ns && m_Local == local; }
};

// Expat passes names and values in turn, ending with a null: name, value, name, value, null. The
// namespace is ignored and the first match wins. The returned pointer is valid only during the
// handler call.
const XML_Char* Attribute(const XML_Char** atts, std::string_view local) {
    for (int i = 0; atts[i]; i += 2)
        if (CName(atts[i]).m_Local == local) return atts[i + 1];
    return nullptr;
}

// How the text of one part is gathered.
enum class PartKind {
    OdfContent, WordText, SharedStrings, Sheet, Slide, Chart, Master, ContentTypes, Manifest, RootOnly,
    ByFamily,  // a part rule's kind: the family's own (Word text, sheet, slide)
};

constexpr std::string_view kManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
constexpr std::string_view kOdfChartType = "application/vnd.oasis.opendocument.chart";

// The walk of one XML part. Character data is kept only inside the elements that
// hold text (m_nText > 0) and outside the elements left out (m_nSkip == 0).
class CXmlWalk {
public:
    // The output is kept by reference and must outlive the walk. Text is added to what it already
    // holds, which lets several parts share one string.
    CXmlWalk(PartKind kind, std::string& out) : m_Kind(kind), m_Out(out) {}

    // Shared strings an Excel sheet refers to; filled by a SharedStrings walk.
    std::vector<std::string> m_Shared;
    const std::vector<std::string>* m_pShared = nullptr;
    // Content types: part name (without its leading "/") and content type.
    std::vector<std::pair<std::string, std::string>> m_Overrides;
    // RootOnly: the root element's name.
    std::string m_strRootNs, m_strRootLocal;
    // Manifest: the folders of the embedded chart objects, in manifest order.
    std::vector<std::string> m_ChartObjects;

    // 0 parsed, -1 with reason (name is the part's, for the reason).
    int Parse(std::string_view xml, const std::string& name, std::string& reason) {
        // With no encoding given, expat takes it from the document itself.
        XML_Parser p = XML_ParserCreateNS(nullptr, kNsSeparator);
        if (!p) {
            reason = "out of memory";
            return -1;
        }
        m_Parser = p;
        XML_SetUserData(p, this);
        XML_SetElementHandler(p, &CXmlWalk::Start, &CXmlWalk::End);
        XML_SetCharacterDataHandler(p, &CXmlWalk::Chars);
        int rc = 0;
        // XML_Parse takes its length as an int, so a larger part must be refused before the cast.
        if (xml.size() > static_cast<size_t>(INT32_MAX)) {
            reason = Format("part %s is too large", name.c_str());
            // The part is passed as one final buffer, so a document cut off in the middle is an
            // error unless the walk stopped before that point.
            rc = -1;
        } else if (XML_Parse(p, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_ERROR) {
            // A stopped parser also returns an error status, so the cause is told apart here: a
            // stop without a fault is a success, as when RootOnly has seen the root element; a
            // stop with a fault gives that fault as the reason; without a stop, the XML itself is
            // malformed.
            if (m_bStopped && m_strFault.empty()) {
                rc = 0;  // the walk had what it wanted
            } else {
                reason = !m_strFault.empty()
                             ? m_strFault
                             : Format("part %s is not well-formed XML: %s at line %lu", name.c_str(),
                                      XML_ErrorString(XML_GetErrorCode(p)),
                                      static_cast<unsigned long>(XML_GetCurrentLineNumber(p)));
                rc = -1;
            }
        }
        XML_ParserFree(p);
        m_Parser = nullptr;
        return rc;
    }

private:
    static void Start(void* self, const XML_Char* name, const XML_Char** atts) {
        static_cast<CXmlWalk*>(self)->OnStart(CName(name), atts);
    }
    static void End(void* self, const XML_Char* name) { static_cast<CXmlWalk*>(self)->OnEnd(CName(name)); }
    // Expat may deliver one run of text in several calls, for instance around an entity, so the
    // pieces are appended and not treated as whole strings.
    static void Chars(void* self, const XML_Char* s, int len) {
        auto* w = static_cast<CXmlWalk*>(self);
        if (w->m_nText > 0 && w->m_nSkip == 0) w->Append(std::string_view(s, static_cast<size_t>(len)));
    }

    void Append(std::string_view s) {
        // Shared strings and cell values are gathered in m_strCell first, because they are
        // complete only at their end tag; the other kinds write straight to the output.
        std::string& to = m_Kind == PartKind::SharedStrings || m_Kind == PartKind::Sheet ? m_strCell : m_Out;
        // The size is tested before the append, so the target does not grow past the limit. For
        // text that goes to m_Out this counts what earlier parts left there, which makes it a
        // limit on the document and not on one part.
        if (static_cast<int64_t>(to.size() + s.size()) > kMaxOfficeTextBytes) {
            Fail(Format("its text is longer than %lld bytes", static_cast<long long>(kMaxOfficeTextBytes)));
            return;
        }
        to.append(s);
    }
    void Append(char c) { Append(std::string_view(&c, 1)); }

    // The headers and footers of a master page (styles.xml, or the master styles of a
    // flat file) are text of the document as its body is.
    // The title, subject, author and keywords of a metadata part (meta.xml or
    // docProps/core.xml, or the office:meta of a flat file), each a line of the text.
    template <class Name>
    static bool MetadataField(const Name& n) {
        return n.Is(kDcNs, "title") || n.Is(kDcNs, "subject") || n.Is(kDcNs, "creator") || n.Is(kCoreNs, "keywords") ||
               n.Is(kMetaNs, "keyword") || n.Is(kMetaNs, "initial-creator");
    }

    template <class Name>
    static bool HeaderOrFooter(const Name& n) {
        for (const char* local : {"header", "footer", "header-left", "footer-left", "header-first", "footer-first"})
            if (n.Is(kStyleNs, local)) return true;
        return false;
    }

    void Fail(std::string reason) {
        // The first fault is kept, since handlers may still run after a stop and report another.
        if (m_strFault.empty()) m_strFault = std::move(reason);
        Stop();
    }
    void Stop() {
        // Expat can still call an end handler after a stop, for an empty element for example, so
        // the flag keeps XML_StopParser from being called twice.
        if (!m_bStopped) {
            m_bStopped = true;
            XML_StopParser(m_Parser, XML_FALSE);
        }
    }

    void OnStart(const CName& n, const XML_Char** atts) {
        switch (m_Kind) {
        case PartKind::RootOnly:
            m_strRootNs = n.m_Ns;
            m_strRootLocal = n.m_Local;
            Stop();
            break;
        case PartKind::ByFamily: break;
        case PartKind::Manifest:
            if (n.Is(kManifestNs, "file-entry")) {
                const XML_Char* path = Attribute(atts, "full-path");
                const XML_Char* type = Attribute(atts, "media-type");
                if (path && type && type == kOdfChartType) {
                    std::string folder(path);
                    if (!folder.empty() && folder.back() != '/') folder += '/';
                    m_ChartObjects.push_back(std::move(folder));
                }
            }
            break;
        case PartKind::ContentTypes:
            if (n.m_Local == "Override") {
                const XML_Char* part = Attribute(atts, "PartName");
                const XML_Char* type = Attribute(atts, "ContentType");
                if (part && type) {
                    std::string_view name(part);
                    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
                    m_Overrides.emplace_back(std::string(name), std::string(type));
                }
            }
            break;
        case PartKind::OdfContent:
            if (MetadataField(n)) ++m_nText;
            if (n.Is(kOfficeNs, "body") || HeaderOrFooter(n)) ++m_nBody;
            if (m_nBody == 0) break;
            if (n.Is(kTextNs, "tracked-changes") || n.Is(kOfficeNs, "binary-data")) ++m_nSkip;
            else if (n.Is(kTextNs, "p") || n.Is(kTextNs, "h")) ++m_nText;
            else if (n.Is(kTextNs, "tab")) Append('\t');
            else if (n.Is(kTextNs, "line-break")) Append('\n');
            // A note's citation and body and a comment stand apart from the word they
            // follow ("citation" + "1" + "Footnote" would be one word).
            else if (n.Is(kTextNs, "note-citation") || n.Is(kTextNs, "note-body") || n.Is(kOfficeNs, "annotation"))
                Append(' ');
            else if (n.Is(kTextNs, "s") && m_nText > 0 && m_nSkip == 0) {
                const XML_Char* c = Attribute(atts, "c");
                long count = c ? std::strtol(c, nullptr, 10) : 1;
                Append(std::string(static_cast<size_t>(std::clamp(count, 1L, 64L)), ' '));
            }
            break;
        case PartKind::WordText:
            if (n.m_Local == "t") ++m_nText;
            else if (n.m_Local == "tab") Append('\t');
            else if (n.m_Local == "br" || n.m_Local == "cr") Append('\n');
            else if (n.m_Local == "noBreakHyphen") Append('-');
            break;
        case PartKind::Slide:
            if (n.m_Local == "t") ++m_nText;
            else if (n.m_Local == "br") Append('\n');
            break;
        case PartKind::Master:
            // A placeholder's text in a master or layout is a prompt ("Click to edit")
            // that no slide shows; the master's other shapes show on its slides.
            if (n.m_Local == "ph" && !m_bPlaceholder) {
                m_bPlaceholder = true;  // until the shape ends
                ++m_nSkip;
            } else if (n.m_Local == "t") {
                ++m_nText;
            } else if (n.m_Local == "br") {
                Append('\n');
            }
            break;
        case PartKind::Chart:
            // Titles are rich text; series names (c:tx) and category labels (c:cat)
            // are values; the data values and formulas are left out.
            if (n.m_Local == "tx" || n.m_Local == "cat") ++m_nLabel;
            else if (n.m_Local == "t" || (n.m_Local == "v" && m_nLabel > 0)) ++m_nText;
            break;
        case PartKind::SharedStrings:
            if (n.m_Local == "si") m_strCell.clear();
            else if (n.m_Local == "rPh") ++m_nSkip;
            else if (n.m_Local == "t") ++m_nText;
            break;
        case PartKind::Sheet:
            if (n.m_Local == "c") {
                const XML_Char* t = Attribute(atts, "t");
                m_strCellType = t ? t : "";
                m_strCell.clear();
            } else if (n.m_Local == "v" || n.m_Local == "t") {
                ++m_nText;
            }
            break;
        }
    }

    void OnEnd(const CName& n) {
        switch (m_Kind) {
        case PartKind::RootOnly:
        case PartKind::ByFamily:
        case PartKind::Manifest:
        case PartKind::ContentTypes: break;
        case PartKind::OdfContent:
            if (MetadataField(n)) {
                --m_nText;
                Append('\n');
            }
            if (n.Is(kOfficeNs, "body") || HeaderOrFooter(n)) --m_nBody;
            if (m_nBody == 0) break;
            if (n.Is(kTextNs, "tracked-changes") || n.Is(kOfficeNs, "binary-data")) {
                --m_nSkip;
            } else if (n.Is(kTextNs, "p") || n.Is(kTextNs, "h")) {
                --m_nText;
                Append('\n');
            } else if (n.Is(kTableNs, "table-cell") || n.Is(kDrawNs, "page")) {
                Append('\n');
            } else if (n.Is(kTextNs, "note") || n.Is(kOfficeNs, "annotation")) {
                Append(' ');
            }
            break;
        case PartKind::WordText:
            if (n.m_Local == "t") --m_nText;
            else if (n.m_Local == "p" || n.m_Local == "tc") Append('\n');
            break;
        case PartKind::Slide:
            if (n.m_Local == "t") --m_nText;
            else if (n.m_Local == "p") Append('\n');
            break;
        case PartKind::Master:
            if (n.m_Local == "t") --m_nText;
            else if (n.m_Local == "p") Append('\n');
            else if (m_bPlaceholder && (n.m_Local == "sp" || n.m_Local == "pic" || n.m_Local == "graphicFrame" ||
                                        n.m_Local == "cxnSp")) {
                m_bPlaceholder = false;
                --m_nSkip;
            }
            break;
        case PartKind::Chart:
            if (n.m_Local == "tx" || n.m_Local == "cat") {
                --m_nLabel;
            } else if (n.m_Local == "t") {
                --m_nText;
            } else if (n.m_Local == "v" && m_nLabel > 0) {
                --m_nText;
                Append('\n');
            } else if (n.m_Local == "p") {
                Append('\n');
            }
            break;
        case PartKind::SharedStrings:
            if (n.m_Local == "si") m_Shared.push_back(std::move(m_strCell));
            else if (n.m_Local == "rPh") --m_nSkip;
            else if (n.m_Local == "t") --m_nText;
            break;
        case PartKind::Sheet:
            if (n.m_Local == "v" || n.m_Local == "t") {
                --m_nText;
            } else if (n.m_Local == "c") {
                std::string_view value = m_strCell;
                if (m_strCellType == "s") {
                    char* end = nullptr;
                    unsigned long k = std::strtoul(m_strCell.c_str(), &end, 10);
                    bool ok = end != m_strCell.c_str() && m_pShared && k < m_pShared->size();
                    value = ok ? std::string_view((*m_pShared)[k]) : std::string_view();
                }
                if (!value.empty()) {
                    if (static_cast<int64_t>(m_Out.size() + value.size()) >= kMaxOfficeTextBytes) {
                        Fail(Format("its text is longer than %lld bytes", static_cast<long long>(kMaxOfficeTextBytes)));
                        return;
                    }
                    m_Out.append(value);
                    m_Out += '\n';
                }
                m_strCell.clear();
            }
            break;
        }
    }

    PartKind m_Kind;
    std::string& m_Out;
    XML_Parser m_Parser = nullptr;
    int m_nText = 0;
    int m_nSkip = 0;
    int m_nBody = 0;
    int m_nLabel = 0;            // Chart: inside a series name or the category labels
    bool m_bPlaceholder = false;  // Master: the shape is a placeholder
    std::string m_strCell;  // the string or value being gathered (shared strings, sheet cells)
    std::string m_strCellType;
    // Why the walk gave up. Empty after a deliberate stop, which is how Parse tells the two apart.
    std::string m_strFault;
    bool m_bStopped = false;
};

// ---- packages -------------------------------------------------------------------------------

// The Office Open XML parts a package's content types name, by the content type's end.
struct CPartRule {
    std::string_view m_Type;
    char m_cFamily;  // 'W' Word, 'X' Excel, 'P' PowerPoint, '*' any of them
    int m_nRank;     // -1: the main part (not read for Excel and PowerPoint); order of reading
    PartKind m_Kind = PartKind::ByFamily;
};

constexpr CPartRule kPartRules[] = {
    {"wordprocessingml.document.main+xml", 'W', 0},
    {"ms-word.document.macroEnabled.main+xml", 'W', 0},
    {"wordprocessingml.template.main+xml", 'W', 0},
    {"ms-word.template.macroEnabledTemplate.main+xml", 'W', 0},
    {"wordprocessingml.footnotes+xml", 'W', 1},
    {"wordprocessingml.endnotes+xml", 'W', 2},
    {"wordprocessingml.comments+xml", 'W', 3},
    {"wordprocessingml.header+xml", 'W', 4},
    {"wordprocessingml.footer+xml", 'W', 5},
    {"spreadsheetml.sheet.main+xml", 'X', -1},
    {"ms-excel.sheet.macroEnabled.main+xml", 'X', -1},
    {"spreadsheetml.template.main+xml", 'X', -1},
    {"ms-excel.template.macroEnabled.main+xml", 'X', -1},
    {"spreadsheetml.sharedStrings+xml", 'X', 0},
    {"spreadsheetml.worksheet+xml", 'X', 1},
    {"presentationml.presentation.main+xml", 'P', -1},
    {"ms-powerpoint.presentation.macroEnabled.main+xml", 'P', -1},
    {"presentationml.slideshow.main+xml", 'P', -1},
    {"ms-powerpoint.slideshow.macroEnabled.main+xml", 'P', -1},
    {"presentationml.template.main+xml", 'P', -1},
    {"ms-powerpoint.template.macroEnabled.main+xml", 'P', -1},
    {"presentationml.slide+xml", 'P', 1},
    {"presentationml.notesSlide+xml", 'P', 1},
    {"drawingml.chart+xml", '*', 6, PartKind::Chart},
    {"drawingml.diagramData+xml", '*', 7, PartKind::Slide},
    {"presentationml.slideMaster+xml", 'P', 8, PartKind::Master},
    {"presentationml.slideLayout+xml", 'P', 9, PartKind::Master},
};

// The first matching rule wins, so a new entry whose text is the end of another one must come
// after it.
const CPartRule* RuleOf(std::string_view contentType) {
    for (const CPartRule& r : kPartRules)
        if (EndsWith(contentType, r.m_Type)) return &r;
    return nullptr;
}

// The number in a part's file name ("slide12.xml" gives 12), 0 without one.
long PartNumber(std::string_view name) {
    // The digits are taken backwards from the last dot, or from the end of a name without one.
    size_t end = name.rfind('.');
    if (end == std::string_view::npos) end = name.size();
    size_t start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    // More than 9 digits count as no number, which keeps the value within the range of long.
    if (start == end || end - start > 9) return 0;
    return std::strtol(std::string(name.substr(start, end - start)).c_str(), nullptr, 10);
}

struct COoxmlPart {
    std::string m_strName;
    int m_nRank;
    long m_nNumber;
    bool m_bNotes;
    PartKind m_Kind;
};

// The family ('W', 'X', 'P') of an Office Open XML package and the parts to read in
// their order; family 0 when the content types name no main part.
char OoxmlParts(const std::vector<std::pair<std::string, std::string>>& overrides, std::vector<COoxmlPart>& parts) {
    char family = 0;
    for (const auto& [name, type] : overrides) {
        const CPartRule* r = RuleOf(type);
        if (r && (r->m_nRank == -1 || (r->m_cFamily == 'W' && r->m_nRank == 0))) {
            family = r->m_cFamily;
            break;
        }
    }
    parts.clear();
    if (!family) return 0;
    for (const auto& [name, type] : overrides) {
        const CPartRule* r = RuleOf(type);
        if (!r || (r->m_cFamily != family && r->m_cFamily != '*') || r->m_nRank < 0) continue;
        parts.push_back({name, r->m_nRank, PartNumber(name), EndsWith(type, "notesSlide+xml"), r->m_Kind});
    }
    std::sort(parts.begin(), parts.end(), [](const COoxmlPart& a, const COoxmlPart& b) {
        if (a.m_nRank != b.m_nRank) return a.m_nRank < b.m_nRank;
        if (a.m_nNumber != b.m_nNumber) return a.m_nNumber < b.m_nNumber;
        if (a.m_bNotes != b.m_bNotes) return !a.m_bNotes;
        return a.m_strName < b.m_strName;
    });
    return family;
}

// What a readable zip package is: kOfficeOpenDocument, kOfficeOpenXml or 0; the content
// types of an Office Open XML package are left in overrides. -1 with reason when a
// member it reads is refused.
int PackageType(CZipPackage& zip, std::vector<std::pair<std::string, std::string>>& overrides, std::string& reason) {
    std::string bytes;
    int r = zip.Read("mimetype", bytes, reason);
    if (r < 0) return -1;
    // The prefix covers text documents, spreadsheets, presentations and their templates alike. A
    // shorter or empty member simply compares unequal.
    if (r > 0 && bytes.compare(0, kOdfMimePrefix.size(), kOdfMimePrefix) == 0) return kOfficeOpenDocument;
    r = zip.Read("[Content_Types].xml", bytes, reason);
    if (r < 0) return -1;
    if (r == 0) return 0;
    std::string unused;
    CXmlWalk walk(PartKind::ContentTypes, unused);
    if (walk.Parse(bytes, "[Content_Types].xml", reason) < 0) return -1;
    std::vector<COoxmlPart> parts;
    // Run here only to see whether a main part is named; the sorted list is dropped and
    // ExtractOfficeXml builds it again from overrides.
    if (!OoxmlParts(walk.m_Overrides, parts)) return 0;
    overrides = std::move(walk.m_Overrides);
    return kOfficeOpenXml;
}

int ExtractOpenDocument(CZipPackage& zip, std::string& text, std::string& reason) {
    std::string part;
    int r = zip.Read("META-INF/manifest.xml", part, reason);
    if (r < 0) return -1;
    if (r > 0 && part.find("encryption-data") != std::string::npos) {
        reason = "the document is encrypted with a password";
        return -1;
    }
    // The chart objects the manifest names; a manifest that does not parse names none.
    std::vector<std::string> charts;
    if (r > 0) {
        std::string unused, ignored;
        CXmlWalk manifest(PartKind::Manifest, unused);
        if (manifest.Parse(part, "META-INF/manifest.xml", ignored) == 0) charts = std::move(manifest.m_ChartObjects);
    }
    // The metadata first.
    r = zip.Read("meta.xml", part, reason);
    if (r < 0) return -1;
    if (r > 0) {
        CXmlWalk meta(PartKind::OdfContent, text);
        if (meta.Parse(part, "meta.xml", reason) < 0) return -1;
    }
    r = zip.Read("content.xml", part, reason);
    if (r < 0) return -1;
    if (r == 0) {
        reason = "the package has no content.xml";
        return -1;
    }
    CXmlWalk walk(PartKind::OdfContent, text);
    if (walk.Parse(part, "content.xml", reason) < 0) return -1;
    // Then each chart object's own content (its titles and its data table).
    for (const std::string& folder : charts) {
        const std::string name = folder + "content.xml";
        r = zip.Read(name, part, reason);
        if (r < 0) return -1;
        if (r == 0) continue;
        CXmlWalk chart(PartKind::OdfContent, text);
        if (chart.Parse(part, name, reason) < 0) return -1;
    }
    // Then the headers and footers of the master pages.
    r = zip.Read("styles.xml", part, reason);
    if (r < 0) return -1;
    if (r == 0) return 0;
    CXmlWalk styles(PartKind::OdfContent, text);
    return styles.Parse(part, "styles.xml", reason);
}

int ExtractOfficeXml(CZipPackage& zip, const std::vector<std::pair<std::string, std::string>>& overrides,
                     std::string& text, std::string& reason) {
    std::vector<COoxmlPart> parts;
    char family = OoxmlParts(overrides, parts);
    std::vector<std::string> shared;
    std::string part;
    // The metadata first (its fields are read as those of OpenDocument's meta.xml).
    int meta = zip.Read("docProps/core.xml", part, reason);
    if (meta < 0) return -1;
    if (meta > 0) {
        CXmlWalk walk(PartKind::OdfContent, text);
        if (walk.Parse(part, "docProps/core.xml", reason) < 0) return -1;
    }
    for (const COoxmlPart& p : parts) {
        int r = zip.Read(p.m_strName, part, reason);
        if (r < 0) return -1;
        if (r == 0) continue;  // named but absent: nothing to read
        if (family == 'X' && p.m_nRank == 0) {
            std::string unused;
            CXmlWalk walk(PartKind::SharedStrings, unused);
            if (walk.Parse(part, p.m_strName, reason) < 0) return -1;
            shared = std::move(walk.m_Shared);
            continue;
        }
        PartKind kind = p.m_Kind;
        if (kind == PartKind::ByFamily)
            kind = family == 'W' ? PartKind::WordText : family == 'X' ? PartKind::Sheet : PartKind::Slide;
        CXmlWalk walk(kind, text);
        walk.m_pShared = &shared;
        if (walk.Parse(part, p.m_strName, reason) < 0) return -1;
        text += '\n';
    }
    return 0;
}

}  // namespace

bool IsFlatOpenDocument(std::string_view bytes) {
    std::string unused, reason;
    CXmlWalk walk(PartKind::RootOnly, unused);
    // Cutting the file at the head size does no harm once the root has been seen, because the walk
    // stops there and Parse reports success. Failure without a root name means the bytes are not
    // XML or the start tag was not reached. The part name is empty since the reason is dropped.
    if (walk.Parse(bytes.substr(0, std::min(bytes.size(), kHeadBytes)), "", reason) < 0 && walk.m_strRootLocal.empty())
        return false;
    return walk.m_strRootNs == kOfficeNs && walk.m_strRootLocal == "document";
}

int PackageKind(const std::string& path) {
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 cover the whole file. This path reads from disk, where ExtractText
    // works on bytes already in memory.
    zip_source_t* src = zip_source_file_create(path.c_str(), 0, -1, &error);
    zip_error_fini(&error);
    if (!src) return kOfficeUnreadable;
    CZipPackage zip;
    std::string reason;
    if (zip.Open(src, reason) < 0) return kOfficeUnreadable;
    std::vector<std::pair<std::string, std::string>> overrides;
    return PackageType(zip, overrides, reason);
}

int ExtractText(std::string_view bytes, std::string& text, std::string& reason) {
    text.clear();
    reason.clear();
    // Starts as a refusal, so a branch that only sets a reason needs nothing more; just the three
    // extractions can change it.
    int rc = -1;
    // Tested before the bytes are looked at, so an oversized file costs no parsing.
    if (static_cast<int64_t>(bytes.size()) > kMaxOfficeFileBytes) {
        reason = Format("the file is larger than %lld bytes", static_cast<long long>(kMaxOfficeFileBytes));
    } else if (bytes.compare(0, kZipSignature.size(), kZipSignature) == 0) {
        zip_source_t* src = BufferSource(bytes);
        CZipPackage zip;
        std::vector<std::pair<std::string, std::string>> overrides;
        if (!src) {
            reason = "out of memory";
        } else if (zip.Open(src, reason) == 0) {
            // On -1 the reason has already been filled in by the read or parse that failed, so
            // there is no branch for it below.
            int type = PackageType(zip, overrides, reason);
            if (type == kOfficeOpenDocument) rc = ExtractOpenDocument(zip, text, reason);
            else if (type == kOfficeOpenXml) rc = ExtractOfficeXml(zip, overrides, text, reason);
            else if (type == 0) reason = "the zip archive is neither an OpenDocument nor an Office Open XML package";
        }
    } else if (bytes.compare(0, kOleSignature.size(), kOleSignature) == 0) {
        reason = "an OLE container (an encrypted Office document), not a zip package";
    } else if (IsFlatOpenDocument(bytes)) {
        // A flat document has the same body elements as content.xml, so the same walk serves, now
        // over the whole file and not just its head.
        CXmlWalk walk(PartKind::OdfContent, text);
        rc = walk.Parse(bytes, "document", reason);
    } else {
        reason = "neither a zip package nor a flat OpenDocument file";
    }
    if (rc < 0) {
        // A walk that fails midway has already written text; clearing it keeps half a document
        // from being taken for a whole one.
        text.clear();
        return -1;
    }
    // Also returned for a document that was read but holds no text, so an empty result is not a
    // refusal.
    return 1;
}

}  // namespace tallowfin::office
