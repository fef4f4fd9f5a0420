// The office module's table over the reading of OfficeReading.h: built as
// libtallowfin_office.so and opened by the office filter and the title reader on first
// use; see core/index/OfficeModule.h for the contract. Nothing thrown inside crosses
// its edge: memory running out (or the libraries throwing) is a status.
#include <new>
#include <string>

#include "core/index/OfficeModule.h"
#include "office/OfficeReading.h"

namespace {

using namespace tallowfin::office;

int Extract(const char* bytes, size_t length, OfficeTextSink text, void* textContext, OfficeTextSink reason,
            void* reasonContext) {
    try {
        std::string out, why;
        if (ExtractText(std::string_view(bytes, length), out, why) > 0) {
            text(textContext, out.data(), out.size());
            return kOfficeOk;
        }
        reason(reasonContext, why.data(), why.size());
        return kOfficeRefused;
    } catch (...) {
        return kOfficeOutOfMemory;
    }
}

int Kind(const char* path) {
    try {
        return PackageKind(path);
    } catch (...) {
        return kOfficeUnreadable;
    }
}

int IsFlat(const char* bytes, size_t length) {
    try {
        return IsFlatOpenDocument(std::string_view(bytes, length)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int GiveTitle(bool found, const std::string& title, OfficeTextSink sink, void* context) {
    if (!found) return kOfficeRefused;
    sink(context, title.data(), title.size());
    return kOfficeOk;
}

int XmlTitle(const char* xml, size_t length, OfficeTextSink sink, void* context) {
    try {
        std::string title;
        const bool found = MetadataTitle(std::string_view(xml, length), title);
        return GiveTitle(found, title, sink, context);
    } catch (...) {
        return kOfficeOutOfMemory;
    }
}

int ZipTitle(const char* path, OfficeTextSink sink, void* context) {
    try {
        std::string title;
        const bool found = PackageTitle(path, title);
        return GiveTitle(found, title, sink, context);
    } catch (...) {
        return kOfficeOutOfMemory;
    }
}

int Epub(const char* bytes, size_t length, OfficeTextSink info, OfficeTextSink chapter, void* context,
         OfficeTextSink reason, void* reasonContext) {
    try {
        std::string meta, why;
        bool infoGiven = false;
        const int r = EpubParts(
            std::string_view(bytes, length), meta,
            [&](std::string_view part) {
                if (!infoGiven) info(context, meta.data(), meta.size());
                infoGiven = true;
                chapter(context, part.data(), part.size());
            },
            why);
        if (r > 0) {
            if (!infoGiven) info(context, meta.data(), meta.size());
            return kOfficeOk;
        }
        reason(reasonContext, why.data(), why.size());
        return kOfficeRefused;
    } catch (...) {
        return kOfficeOutOfMemory;
    }
}

constexpr TallowfinOfficeModule kModule = {kOfficeModuleVersion, &Extract, &Kind, &IsFlat, &XmlTitle, &ZipTitle, &Epub};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TallowfinOfficeModule* tallowfin_office_module(void) {
    return &kModule;
}
