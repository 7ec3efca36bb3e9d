#pragma once
// CUTTofd: the TOFD record of a channel with its M x N buffer of signed 8-bit samples, A-scan
// after A-scan. The buffer comes from the C run-time heap (malloc/free): the scan code
// allocates and frees it itself, and the record frees whatever it still holds when destroyed.
// The field offsets bind: the scan code reads and writes the record field by field.
#include "UTTypes.h"
#include <QString>
#include <cstddef>

class CUTTofd {
public:
    CUTTofd() = default;
    CUTTofd(const CUTTofd& other);
    CUTTofd& operator=(const CUTTofd& other);
    ~CUTTofd();

    // Replaces the buffer by a zeroed one of ascans x samples; FALSE (and no buffer) when the
    // size is out of bounds or the allocation fails.
    BOOL AllocSamples(int ascans, int samples);
    // Frees the buffer and sets both counts to 0.
    void FreeSamples();
    int64_t GetSampleBytes() const;
    // Names of the processing steps in the flags, for the report's processing text.
    QString MakeProcessString() const;
    void MakeProcessString(QString& text) const { text = MakeProcessString(); }

    template <class V> void Visit(V& v) {
        v("LateralWaveTime", m_LateralWaveTime);
        v("BackWallTime", m_BackWallTime);
        v("ProbeDelay", m_ProbeDelay);
        v("Velocity", m_Velocity);
        v("ProbeSeparation", m_ProbeSeparation);
        v("Parallel", m_Parallel);
        v("Thickness", m_Thickness);
        v("DigFreq", m_DigFreq);
        v("FirstSampleTime", m_FirstSampleTime);
        v("ProcessFlags", m_ProcessFlags);
        v("DepthStart", m_DepthStart);
        v("DepthEnd", m_DepthEnd);
        v("NumSamples", m_NumSamples);
        v("NumAscans", m_NumAscans);
        v("ScanStart", m_ScanStart);
        v("ScanEnd", m_ScanEnd);
        v("ScanStep", m_ScanStep);
    }

    uint32_t m_Reserved[3] = {0, 0, 0}; // 0: not touched by callers
    float m_LateralWaveTime = 0.0f;     // 12: µs
    float m_BackWallTime = 0.0f;        // 16: µs
    float m_ProbeDelay = 0.0f;          // 20: µs
    float m_Velocity = 5920.0f;         // 24: m/s
    float m_ProbeSeparation = 50.0f;    // 28: mm
    int32_t m_Parallel = 0;             // 32: parallel-scan flag
    float m_Thickness = 20.0f;          // 36: mm
    float m_DigFreq = 100.0f;           // 40: MHz
    float m_FirstSampleTime = 0.0f;     // 44: µs
    uint32_t m_ProcessFlags = 0;        // 48: TofdFlags
    float m_DepthStart = 0.0f;          // 52: mm
    float m_DepthEnd = 0.0f;            // 56: mm
    int32_t m_NumSamples = 0;           // 60: N, samples per A-scan
    int32_t m_NumAscans = 0;            // 64: M, A-scan count
    float m_ScanStart = 0.0f;           // 68: mm
    float m_ScanEnd = 0.0f;             // 72: mm
    float m_ScanStep = 1.0f;            // 76: mm
    int8_t* m_pData = nullptr;          // 80: M x N samples, malloc'd
};

static_assert(offsetof(CUTTofd, m_LateralWaveTime) == 12);
static_assert(offsetof(CUTTofd, m_BackWallTime) == 16);
static_assert(offsetof(CUTTofd, m_ProbeDelay) == 20);
static_assert(offsetof(CUTTofd, m_Velocity) == 24);
static_assert(offsetof(CUTTofd, m_ProbeSeparation) == 28);
static_assert(offsetof(CUTTofd, m_Parallel) == 32);
static_assert(offsetof(CUTTofd, m_Thickness) == 36);
static_assert(offsetof(CUTTofd, m_DigFreq) == 40);
static_assert(offsetof(CUTTofd, m_FirstSampleTime) == 44);
static_assert(offsetof(CUTTofd, m_ProcessFlags) == 48);
static_assert(offsetof(CUTTofd, m_DepthStart) == 52);
static_assert(offsetof(CUTTofd, m_DepthEnd) == 56);
static_assert(offsetof(CUTTofd, m_NumSamples) == 60);
static_assert(offsetof(CUTTofd, m_NumAscans) == 64);
static_assert(offsetof(CUTTofd, m_ScanStart) == 68);
static_assert(offsetof(CUTTofd, m_ScanEnd) == 72);
static_assert(offsetof(CUTTofd, m_ScanStep) == 76);
static_assert(offsetof(CUTTofd, m_pData) == 80);
