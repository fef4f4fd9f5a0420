// The OpenDocument and Office Open XML filter over the office module (opened on first
// use; libzip and expat live there): the types the names and first bytes give, the
// loader with its log line, and the title reading the hit lists use.
#include "core/index/OfficeXmlFilter.h"

#include <new>

#include "core/app/TallowfinApp.h"
#include "core/index/FilterModule.h"
#include "core/index/IndexFormat.h"
#include "core/index/OfficeModule.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"
#include "core/platform/ModuleLoader.h"

namespace tallowfin {

namespace {

// Works out a document's type, text and title by calling a table of C functions in the office
// module. The functions that need the table fetch it through one shared loader, and each has its
// own answer when it is null: the type check falls back on the suggested type, extraction gives a
// reason, the title readers return false. Results come back through a sink that copies them into
// the caller's string and records a failed allocation as a flag, which the caller must test after
// the call.
constexpr std::string_view kZipSignature("PK\x03\x04", 4);
constexpr std::string_view kOleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr size_t kHeadBytes = 64 * 1024;

// ---- the module -----------------------------------------------------------------------------

const void* AdoptModule(void* entry) {
    const TallowfinOfficeModule* table = reinterpret_cast<TallowfinOfficeModuleEntry>(entry)();
    // The version is compared before any function pointer is read, because a table of another
    // version may be laid out differently. Checking every pointer here lets callers test only the
    // table itself for null.
    if (table == nullptr || table->nVersion != kOfficeModuleVersion || !table->Extract || !table->PackageKind ||
        !table->IsFlatOpenDocument || !table->MetadataTitle || !table->PackageTitle || !table->EpubParts)
        return nullptr;
    return table;
}

// The static is built on the first call, once even when several threads arrive together, so the
// table and the missing-module notice in LoadOfficeDocument concern the same loader.
CModuleLoader& Module() {
    static CModuleLoader module({TALLOWFIN_OFFICE_MODULE_FILE, "TALLOWFIN_OFFICE_MODULE",
                                 TALLOWFIN_OFFICE_MODULE_ENTRY, "office module", &AdoptModule});
    return module;
}


// Text handed over by the module; memory running out here is told after the call, so
// that nothing is thrown through the module's frames.
struct CTextTarget {
    std::string& m_strText;
    // The sink returns nothing, so the module cannot learn of the failure and may still report
    // kOfficeOk; callers have to look at both.
    bool m_bOutOfMemory = false;
};

void TakeText(void* context, const char* text, size_t length) {
    auto* target = static_cast<CTextTarget*>(context);
    try {
        // Assigning replaces what was there, which fits the contract that each call carries the
        // whole text.
        target->m_strText.assign(text, length);
    } catch (const std::bad_alloc&) {
        target->m_bOutOfMemory = true;
    }
}

// Shifts only A to Z, whatever the locale: "D" (0x44) becomes "d" (0x64), while the bytes of UTF-8
// characters pass unchanged.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return out;
}

const TallowfinOfficeModule* Table() { return OfficeModuleTable(); }

}  // namespace

const TallowfinOfficeModule* OfficeModuleTable() { return static_cast<const TallowfinOfficeModule*>(Module().Table()); }

char OfficeTypeOfName(std::string_view name) {
    // The last dot decides: "Plan.v2.DOCX" gives "docx" and so kTypeOfficeXml, while
    // "plan.docx.bak" gives 0.
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return 0;
    const std::string ext = LowerAscii(name.substr(dot + 1));
    static constexpr std::string_view kOdf[] = {"odt", "ods", "odp", "odg", "ott", "ots", "otp", "otg",
                                                "fodt", "fods", "fodp", "fodg"};
    static constexpr std::string_view kOoxml[] = {"docx", "docm", "dotx", "dotm", "xlsx", "xlsm", "xltx",
                                                  "xltm", "pptx", "pptm", "potx", "potm", "ppsx", "ppsm"};
    for (std::string_view e : kOdf)
        if (ext == e) return kTypeOpenDocument;
    for (std::string_view e : kOoxml)
        if (ext == e) return kTypeOfficeXml;
    return 0;
}

