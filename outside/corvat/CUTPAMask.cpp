/*
 * Stores element e as bit e % 32 of word e / 32, so element 37 is bit 5 of word 1.
 */
#include "CUTPAMask.h"

#include <algorithm>

void CUTPAMask::SetElement(int element) {
    if (element >= 0 && element < kElements)
        m_Words[size_t(element / 32)] |= 1u << (element % 32);
}

BOOL CUTPAMask::IsElement(int element) const {
    if (element < 0 || element >= kElements)
        return FALSE;
    return (m_Words[size_t(element / 32)] >> (element % 32)) & 1u ? TRUE : FALSE;
}

BOOL CUTPAMask::IsEmpty() const {
    for (const uint32_t w : m_Words) {
        if (w)
            return FALSE;
    }
    return TRUE;
}

QString CUTPAMask::GetMaskHex(int digits) const {
    static const char hex[] = "0123456789ABCDEF";
    // Holding the count to 0 to 64 keeps the word index below inside the array.
    digits = std::min(std::max(digits, 0), kElements / 4);
    QString text;
    text.reserve(digits);
    for (int d = digits - 1; d >= 0; --d) {
        // Eight digits make a word: digit 9 is bits 4 to 7 of word 1, elements 36 to 39.
        const uint32_t nibble = (m_Words[size_t(d / 8)] >> (4 * (d % 8))) & 0xFu;
        text.append(QLatin1Char(hex[nibble]));
    }
    return text;
}
