// The Unicode side of the character classes: general categories from utf8proc, the
// two-byte code points (Latin, Greek, Cyrillic, Hebrew, Arabic and their neighbours)
// through a table drawn from it once.
#include "core/platform/CharClass.h"

#include <utf8proc.h>

namespace tallowfin::charclass {

namespace {

uint8_t ClassOfCategory(char32_t cp) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ME:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO:
            return static_cast<uint8_t>(IsCjk(cp) ? kAlpha | kCjk : kAlpha);
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            return kSpace;
        default:
            return kPunct;
    }
}

struct CTwoByteClasses {
    std::array<uint8_t, 0x800> m_Class{};
    CTwoByteClasses() {
        for (char32_t cp = 0x80; cp < 0x800; ++cp) m_Class[cp] = ClassOfCategory(cp);
    }
};

}  // namespace

uint8_t CodePointClass(char32_t cp) {
    if (cp < 0x800) {
        static const CTwoByteClasses table;
        return table.m_Class[cp];
    }
    return ClassOfCategory(cp);
}

}  // namespace tallowfin::charclass
