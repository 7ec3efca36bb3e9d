/*
 * Owns the TOFD samples, one signed byte each, in a malloc buffer whose size is the product of the
 * two counts. AllocSamples sets the counts only once the buffer exists, and FreeSamples clears
 * buffer and counts together.
 */
#include "CUTTofd.h"
#include <QStringList>
#include <cstdlib>
#include <cstring>

CUTTofd::CUTTofd(const CUTTofd& other) { *this = other; }

CUTTofd& CUTTofd::operator=(const CUTTofd& other) {
    if (this == &other)
        return *this;
    int8_t* copy = nullptr;
    const int64_t bytes = other.GetSampleBytes();
    if (other.m_pData && bytes > 0) {
        // The new buffer is filled before the old one is freed; if memory runs out, the settings
        // are still copied but the samples are not.
        copy = static_cast<int8_t*>(std::malloc(size_t(bytes)));
        if (copy)
            std::memcpy(copy, other.m_pData, size_t(bytes));
    }
    std::free(m_pData);
    // Copies the raw bytes of the members declared ahead of m_pData, so a member that owns memory,
    // such as a QString, must not be placed there.
    std::memcpy(static_cast<void*>(this), &other, offsetof(CUTTofd, m_pData));
    m_pData = copy;
    if (!copy) {
        // Without samples the counts describe nothing.
        if (other.m_pData) {
            m_NumAscans = 0;
            m_NumSamples = 0;
        }
    }
    return *this;
}

CUTTofd::~CUTTofd() { std::free(m_pData); }

int64_t CUTTofd::GetSampleBytes() const {
    if (m_NumAscans <= 0 || m_NumSamples <= 0)
        return 0;
    // Widened first, as 70000 x 40000 would overflow 32 bits.
    return int64_t(m_NumAscans) * int64_t(m_NumSamples);
}

BOOL CUTTofd::AllocSamples(int ascans, int samples) {
    // The old samples go first, so even a refused request leaves the object empty.
    FreeSamples();
    if (ascans <= 0 || samples <= 0 || int64_t(ascans) * samples > kUTMaxTofdSamples)
        return FALSE;
    m_pData = static_cast<int8_t*>(std::calloc(size_t(ascans), size_t(samples)));
    if (!m_pData)
        return FALSE;
    m_NumAscans = ascans;
    m_NumSamples = samples;
    return TRUE;
}

void CUTTofd::FreeSamples() {
    std::free(m_pData);
    m_pData = nullptr;
    m_NumAscans = 0;
    m_NumSamples = 0;
}

QString CUTTofd::MakeProcessString() const {
    static const struct {
        uint32_t flag;
        const char* name;
    } steps[] = {{TOFD_STRAIGHT, "Straightened"}, {TOFD_LINEAR, "Linearised"}, {TOFD_SAFT, "SAFT"},
                 {TOFD_PARTIAL, "Partial"},       {TOFD_NORMAL, "Normalised"}, {TOFD_JOIN, "Joined"},
                 {TOFD_REMOVE, "Removal"},        {TOFD_REVERSE, "Reversed"}};
    QStringList names;
    // Names appear in table order, not in the order the steps were applied.
    for (const auto& s : steps) {
        if (m_ProcessFlags & s.flag)
            names << QString::fromLatin1(s.name);
    }
    return names.isEmpty() ? QStringLiteral("None") : names.join(QStringLiteral(", "));
}
