// Zip archives written by the tests through libzip: the hostile packages the office
// document filter must refuse are built here rather than kept as files.
#pragma once

#include <zip.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tallowfin::testing {

struct CZipMember {
    std::string m_strName;
    std::string m_strData;
    bool m_bEncrypted = false;
};

// The bytes of a zip archive holding the members in order (deflated; encrypted with
// AES or the traditional method, whichever this libzip writes). Empty on failure.
inline std::string MakeZip(const std::vector<CZipMember>& members) {
    TempDir dir;
    const std::string path = dir / "archive.zip";
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) return {};
    const zip_uint16_t method = zip_encryption_method_supported(ZIP_EM_AES_256, 1) ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
    for (const CZipMember& m : members) {
        zip_source_t* src = zip_source_buffer(za, m.m_strData.data(), m.m_strData.size(), 0);
        zip_int64_t index = src ? zip_file_add(za, m.m_strName.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(src);
            zip_discard(za);
            return {};
        }
        if (m.m_bEncrypted && zip_file_set_encryption(za, static_cast<zip_uint64_t>(index), method, "secret") != 0) {
            zip_discard(za);
            return {};
        }
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        return {};
    }
    return TempDir::Read(path);
}

// A minimal Word package around the given document part.
inline std::vector<CZipMember> WordPackage(const std::string& documentXml) {
    return {{"[Content_Types].xml",
             "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
            {"word/document.xml", documentXml}};
}

inline std::string WordDocumentXml(const std::string& body) {
    return "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:body>" + body + "</w:body></w:document>";
}

}  // namespace tallowfin::testing
