// The parts of an EPUB book: its zip package read as the office packages are (ZipPackage.h),
// the container pointing at the package document (OPF), whose metadata, manifest and
// spine say what the book holds and in which order. The rules are drawn in
// core/index/EpubFilter.h.
#include <expat.h>

#include <map>
#include <set>
#include <vector>

#include "core/index/EpubFilter.h"
#include "core/platform/Format.h"
#include "office/OfficeReading.h"
#include "office/ZipPackage.h"

namespace tallowfin::office {
namespace {

constexpr std::string_view kZipSignature("PK\x03\x04", 4);
constexpr char kNsSeparator = '\x01';
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";

std::string_view LocalName(std::string_view name) {
    const size_t sep = name.rfind(kNsSeparator);
    return sep == std::string_view::npos ? name : name.substr(sep + 1);
}
std::string_view NameSpace(std::string_view name) {
    const size_t sep = name.rfind(kNsSeparator);
    return sep == std::string_view::npos ? std::string_view() : name.substr(0, sep);
}

const XML_Char* Attribute(const XML_Char** atts, std::string_view local) {
    for (int i = 0; atts[i]; i += 2)
        if (LocalName(atts[i]) == local) return atts[i + 1];
    return nullptr;
}

// What the container, the package document and the encryption part say, gathered in
// one walk each.
struct CEpubWalk {
    std::string m_strRootFile;                      // container: the first rootfile's full-path
    std::vector<std::pair<std::string, std::string>> m_Info;  // OPF: (field, text) in document order
    std::map<std::string, std::pair<std::string, std::string>> m_Manifest;  // id -> (href, media-type)
    std::vector<std::string> m_Spine;               // idrefs in order
    std::vector<std::string> m_Encrypted;           // encryption: CipherReference URIs
    std::string m_strField;                         // the metadata field being read, or ""
    std::string m_strText;

    static void Start(void* self, const XML_Char* name, const XML_Char** atts) {
        auto* w = static_cast<CEpubWalk*>(self);
        const std::string_view local = LocalName(name);
        if (local == "rootfile" && w->m_strRootFile.empty()) {
            if (const XML_Char* path = Attribute(atts, "full-path")) w->m_strRootFile = path;
        } else if (local == "item") {
            const XML_Char* id = Attribute(atts, "id");
            const XML_Char* href = Attribute(atts, "href");
            const XML_Char* type = Attribute(atts, "media-type");
            if (id && href) w->m_Manifest.emplace(id, std::make_pair(std::string(href), std::string(type ? type : "")));
        } else if (local == "itemref") {
            if (const XML_Char* idref = Attribute(atts, "idref")) w->m_Spine.emplace_back(idref);
        } else if (local == "CipherReference") {
            if (const XML_Char* uri = Attribute(atts, "URI")) w->m_Encrypted.emplace_back(uri);
        } else if (NameSpace(name) == kDcNs && (local == "title" || local == "creator" || local == "subject")) {
            w->m_strField = local;
            w->m_strText.clear();
        }
    }
    static void End(void* self, const XML_Char* name) {
        auto* w = static_cast<CEpubWalk*>(self);
        if (!w->m_strField.empty() && NameSpace(name) == kDcNs && LocalName(name) == w->m_strField) {
            w->m_Info.emplace_back(w->m_strField, w->m_strText);
            w->m_strField.clear();
        }
    }
    static void Chars(void* self, const XML_Char* s, int len) {
        auto* w = static_cast<CEpubWalk*>(self);
        if (!w->m_strField.empty() && w->m_strText.size() < 4096) w->m_strText.append(s, static_cast<size_t>(len));
    }

