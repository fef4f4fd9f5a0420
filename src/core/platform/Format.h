// printf-style formatting into std::string: the log lines and messages of the
// system are defined as printf formats, and no fixed buffer may cut them.
#pragma once

#include <cstdarg>
#include <string>

namespace tallowfin {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);

}  // namespace tallowfin
