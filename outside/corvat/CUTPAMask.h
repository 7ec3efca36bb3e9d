#pragma once
// CUTPAMask: the probe elements one focal law of a phased-array multiplexer fires, one bit per
// element (element 0 is bit 0 of word 0), in 32-bit words.
#include "UTTypes.h"

#include <QString>

#include <array>

class CUTPAMask {
public:
    static constexpr int kWords = 8;
    static constexpr int kElements = kWords * 32;

    // Sets the element's bit; an element outside 0 to kElements - 1 sets nothing.
    void SetElement(int element);
    BOOL IsElement(int element) const;
    void Clear() { m_Words.fill(0); }
    BOOL IsEmpty() const;
    // Word i of the record (0 for i out of range).
    DWORD GetWord(int i) const { return i >= 0 && i < kWords ? m_Words[size_t(i)] : 0; }
    // The low digits x 4 bits as that many upper-case hexadecimal digits, most significant first
    // (32 digits: elements 127 down to 0).
    QString GetMaskHex(int digits) const;

    bool operator==(const CUTPAMask& other) const { return m_Words == other.m_Words; }
    bool operator!=(const CUTPAMask& other) const { return !(*this == other); }

private:
    std::array<uint32_t, kWords> m_Words{};
};
