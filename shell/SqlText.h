#pragma once
// Statements as the program writes them: a printf format filled with table names, ids and
// escaped texts. The compiler checks each format against its arguments: an id is a long
// ("%ld"), never cut to an int.

#include <cstdarg>
#include <string>

#include "shell/FormatText.h"

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline std::string Sql(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}
