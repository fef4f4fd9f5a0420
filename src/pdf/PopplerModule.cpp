// The PDF module on poppler's core API: the document, its error code, its copy
// permission and the text output device. Built as libtallowfin_pdf.so and opened by
// the PDF filter on first use; see core/index/PdfModule.h for the contract.
#include <climits>
#include <memory>

#include <Error.h>
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>

#include "core/index/PdfModule.h"

namespace {

// Poppler reports its errors through one process-wide callback; each extraction
// points this thread's route at its caller's sink for its own length, and reports
// raised anywhere else are dropped, so nothing ever goes to stderr.
struct CReportRoute {
    PdfReportSink m_fnSink = nullptr;
    void* m_pContext = nullptr;
};
thread_local CReportRoute g_Route;

void PopplerError(ErrorCategory /*category*/, Goffset pos, const char* msg) {
    const CReportRoute route = g_Route;
    if (route.m_fnSink == nullptr) return;
    const int position = pos < 0 ? -1 : pos > INT_MAX ? INT_MAX : static_cast<int>(pos);
    route.m_fnSink(route.m_pContext, position, msg ? msg : "");
}

class CRouteScope {
public:
    CRouteScope(PdfReportSink sink, void* context) : m_Previous(g_Route) { g_Route = {sink, context}; }
    ~CRouteScope() { g_Route = m_Previous; }
    CRouteScope(const CRouteScope&) = delete;
    CRouteScope& operator=(const CRouteScope&) = delete;

private:
    CReportRoute m_Previous;
};

struct CSinkTarget {
    PdfTextSink m_fnSink;
    void* m_pContext;
};

void ForwardText(void* stream, const char* text, int len) {
    const auto* target = static_cast<const CSinkTarget*>(stream);
    if (len > 0) target->m_fnSink(target->m_pContext, text, static_cast<size_t>(len));
}

int OpenStatus(int code) {
    switch (code) {
    case errOpenFile: return kPdfOpenFile;
    case errBadCatalog: return kPdfBadCatalog;
    case errDamaged: return kPdfDamaged;
    case errEncrypted: return kPdfEncrypted;
    default: return kPdfOpenOther;
    }
}

void Prepare() {
    setErrorCallback(&PopplerError);
    if (!globalParams) globalParams = std::make_unique<GlobalParams>();
}

int ExtractInner(const char* path, CSinkTarget& target) {
    auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(path));
    if (!doc->isOk()) return OpenStatus(doc->getErrorCode());
    if (!doc->okToCopy()) return kPdfNoCopy;
    // Reading order: neither the physical layout nor the raw content-stream order.
    auto device = std::make_unique<TextOutputDev>(&ForwardText, &target, false, 0.0, false);
    if (!device->isOk()) return kPdfUnreadable;
    const int count = doc->getNumPages();
    if (count > 0) doc->displayPages(device.get(), 1, count, 72.0, 72.0, 0, true, false, false);
    return doc->isOk() ? kPdfOk : kPdfUnreadable;
}

int Extract(const char* path, PdfTextSink sink, void* sinkContext, PdfReportSink report, void* reportContext) {
    // Another user of poppler in the process (poppler's own C++ front end) frees its
    // global parameters when its last document goes: set them up again.
    if (!globalParams) Prepare();
    CRouteScope route(report, reportContext);
    CSinkTarget target{sink, sinkContext};
    try {
        return ExtractInner(path, target);
    } catch (...) {
        // A hostile file that makes poppler run out of memory or throw fails like any
        // other unreadable document; nothing crosses the module's edge.
        return kPdfUnreadable;
    }
}

constexpr TallowfinPdfModule kModule = {kPdfModuleVersion, &Prepare, &Extract};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TallowfinPdfModule* tallowfin_pdf_module(void) {
    return &kModule;
}
