#pragma once
// A block of acquisition records read from a hardware object (CQuibo::ReadBlock). The caller walks
// it with GetNextRecord and deletes it through the virtual destructor; payload pointers stay valid
// until then.
#include "platform/WinTypes.h"

// Record types of GetNextRecord.
enum QuiboRecordType {
    QUIBO_REC_END = 0,   // no more records
    QUIBO_REC_OTHER = 1, // ignored by the scans
    QUIBO_REC_PEAK2 = 2, // the pulse-echo loops store the running peak record again
    QUIBO_REC_ASCAN = 3, // i32 sample count n, then n signed 8-bit samples
    QUIBO_REC_PEAK = 4,  // i16 amplitude at 0, u16 time in clocks at 4; one firing's peaks 8 bytes apart
    QUIBO_REC_LOST = 5,  // lost signal
};

// Encoder counts a record carries at most (the counts array passed to GetNextRecord has this size).
constexpr int QUIBO_MAX_ENCODERS = 8;

class CQuiboBlock {
public:
    virtual ~CQuiboBlock() = default;

    // The next record's type (QUIBO_REC_END when none is left); fills the channel ID, a second value
    // (gate ID or sub-number), the payload address and the record's encoder counts in ascending
    // encoder order (up to QUIBO_MAX_ENCODERS entries). Any out-pointer may be null.
    virtual int GetNextRecord(short* channelId, int* second, BYTE** payload, LONG* counts) = 0;
    // Bytes of the last record's payload, so a reader bounds the counts it finds inside.
    virtual int GetPayloadSize() const = 0;

    // Firing-cycle counter of the last record returned.
    int GetSequence() const { return m_nSequence; }

protected:
    void SetSequence(int sequence) { m_nSequence = sequence; }

private:
    int m_nSequence = 0;
};
