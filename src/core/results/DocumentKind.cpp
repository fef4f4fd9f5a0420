// Document kinds, viewer kinds and find flags.
#include "core/results/DocumentKind.h"

#include <array>
#include <string_view>

#include "core/platform/CharClass.h"
#include "core/platform/File.h"

namespace tallowfin {
namespace {

// Works byte by byte; the casts to unsigned char keep bytes above 0x7F from turning negative.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(charclass::ToUpper(static_cast<unsigned char>(c)));
    return s;
}

// An exact comparison: the extension must have been through Upper and must include its dot, as the
// lists do.
template <size_t N>
bool OneOf(const std::string& upperExt, const std::array<std::string_view, N>& list) {
    for (std::string_view e : list)
        if (upperExt == e) return true;
    return false;
}

// Word-processor files, and the OpenDocument and Office Open XML text documents that
// the same office program shows.
constexpr std::array<std::string_view, 4> kWordExt = {".DOC", ".DOCX", ".ODT", ".FODT"};
constexpr std::array<std::string_view, 4> kSheetExt = {".XLS", ".XLSX", ".ODS", ".FODS"};
// Drawings go with the presentations: the same office program shows both.
constexpr std::array<std::string_view, 6> kSlideExt = {".PPT", ".PPTX", ".ODP", ".FODP", ".ODG", ".FODG"};

// The count in the type has to grow with the list. An extension that is in no list makes the file
// kDocOther.
constexpr std::array<std::string_view, 23> kBuiltInExt = {
    ".TXT", ".WRI", ".SEQ", ".DAT", ".FAS", ".FASTA", ".PRN", ".F77", ".F90", ".FOR", ".FTN", ".F",
    ".COB", ".CBL", ".PAS", ".BAS", ".C", ".C++", ".CPP", ".CS", ".J", ".JAV", ".REX"};

bool HasWordPerfectSignature(const std::string& path) {
    CFile file;
    if (!file.Open(path, OpenMode::Read, Share::Shared)) return false;
    char head[4] = {};
    // The first byte is left out of the comparison. A file shorter than four bytes fails the test.
    return file.Read(head, sizeof head) == 4 && std::string_view(head + 1, 3) == "WPC";
}

}  // namespace

std::string FileExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot before nameStart belongs to a folder, as in "a.b/readme"; a dot at nameStart starts a
    // hidden name. Otherwise the last dot counts: "x.tar.gz" gives ".gz".
    if (dot == std::string::npos || dot <= nameStart) return {};
    return path.substr(dot);
}

int GetDocumentKind(const std::string& path) {
    const std::string ext = Upper(FileExtension(path));
    if (ext.empty() || OneOf(ext, kBuiltInExt)) return kDocBuiltIn;
    if (ext == ".RTF" || OneOf(ext, kWordExt) || OneOf(ext, kSheetExt) || OneOf(ext, kSlideExt)) return kDocOffice;
    // The only kind for which the file itself is opened; the others follow from the name alone.
    if (ext == ".WPD") return HasWordPerfectSignature(path) ? kDocWordPerfect : kDocBuiltIn;
    if (ext == ".PDF") return kDocPdf;
    return kDocOther;
}

int GetViewerKind(const std::string& path) {
    const std::string ext = Upper(FileExtension(path));
    if (OneOf(ext, kWordExt)) return kViewerWord;
    if (OneOf(ext, kSheetExt)) return kViewerExcel;
    if (OneOf(ext, kSlideExt)) return kViewerPowerPoint;
    if (ext == ".WPD") return kViewerWordPerfect;
    if (ext == ".PDF") return kViewerPdf;
    // Files of the built-in kind, such as ".TXT", also end here, so GetDocumentKind has to be
    // asked to tell them apart.
    return kViewerShell;
}

CFindFlags TermFindFlags(const std::string& term) {
    CFindFlags f;
    for (char c : term)
        if (charclass::IsUpper(static_cast<unsigned char>(c))) f.m_bMatchCase = true;
    const bool star = term.find('*') != std::string::npos;
    f.m_bWholeWords = !star;
    f.m_bWildcards = star || term.find('?') != std::string::npos;
    // This comes last because it overrides the flags set above. "DNA" gives match case and whole
    // words; "Smith*" and "Wom?n" give wildcards alone.
    if (f.m_bWildcards) f.m_bMatchCase = f.m_bWholeWords = false;
    return f;
}

std::string FindTextOfTerm(const std::string& term) {
    // A term of blanks only gives an empty text. Trailing blanks stay: " ab " gives "ab ".
    const size_t first = term.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : term.substr(first);
}

}  // namespace tallowfin
