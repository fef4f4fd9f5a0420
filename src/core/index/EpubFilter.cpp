// The EPUB filter: the office module gives the book's metadata and its spine's
// documents, the HTML filter reads each document.
#include "core/index/EpubFilter.h"

#include <new>

#include "core/index/HtmlFilter.h"
#include "core/index/IndexFormat.h"
#include "core/index/OfficeModule.h"
#include "core/index/OfficeXmlFilter.h"
#include "core/platform/Format.h"

namespace tallowfin {
namespace {

// What the module hands over. Nothing is thrown through the module's frames: memory
// running out, or the text growing too long, is told after the call.
struct CBook {
    // The caller's own string, filled as the parts arrive, so each failure exit of ExtractEpubText
    // has to clear it.
    std::string& m_strText;
    std::string m_strReason;
    bool m_bOutOfMemory = false;
    bool m_bTooLong = false;
};

// The size is tested before the append, so the text can reach the limit but not pass it: 8 bytes
// short of it, a part of 8 bytes goes in, while one of 9 sets the flag and adds nothing. Later
// parts are then dropped, even ones that would fit.
void Append(CBook& book, std::string_view text) {
    if (book.m_bTooLong) return;
    if (static_cast<int64_t>(book.m_strText.size() + text.size()) > kMaxEpubTextBytes) {
        book.m_bTooLong = true;
        return;
    }
    book.m_strText.append(text);
}

void TakeInfo(void* context, const char* text, size_t length) {
    auto* book = static_cast<CBook*>(context);
    try {
        Append(*book, std::string_view(text, length));
    } catch (const std::bad_alloc&) {
        book->m_bOutOfMemory = true;
    }
}

void TakeChapter(void* context, const char* bytes, size_t length) {
    auto* book = static_cast<CBook*>(context);
    // The callback returns nothing and so can't stop the module; this spares the parsing of
    // chapters whose text would be thrown away.
    if (book->m_bTooLong || book->m_bOutOfMemory) return;
    try {
        std::string chapter, why;
        if (ExtractHtmlText(std::string_view(bytes, length), chapter, why) < 0) {
            book->m_bTooLong = true;
            return;
        }
        Append(*book, chapter);
    } catch (const std::bad_alloc&) {
        book->m_bOutOfMemory = true;
    }
}

void TakeReason(void* context, const char* text, size_t length) {
    auto* book = static_cast<CBook*>(context);
    try {
        book->m_strReason.assign(text, length);
    } catch (const std::bad_alloc&) {
        book->m_bOutOfMemory = true;
    }
}

}  // namespace

char EpubTypeOfName(std::string_view name) {
    const size_t dot = name.rfind('.');
    // The last dot and four letters make 5: "a.epub" has 6 bytes with its dot at 1, while
    // "a.epub.zip" leaves 4 and gives 0.
    if (dot == std::string_view::npos || name.size() - dot != 5) return 0;
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == "epub" ? kTypeEpub : 0;
}

int ExtractEpubText(std::string_view bytes, std::string& text, std::string& reason) {
    text.clear();
    reason.clear();
    const TallowfinOfficeModule* table = OfficeModuleTable();
    if (table == nullptr) {
        reason = "the office module " TALLOWFIN_OFFICE_MODULE_FILE " could not be loaded";
        return -1;
    }
    CBook book{text, std::string(), false, false};
    const int status = table->EpubParts(bytes.data(), bytes.size(), &TakeInfo, &TakeChapter, &book, &TakeReason, &book);
    // The flags are tested as well as the status, since a callback that failed has no way to tell
    // the module. Memory running out comes first and leaves as an exception, not as a refusal with
    // a reason.
    if (status == kOfficeOutOfMemory || book.m_bOutOfMemory) {
        text.clear();
        throw std::bad_alloc();
    }
    if (book.m_bTooLong) {
        text.clear();
        reason = Format("its text would pass %lld bytes", static_cast<long long>(kMaxEpubTextBytes));
        return -1;
    }
    if (status != kOfficeOk) {
        text.clear();
        reason = std::move(book.m_strReason);
        return -1;
    }
    return 1;
}

}  // namespace tallowfin
