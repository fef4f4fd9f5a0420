// The office module: libzip and expat live in a shared module of their own
// (libtallowfin_office.so) that the office document filter and the title reader open
// the first time a package or flat OpenDocument file is read, so that a program which
// reads none never loads them (nor libzip's compression and crypto libraries). This
// header is the contract between the two: one C function table, no C++ types and no
// exceptions across it. The module reads under the limits of OfficeXmlFilter.h and
// gives the refusal reasons that header promises.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {

// The name of the module file and of the one symbol it exports.
#define TALLOWFIN_OFFICE_MODULE_FILE "libtallowfin_office.so"
#define TALLOWFIN_OFFICE_MODULE_ENTRY "tallowfin_office_module"

enum { kOfficeModuleVersion = 2 };

// What a call came to.
enum OfficeStatus {
    kOfficeOk = 0,
    kOfficeRefused = -1,      // the document is refused; the reason went to the reason sink
    kOfficeOutOfMemory = -2,  // memory ran out (or the library threw)
};

// What a package or file is, by content.
enum OfficeKind {
    kOfficeUnreadable = -1,  // a zip archive that cannot be read, or a member it reads is refused
    kOfficeNeither = 0,
    kOfficeOpenDocument = 1,
    kOfficeOpenXml = 2,
};

// Receives text; each call gives the whole of it.
typedef void (*OfficeTextSink)(void* context, const char* text, size_t length);

struct TallowfinOfficeModule {
    uint32_t nVersion;  // kOfficeModuleVersion
    // The text of a zip package or flat OpenDocument file held in memory, in reading
    // order, to text; kOfficeRefused with the reason to reason. May run on several
    // threads at once, as may every function here.
    int (*Extract)(const char* bytes, size_t length, OfficeTextSink text, void* textContext, OfficeTextSink reason,
                   void* reasonContext);
    // The OfficeKind of the zip package in that file.
    int (*PackageKind)(const char* path);
    // 1 when the XML (a file's first bytes) has the root element office:document, else 0.
    int (*IsFlatOpenDocument)(const char* bytes, size_t length);
    // The text of the first dc:title element of an XML metadata part, as it stands, to
    // title: kOfficeOk, or kOfficeRefused when there is none (the XML broke before it).
    int (*MetadataTitle)(const char* xml, size_t length, OfficeTextSink title, void* context);
    // The same from the zip package in that file: its meta.xml (OpenDocument) or else its
    // docProps/core.xml (Office Open XML).
    int (*PackageTitle)(const char* path, OfficeTextSink title, void* context);
    // The parts of an EPUB book held in memory (EpubFilter.h): its title, authors and
    // subjects to info in one call, then each XHTML document of its spine, in reading
    // order, to chapter, one call each; kOfficeRefused with the reason to reason.
    int (*EpubParts)(const char* bytes, size_t length, OfficeTextSink info, OfficeTextSink chapter, void* context,
                     OfficeTextSink reason, void* reasonContext);
};

typedef const TallowfinOfficeModule* (*TallowfinOfficeModuleEntry)(void);

}  // extern "C"