char OfficeTypeOfFile(const std::string& path, char suggested) {
    CFile file;
    if (!file.Open(path, OpenMode::Read, Share::Shared)) return 0;
    std::string head(kHeadBytes, '\0');
    int64_t n = file.ReadAt(0, head.data(), head.size());
    if (n <= 0) return 0;
    // Cuts the buffer to the bytes really read, so that the zero padding of a short file is not
    // taken for content.
    head.resize(static_cast<size_t>(n));
    file.Close();

    // This test comes before the module is asked for, so it works without it. compare() clamps to
    // the length of head, so a file shorter than the signature is merely unequal.
    if (head.compare(0, kOleSignature.size(), kOleSignature) == 0) return suggested == kTypeOfficeXml ? suggested : 0;
    // Without the module the content cannot be told: the filter refuses the document.
    const TallowfinOfficeModule* table = Table();
    if (table == nullptr) return suggested;
    if (head.compare(0, kZipSignature.size(), kZipSignature) == 0) {
        switch (table->PackageKind(path.c_str())) {
        case kOfficeOpenDocument: return kTypeOpenDocument;
        case kOfficeOpenXml: return kTypeOfficeXml;
        case kOfficeNeither: return 0;
        // kOfficeUnreadable ends up here, together with any value the enum does not name.
        default: return suggested;
        }
    }
    return table->IsFlatOpenDocument(head.data(), head.size()) ? kTypeOpenDocument : 0;
}

int ExtractOfficeText(std::string_view bytes, std::string& text, std::string& reason) {
    text.clear();
    reason.clear();
    const TallowfinOfficeModule* table = Table();
    if (table == nullptr) {
        reason = "the office module " TALLOWFIN_OFFICE_MODULE_FILE " could not be loaded";
        return -1;
    }
    // Separate targets keep a flag for each string, since memory can run out while either one is
    // copied.
    CTextTarget textTarget{text}, reasonTarget{reason};
    const int status = table->Extract(bytes.data(), bytes.size(), &TakeText, &textTarget, &TakeText, &reasonTarget);
    // Memory running out is thrown here, as the filter's own allocations throw.
    if (status == kOfficeOutOfMemory || textTarget.m_bOutOfMemory || reasonTarget.m_bOutOfMemory) {
        text.clear();
        throw std::bad_alloc();
    }
    if (status == kOfficeOk) return 1;
    // Drops whatever the text sink took before the refusal; reason keeps what its own sink
    // received.
    text.clear();
    return -1;
}

int LoadOfficeDocument(CTallowfinApp& app, const std::string& path, std::string& text, std::string* why) {
    text.clear();
    std::string bytes;
    // A missing module is only announced here. The work goes on, so that ExtractOfficeText
    // supplies the reason and the refusal is logged and returned in one place below.
    if (Table() == nullptr) ShowModuleMissing(app, Module(), "OpenDocument and Office Open XML documents");
    std::string reason = ReadDocumentBytes(path, kMaxOfficeFileBytes, bytes);
    // An empty reason means the file was read. When it is not empty the extraction is skipped,
    // because it would clear the read error before it could be logged.
    if (reason.empty() && ExtractOfficeText(bytes, text, reason) > 0) return 1;
    app.LogFormat("\nOffice document refused:\n\t%s\n\t%s", path.c_str(), reason.c_str());
    if (why) *why = reason;
    return -1;
}

bool ReadOfficeMetadataTitle(std::string_view xml, std::string& title) {
    title.clear();
    const TallowfinOfficeModule* table = Table();
    if (table == nullptr) return false;
    CTextTarget target{title};
    const int status = table->MetadataTitle(xml.data(), xml.size(), &TakeText, &target);
    // Running out of memory counts as no title here, whereas ExtractOfficeText throws. Success may
    // still leave an empty title, so callers go by the return value.
    return status == kOfficeOk && !target.m_bOutOfMemory;
}

bool ReadOfficePackageTitle(const std::string& path, std::string& title) {
    title.clear();
    const TallowfinOfficeModule* table = Table();
    if (table == nullptr) return false;
    CTextTarget target{title};
    // The module gets the path and not the bytes, so nothing of the package is read into memory on
    // this side.
    const int status = table->PackageTitle(path.c_str(), &TakeText, &target);
    return status == kOfficeOk && !target.m_bOutOfMemory;
}

}  // namespace tallowfin
