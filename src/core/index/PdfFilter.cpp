// The PDF text filter on poppler's core API (the document, its error code, its copy
// permission and the text output device), and the raw-byte title reader.
#include "core/index/PdfFilter.h"

#include <climits>
#include <memory>

#include <Error.h>
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>

#include "core/app/TallowfinApp.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"
#include "core/platform/Utf8.h"

namespace tallowfin {

namespace {

constexpr const char* kUnknownError = "Tallowfin encountered an unknown PDF file error.";

// Poppler reports its errors through one process-wide callback. It is pointed at the
// application whose PDF is being read for the length of that read only, and drops
// every report otherwise, so nothing ever goes to stderr. The application writes a
// report only while the library error output is attached to its log (logging on);
// closing the log detaches it.
// The pointer is per thread: texts extracted ahead on worker threads report to none.
thread_local CTallowfinApp* g_pErrorLogApp = nullptr;

void PopplerError(ErrorCategory /*category*/, Goffset pos, const char* msg) {
    CTallowfinApp* app = g_pErrorLogApp;
    if (app == nullptr || !app->LibraryErrorOutputAttached()) return;
    const int position = pos < 0 ? -1 : pos > INT_MAX ? INT_MAX : static_cast<int>(pos);
    app->WriteLibraryError(position, msg ? msg : "");
}

class CErrorRoute {
public:
    explicit CErrorRoute(CTallowfinApp& app) : m_pPrevious(g_pErrorLogApp) {
        setErrorCallback(&PopplerError);
        g_pErrorLogApp = &app;
        if (!globalParams) globalParams = std::make_unique<GlobalParams>();
    }
    ~CErrorRoute() { g_pErrorLogApp = m_pPrevious; }
    CErrorRoute(const CErrorRoute&) = delete;
    CErrorRoute& operator=(const CErrorRoute&) = delete;

private:
    CTallowfinApp* m_pPrevious;
};

void AppendText(void* stream, const char* text, int len) {
    if (len > 0) static_cast<std::string*>(stream)->append(text, static_cast<size_t>(len));
}

const char* OpenErrorMessage(int code) {
    switch (code) {
    case errOpenFile: return "Couldn't open the PDF file.";
    case errBadCatalog: return "Couldn't read the PDF file's page catalog.";
    case errDamaged: return "PDF file was damaged and couldn't be repaired.";
    case errEncrypted: return "PDF file was encrypted and password was incorrect or not supplied.";
    default: return "Unknown PDF file error.";
    }
}

// app: where messages go, or nullptr for none.
int LoadPdfTextInner(CTallowfinApp* app, const std::string& path, std::string& text) {
    auto show = [&](const std::string& message) {
        if (app) app->Prompt().Show(message);
    };
    auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(path));
    if (!doc->isOk()) {
        show(OpenErrorMessage(doc->getErrorCode()));
        return -1;
    }
    if (!doc->okToCopy()) return -1;

    std::string pages;
    // Reading order: neither the physical layout nor the raw content-stream order.
    auto device = std::make_unique<TextOutputDev>(&AppendText, &pages, false, 0.0, false);
    if (!device->isOk()) {
        show(kUnknownError);
        return -1;
    }
    const int count = doc->getNumPages();
    if (count > 0) doc->displayPages(device.get(), 1, count, 72.0, 72.0, 0, true, false, false);
    if (!doc->isOk()) {
        show(kUnknownError);
        return -1;
    }
    text = std::move(pages);
    return 1;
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

bool IsPdfDelimiter(unsigned char c) {
    return IsPdfWhite(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

constexpr size_t kMaxTitle = 259;

// A hexadecimal string from just after its "<". False when it is not closed or holds
// something other than hexadecimal digits and white space.
bool DecodeHexTitle(std::string_view bytes, size_t pos, std::string& title) {
    std::string raw;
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
        if (raw.size() > 2 * (kMaxTitle + 1)) return false;  // too long however it decodes
    }
    if (high >= 0) raw += static_cast<char>(high * 16);  // a missing last digit reads as 0
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFE && static_cast<unsigned char>(raw[1]) == 0xFF) {
        size_t characters = 0;
        for (size_t i = 2; i + 1 < raw.size(); i += 2) {
            uint32_t unit = (static_cast<unsigned char>(raw[i]) << 8) | static_cast<unsigned char>(raw[i + 1]);
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < raw.size()) {
                const uint32_t low = (static_cast<unsigned char>(raw[i + 2]) << 8) | static_cast<unsigned char>(raw[i + 3]);
                if (low >= 0xDC00 && low < 0xE000) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;  // an unpaired surrogate
            AppendUtf8(title, unit);
            ++characters;
        }
        if (characters > kMaxTitle) return false;
        return true;
    }
    if (raw.size() > kMaxTitle) return false;
    title = std::move(raw);
    return true;
}

}  // namespace

void PreparePdfFilter() {
    setErrorCallback(&PopplerError);
    if (!globalParams) globalParams = std::make_unique<GlobalParams>();
}

int ExtractPdfTextQuietly(const std::string& path, std::string& text) {
    text.clear();
    try {
        return LoadPdfTextInner(nullptr, path, text);
    } catch (const std::exception&) {
        text.clear();
        return -1;
    }
}

int LoadPdfText(CTallowfinApp& app, const std::string& path, std::string& text, bool bShowMessages) {
    text.clear();
    CErrorRoute route(app);
    try {
        return LoadPdfTextInner(bShowMessages ? &app : nullptr, path, text);
    } catch (const std::exception&) {
        // A hostile file that makes poppler run out of memory or throw fails like any
        // other unreadable document.
        text.clear();
        if (bShowMessages) app.Prompt().Show(kUnknownError);
        return -1;
    }
}

bool FindPdfTitle(std::string_view bytes, std::string& title) {
    title.clear();
    constexpr std::string_view kKey = "/Title";
    size_t at = bytes.find(kKey);
    // "/Title" as the start of a longer name (such as "/TitleX") is not the key.
    while (at != std::string_view::npos && at + kKey.size() < bytes.size() &&
           !IsPdfDelimiter(static_cast<unsigned char>(bytes[at + kKey.size()]))) {
        at = bytes.find(kKey, at + 1);
    }
    if (at == std::string_view::npos) return false;
    size_t pos = at + kKey.size();
    while (pos < bytes.size() && IsPdfWhite(static_cast<unsigned char>(bytes[pos]))) ++pos;
    if (pos >= bytes.size()) return false;
    if (bytes[pos] == '(') {
        const size_t close = bytes.find(')', pos + 1);
        if (close == std::string_view::npos || close - pos - 1 > kMaxTitle) return false;
        title.assign(bytes.substr(pos + 1, close - pos - 1));
        return true;
    }
    if (bytes[pos] == '<' && (pos + 1 >= bytes.size() || bytes[pos + 1] != '<')) {
        if (DecodeHexTitle(bytes, pos + 1, title)) return true;
        title.clear();
    }
    return false;  // an indirect reference or anything else is not read
}

bool ReadPdfTitle(const std::string& path, std::string& title) {
    title.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    return FindPdfTitle(bytes, title);
}

}  // namespace tallowfin
