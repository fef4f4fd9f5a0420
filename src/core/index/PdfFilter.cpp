// The PDF text filter over the PDF module (opened on first use; poppler lives there),
// its messages and log route, and the raw-byte title reader.
#include "core/index/PdfFilter.h"

#include <string_view>

#include "core/app/TallowfinApp.h"
#include "core/index/FilterModule.h"
#include "core/index/PdfModule.h"
#include "core/platform/File.h"
#include "core/platform/ModuleLoader.h"
#include "core/platform/Utf8.h"

namespace tallowfin {

namespace {

// Extracts a PDF's text through the PDF module's function table, and finds its title without the
// module by scanning the raw bytes. Both extraction functions clear the caller's string, let the
// module append to it through a callback, and empty it again on failure. The quiet one passes no
// report callback and returns only 1 or -1; the other sends reports to the application and turns
// the status into a message and a reason. The title search looks for a key and decodes the string
// after it, without parsing the PDF's object structure.
constexpr const char* kUnknownError = "Tallowfin encountered an unknown PDF file error.";

// ---- the module ---------------------------------------------------------------------

const void* AdoptModule(void* entry) {
    const TallowfinPdfModule* table = reinterpret_cast<TallowfinPdfModuleEntry>(entry)();
    if (table == nullptr || table->nVersion != kPdfModuleVersion || !table->Prepare || !table->Extract) return nullptr;
    // Runs before the table is handed out, so no Extract call made through it can come before
    // Prepare.
    table->Prepare();
    return table;
}

CModuleLoader& Module() {
    static CModuleLoader module({TALLOWFIN_PDF_MODULE_FILE, "TALLOWFIN_PDF_MODULE", TALLOWFIN_PDF_MODULE_ENTRY,
                                 "PDF module", &AdoptModule});
    return module;
}

const TallowfinPdfModule* Table() { return static_cast<const TallowfinPdfModule*>(Module().Table()); }

// ---- the filter ---------------------------------------------------------------------

void AppendText(void* context, const char* text, size_t length) {
    // Appends, so text arriving in several calls is joined in call order. This is why the callers
    // clear the string before they start.
    static_cast<std::string*>(context)->append(text, length);
}

// Poppler's reports go to the log only while the application's library error output
// is attached to it (logging on).
void ReportToLog(void* context, int position, const char* message) {
    // The context is the &app that LoadPdfText passes to Extract, so the cast must match that
    // call.
    auto* app = static_cast<CTallowfinApp*>(context);
    if (app->LibraryErrorOutputAttached()) app->WriteLibraryError(position, message);
}

// A null result is an answer of its own: LoadPdfText then shows nothing and gives
// kPdfNoCopyReason. kPdfOk must be handled before the call, since it would fall to the default
// message.
const char* StatusMessage(int status) {
    switch (status) {
    case kPdfOpenFile: return "Couldn't open the PDF file.";
    case kPdfBadCatalog: return "Couldn't read the PDF file's page catalog.";
    case kPdfDamaged: return "PDF file was damaged and couldn't be repaired.";
    case kPdfEncrypted: return "PDF file was encrypted and password was incorrect or not supplied.";
    case kPdfOpenOther: return "Unknown PDF file error.";
    case kPdfNoCopy: return nullptr;  // fails without a message
    default: return kUnknownError;
    }
}

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsPdfWhite(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// Tells where a name ends: in "/Title(" the parenthesis closes the name, in "/TitleX" the X
// continues it.
bool IsPdfDelimiter(unsigned char c) {
    return IsPdfWhite(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

// Counts bytes for a literal string or a hexadecimal one without a byte-order mark, and decoded
// characters for UTF-16.
constexpr size_t kMaxTitle = 259;

// A hexadecimal string from just after its "<". False when it is not closed or holds
// something other than hexadecimal digits and white space.
bool DecodeHexTitle(std::string_view bytes, size_t pos, std::string& title) {
    std::string raw;
    // Holds the first digit of a pair until the second arrives, -1 meaning none is waiting. White
    // space leaves it alone, so "4 1" still gives the byte 0x41.
    int high = -1;
    for (;; ++pos) {
        if (pos >= bytes.size()) return false;
        const auto c = static_cast<unsigned char>(bytes[pos]);
        if (c == '>') break;
        if (IsPdfWhite(c)) continue;
        const int d = HexDigit(c);
        if (d < 0) return false;
        if (high < 0) {
            high = d;
        } else {
            raw += static_cast<char>(high * 16 + d);
            high = -1;
        }
        // A byte-order mark and 259 two-byte units make 2 + 518 = 520 bytes, which is exactly this
        // bound. It also keeps a long run of digits from filling memory.
        if (raw.size() > 2 * (kMaxTitle + 1)) return false;  // too long however it decodes
    }
    // For example "414>" gives 0x41 and then 0x40.
    if (high >= 0) raw += static_cast<char>(high * 16);  // a missing last digit reads as 0
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFE && static_cast<unsigned char>(raw[1]) == 0xFF) {
        size_t characters = 0;
        // Starts after the two bytes of the mark; an odd byte left at the end is ignored.
        for (size_t i = 2; i + 1 < raw.size(); i += 2) {
            uint32_t unit = (static_cast<unsigned char>(raw[i]) << 8) | static_cast<unsigned char>(raw[i + 1]);
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < raw.size()) {
                const uint32_t low = (static_cast<unsigned char>(raw[i + 2]) << 8) | static_cast<unsigned char>(raw[i + 3]);
                if (low >= 0xDC00 && low < 0xE000) {
                    // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
                    // step of 2 skips the low half, so the pair counts as one character.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;  // an unpaired surrogate
            AppendUtf8(title, unit);
            ++characters;
        }
        // By now title already holds the decoded text, so FindPdfTitle has to clear it after a
        // false return.
        if (characters > kMaxTitle) return false;
        return true;
    }
    if (raw.size() > kMaxTitle) return false;
    title = std::move(raw);
    return true;
}

}  // namespace

// The table is not needed here; asking for it is what opens the module.
void PreparePdfFilter() { Table(); }

int ExtractPdfTextQuietly(const std::string& path, std::string& text) {
    text.clear();
    const TallowfinPdfModule* table = Table();
    if (table == nullptr) return -1;
    // The two null pointers stand for the report callback and its context. Every failure becomes
    // the same -1, and text is cleared because some may have been appended before it.
    if (table->Extract(path.c_str(), &AppendText, &text, nullptr, nullptr) == kPdfOk) return 1;
    text.clear();
    return -1;
}

int LoadPdfText(CTallowfinApp& app, const std::string& path, std::string& text, bool bShowMessages,
                std::string* reason) {
    text.clear();
    const TallowfinPdfModule* table = Table();
    if (table == nullptr) {
        ShowModuleMissing(app, Module(), "PDF documents");
        if (reason) *reason = kPdfModuleMissingReason;
        return -1;
    }
    const int status = table->Extract(path.c_str(), &AppendText, &text, &ReportToLog, &app);
    if (status == kPdfOk) return 1;
    text.clear();
    const char* message = StatusMessage(status);
    if (message && bShowMessages) app.Prompt().Show(message);
    // Set whether or not messages are shown, so a caller that suppresses them still learns why.
    if (reason) *reason = message ? message : kPdfNoCopyReason;
    return -1;
}

bool FindPdfTitle(std::string_view bytes, std::string& title) {
    title.clear();
    constexpr std::string_view kKey = "/Title";
    size_t at = bytes.find(kKey);
    // "/Title" as the start of a longer name (such as "/TitleX") is not the key.
    while (at != std::string_view::npos && at + kKey.size() < bytes.size() &&
           !IsPdfDelimiter(static_cast<unsigned char>(bytes[at + kKey.size()]))) {
        // Moves on to the next occurrence: in "/TitleX (a) /Title (b)" the first is passed over
        // and the second is used. A key at the very end of the bytes ends the loop and is turned
        // down below.
        at = bytes.find(kKey, at + 1);
    }
    if (at == std::string_view::npos) return false;
    size_t pos = at + kKey.size();
    while (pos < bytes.size() && IsPdfWhite(static_cast<unsigned char>(bytes[pos]))) ++pos;
    if (pos >= bytes.size()) return false;
    if (bytes[pos] == '(') {
        const size_t close = bytes.find(')', pos + 1);
        // The length counts only what lies between the parentheses: with pos 10 and close 14 it is
        // 3.
        if (close == std::string_view::npos || close - pos - 1 > kMaxTitle) return false;
        title.assign(bytes.substr(pos + 1, close - pos - 1));
        return true;
    }
    // A second "<" would open a dictionary and not a hexadecimal string. A lone "<" as the last
    // byte goes through, and DecodeHexTitle returns false at the end of the data.
    if (bytes[pos] == '<' && (pos + 1 >= bytes.size() || bytes[pos + 1] != '<')) {
        if (DecodeHexTitle(bytes, pos + 1, title)) return true;
        title.clear();
    }
    return false;  // an indirect reference or anything else is not read
}

bool ReadPdfTitle(const std::string& path, std::string& title) {
    title.clear();
    std::string bytes;
    // The whole file is read because the search takes the first key wherever it stands.
    if (!ReadWholeFile(path, bytes)) return false;
    return FindPdfTitle(bytes, title);
}

}  // namespace tallowfin
