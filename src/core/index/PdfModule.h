// The PDF module: poppler lives in a shared module of its own (libtallowfin_pdf.so)
// that the filter opens the first time a PDF is read, so that a program which reads
// no PDF never loads poppler and its many libraries. This header is the whole
// contract between the two: one C function table, no C++ types and no exceptions
// across it.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {

// The name of the module file and of the one symbol it exports.
#define TALLOWFIN_PDF_MODULE_FILE "libtallowfin_pdf.so"
#define TALLOWFIN_PDF_MODULE_ENTRY "tallowfin_pdf_module"

enum { kPdfModuleVersion = 1 };

// What an extraction came to.
enum PdfStatus {
    kPdfOk = 0,
    kPdfOpenFile,     // the file could not be opened
    kPdfBadCatalog,   // the page catalog could not be read
    kPdfDamaged,      // damaged beyond repair
    kPdfEncrypted,    // encrypted, and no password opens it
    kPdfOpenOther,    // not opened, for another reason
    kPdfNoCopy,       // the document does not permit copying its text
    kPdfUnreadable,   // opened, but its pages could not be read (or the library threw)
};

// Receives the text in pieces, in reading order.
typedef void (*PdfTextSink)(void* context, const char* text, size_t length);
// Receives the library's own error reports (byte position or -1, message) raised
// during the extraction that passed it, on that extraction's thread.
typedef void (*PdfReportSink)(void* context, int position, const char* message);

struct TallowfinPdfModule {
    uint32_t nVersion;  // kPdfModuleVersion
    // Sets the library's process-wide state. Called once, before any Extract.
    void (*Prepare)(void);
    // The text of pages 1 to the last. May run on several threads at once. report
    // may be null (reports are then dropped); nothing is ever printed.
    int (*Extract)(const char* path, PdfTextSink sink, void* sinkContext, PdfReportSink report,
                   void* reportContext);
};

typedef const TallowfinPdfModule* (*TallowfinPdfModuleEntry)(void);

}  // extern "C"