    // 0, or -1 with reason.
    int Parse(std::string_view xml, const std::string& name, std::string& reason) {
        XML_Parser p = XML_ParserCreateNS(nullptr, kNsSeparator);
        if (!p) throw std::bad_alloc();
        XML_SetUserData(p, this);
        XML_SetElementHandler(p, &CEpubWalk::Start, &CEpubWalk::End);
        XML_SetCharacterDataHandler(p, &CEpubWalk::Chars);
        int rc = 0;
        if (xml.size() > static_cast<size_t>(INT32_MAX) ||
            XML_Parse(p, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_ERROR) {
            reason = Format("part %s is not well-formed XML: %s", name.c_str(), XML_ErrorString(XML_GetErrorCode(p)));
            rc = -1;
        }
        XML_ParserFree(p);
        return rc;
    }
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The member name of a reference relative to the folder of base: the fragment left
// out, %XX decoded, "." and ".." resolved; "" when it leaves the package or is absolute.
std::string Resolve(std::string_view base, std::string_view href) {
    href = href.substr(0, href.find('#'));
    if (href.empty() || href.front() == '/' || href.find("://") != std::string_view::npos) return {};
    std::string decoded;
    for (size_t i = 0; i < href.size(); ++i) {
        int hi = 0, lo = 0;
        if (href[i] == '%' && i + 2 < href.size() && (hi = HexDigit(href[i + 1])) >= 0 &&
            (lo = HexDigit(href[i + 2])) >= 0) {
            decoded += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            decoded += href[i];
        }
    }
    std::vector<std::string> parts;
    const size_t slash = base.rfind('/');
    const std::string path = (slash == std::string_view::npos ? std::string() : std::string(base.substr(0, slash + 1))) + decoded;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string part = path.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return {};
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
    return name;
}

bool IsChapterType(std::string_view type) {
    return type == "application/xhtml+xml" || type == "text/html" || type.empty();
}

}  // namespace

int EpubParts(std::string_view bytes, std::string& info, const std::function<void(std::string_view)>& chapter,
              std::string& reason) {
    info.clear();
    reason.clear();
    if (static_cast<int64_t>(bytes.size()) > kMaxEpubFileBytes) {
        reason = Format("the file is larger than %lld bytes", static_cast<long long>(kMaxEpubFileBytes));
        return -1;
    }
    if (bytes.substr(0, kZipSignature.size()) != kZipSignature) {
        reason = "not a zip archive";
        return -1;
    }
    zip_source_t* src = BufferSource(bytes);
    if (!src) throw std::bad_alloc();
    CZipPackage zip;
    if (zip.Open(src, reason) < 0) return -1;
    std::string part;
    int r = zip.Read("META-INF/container.xml", part, reason);
    if (r < 0) return -1;
    if (r == 0) {
        reason = "no EPUB book: the package has no META-INF/container.xml";
        return -1;
    }
    CEpubWalk container;
    if (container.Parse(part, "META-INF/container.xml", reason) < 0) return -1;
    const std::string opfName = Resolve("", container.m_strRootFile);
    if (opfName.empty()) {
        reason = "the container names no package document";
        return -1;
    }
    r = zip.Read(opfName, part, reason);
    if (r < 0) return -1;
    if (r == 0) {
        reason = Format("the package document %s is missing", opfName.c_str());
        return -1;
    }
    CEpubWalk opf;
    if (opf.Parse(part, opfName, reason) < 0) return -1;
    std::set<std::string> encrypted;
    r = zip.Read("META-INF/encryption.xml", part, reason);
    if (r < 0) return -1;
    if (r > 0) {
        CEpubWalk enc;
        if (enc.Parse(part, "META-INF/encryption.xml", reason) < 0) return -1;
        for (const std::string& uri : enc.m_Encrypted) encrypted.insert(Resolve("", uri));
    }
    for (const char* field : {"title", "creator", "subject"})
        for (const auto& [name, text] : opf.m_Info)
            if (name == field && !text.empty()) info += text + '\n';
    std::set<std::string> read;
    for (const std::string& idref : opf.m_Spine) {
        const auto item = opf.m_Manifest.find(idref);
        if (item == opf.m_Manifest.end() || !IsChapterType(item->second.second)) continue;
        const std::string name = Resolve(opfName, item->second.first);
        if (name.empty() || !read.insert(name).second) continue;
        if (encrypted.count(name)) {
            reason = Format("the book is encrypted: %s", name.c_str());
            return -1;
        }
        r = zip.Read(name, part, reason);
        if (r < 0) return -1;
        if (r > 0) chapter(part);
    }
    if (read.empty()) {
        reason = "the book's spine names no chapter";
        return -1;
    }
    return 1;
}

}  // namespace tallowfin::office
