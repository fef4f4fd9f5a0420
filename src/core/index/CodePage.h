// Windows code pages to UTF-8 and back, for the bytes of rich text and of plain text
// files. Code page 1252 is built in; the others go through the C library's iconv.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/platform/Utf8.h"

namespace tallowfin {

class CCodePageDecoder {
public:
    CCodePageDecoder() = default;
    ~CCodePageDecoder();
    CCodePageDecoder(const CCodePageDecoder&) = delete;
    CCodePageDecoder& operator=(const CCodePageDecoder&) = delete;

    // The bytes in the code page as UTF-8; a byte sequence the code page does not
    // know becomes U+FFFD. Code page 65001 is UTF-8; an unknown page is read as 1252.
    std::string ToUtf8(std::string_view bytes, int codePage);

private:
    std::map<int, void*> m_Converters;  // iconv descriptors by code page
};

}  // namespace tallowfin
