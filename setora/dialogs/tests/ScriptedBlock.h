#pragma once
// A data block scripted by a test: records with their payloads in one byte store, the peaks of one
// firing 8 bytes apart as the hardware lays them out.
#include "outside/quibo/CQuiboBlock.h"

#include <cstdint>
#include <vector>

class ScriptedBlock : public CQuiboBlock {
public:
    struct Record {
        int type;
        short channel;
        int gate;
        size_t payload;
        int size;
    };

    // A peak (or no-signal) entry directly after the previous one of its firing.
    ScriptedBlock& peak(short channel, int gate, int amplitude, int time, int type = QUIBO_REC_PEAK) {
        const size_t at = m_bytes.size();
        const uint16_t a = uint16_t(int16_t(amplitude));
        m_bytes.resize(at + 8, 0);
        m_bytes[at] = uint8_t(a);
        m_bytes[at + 1] = uint8_t(a >> 8);
        m_bytes[at + 4] = uint8_t(time);
        m_bytes[at + 5] = uint8_t(time >> 8);
        m_records.push_back({type, channel, gate, at, 8});
        return *this;
    }
    // The next firing starts further on.
    ScriptedBlock& nextFiring() {
        m_bytes.resize(m_bytes.size() + 8, 0);
        return *this;
    }
    ScriptedBlock& ascan(short channel, int gate) {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + 8, 1);
        m_bytes[at] = 4; // four samples
        m_bytes[at + 1] = m_bytes[at + 2] = m_bytes[at + 3] = 0;
        m_records.push_back({QUIBO_REC_ASCAN, channel, gate, at, 8});
        return *this;
    }

    int GetNextRecord(short* channelId, int* second, BYTE** payload, LONG*) override {
        if (m_next >= m_records.size())
            return QUIBO_REC_END;
        const Record& r = m_records[m_next++];
        m_size = r.size;
        if (channelId)
            *channelId = r.channel;
        if (second)
            *second = r.gate;
        if (payload)
            *payload = m_bytes.data() + r.payload;
        return r.type;
    }
    int GetPayloadSize() const override { return m_size; }

private:
    std::vector<BYTE> m_bytes;
    std::vector<Record> m_records;
    size_t m_next = 0;
    int m_size = 0;
};
