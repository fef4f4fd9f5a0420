/*
 * Formats printf-style text into a std::string, using a stack buffer for short results and an
 * exactly sized second pass for longer ones.
 */
#include "core/platform/Format.h"

#include <cstdio>

namespace tallowfin {

std::string FormatV(const char* fmt, va_list args) {
    va_list copy;
    // vsnprintf uses up its list, so args is saved for the second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = FormatV(fmt, args);
    va_end(args);
    return s;
}

}  // namespace tallowfin
