/*
 * Converts between text and numbers through one shared C locale object. Reading hands it to the
 * conversion call; formatting switches the calling thread to it and back.
 */
#include "parsova/NumberText.h"

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace parsova {

namespace {
// Created on first use and kept for the life of the process.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}
} // namespace

double toDouble(const char* text, const char** end) {
    if (!text) {
        if (end)
            *end = nullptr;
        return 0.0;
    }
    char* stop = nullptr;
    const double value = strtod_l(text, &stop, cLocale());
    if (end)
        *end = stop;
    return value;
}

int toInt(const char* text) {
    if (!text)
        return 0;
    const long value = strtol_l(text, nullptr, 10, cLocale());
    // strtol_l itself stops at the limits of long, so "99999999999" still ends as INT_MAX.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

QByteArray formatList(const char* format, va_list args) {
    if (!format)
        return {};
    // The C locale for this thread while formatting; the process's locale is left alone.
    const locale_t previous = uselocale(cLocale());
    char small[256];
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int size = std::vsnprintf(small, sizeof small, format, args);
    QByteArray text;
    // 255 characters fit beside the closing zero; 256 take the second pass.
    if (size >= 0 && size < int(sizeof small)) {
        text = QByteArray(small, size);
    } else if (size > 0) {
        text.resize(size);
        std::vsnprintf(text.data(), size_t(size) + 1, format, again);
    }
    va_end(again);
    uselocale(previous);
    return text;
}

QByteArray format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    QByteArray text = formatList(format, args);
    va_end(args);
    return text;
}

} // namespace parsova
