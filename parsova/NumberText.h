#pragma once
// Numbers in text files are written and read in the C locale, whatever the process's locale is.
#include <QByteArray>

#include <cstdarg>

namespace parsova {

// The C run-time text-to-number conversion (leading blanks skipped, the longest number prefix taken,
// 0 when there is none) in the C locale. end, when given, receives where the number stopped.
double toDouble(const char* text, const char** end = nullptr);
// The integer prefix of text as the C run-time's atoi reads it (0 when there is none), clamped to int.
int toInt(const char* text);
// printf-style formatting by the C run-time, numbers in the C locale.
QByteArray format(const char* format, ...) __attribute__((format(printf, 1, 2)));
QByteArray formatList(const char* format, va_list args);

} // namespace parsova
