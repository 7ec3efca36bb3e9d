/*
 * Scripted records travel from a test to the code that reads the hardware. push queues one list of
 * records under a mutex and sets the data event; ReadBlock takes the oldest list and hands out a
 * newly allocated ScriptedBlock. GetNextRecord then yields that block's records in order and ends
 * with QUIBO_REC_END. The queue is locked and the counters and the encoder are atomic, so a test
 * can push or look while another thread reads.
 */
#pragma once
// A hardware object for the line-scan tests that hands out scripted blocks of records (each firing's
// records 8 bytes apart in one buffer, firings farther apart), then none; its encoder reads a set value.
#include "outside/quibo/tests/plugins/StubQuibo.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

struct Record {
    int type;
    short channel;
    LONG counts;
    std::vector<BYTE> payload;
};

// Amplitude goes to bytes 0 and 1, time to bytes 4 and 5; the other bytes stay zero.
inline std::vector<BYTE> peakPayload(int16_t amplitude, uint16_t time) {
    std::vector<BYTE> p(8, 0);
    std::memcpy(p.data(), &amplitude, 2);
    std::memcpy(p.data() + 4, &time, 2);
    return p;
}

// A block whose records lie in one buffer, each firing's records 8 bytes apart and firings farther.
class ScriptedBlock : public CQuiboBlock {
public:
    explicit ScriptedBlock(std::vector<Record> records) : m_records(std::move(records)) {
        size_t at = 0;
        for (size_t i = 0; i < m_records.size(); ++i) {
            // A change of counts marks the firing: counts 0, 0, 5 give the offsets 0, 8 and 80.
            if (i > 0 && m_records[i].counts != m_records[i - 1].counts)
                at += 64; // a new firing
            m_offsets.push_back(at);
            at += 8;
        }
        size_t largest = 8;
        for (const Record& r : m_records)
            largest = std::max(largest, r.payload.size());
        m_buffer.resize(at + 64 + largest);
    }
    int GetNextRecord(short* channelId, int* second, BYTE** payload, LONG* counts) override {
        if (m_next >= m_records.size())
            return QUIBO_REC_END;
        Record& r = m_records[m_next];
        BYTE* at = m_buffer.data() + m_offsets[m_next++];
        // The payload is copied when its record is handed out, so one longer than 8 bytes may run
        // over the next slots. It must be read before the next call overwrites it.
        std::memcpy(at, r.payload.data(), r.payload.size());
        *channelId = r.channel;
        *second = 0;
        *payload = at;
        counts[0] = r.counts;
        m_size = int(r.payload.size());
        return r.type;
    }
    int GetPayloadSize() const override { return m_size; }

private:
    std::vector<Record> m_records;
    std::vector<size_t> m_offsets;
    std::vector<BYTE> m_buffer;
    size_t m_next = 0;
    int m_size = 0;
};

class ScriptedQuibo : public StubQuibo {
public:
    ScriptedQuibo() { SetDataEvent(&event); }
    void push(std::vector<Record> records) {
        std::lock_guard<std::mutex> g(m);
        blocks.push_back(std::move(records));
        event.set();
    }
    BOOL ReadBlock(CQuiboBlock** block, int) override {
        std::lock_guard<std::mutex> g(m);
        if (blocks.empty())
            return FALSE;
        *block = new ScriptedBlock(std::move(blocks.front()));
        blocks.pop_front();
        // Lists pushed together may be met by a single wake-up, so the event is set again while
        // lists remain.
        if (!blocks.empty())
            event.set();
        return TRUE;
    }
    BOOL GetEncoder(int, LONG* counts) override {
        *counts = encoder;
        return TRUE;
    }
    BOOL Pause() override {
        ++pauses;
        return TRUE;
    }
    BOOL Disarm() override {
        ++disarms;
        return TRUE;
    }
    std::atomic<int> pauses{0}, disarms{0};
    QuiboEvent event;
    std::atomic<LONG> encoder{0};

private:
    std::mutex m;
    std::deque<std::vector<Record>> blocks;
};

// The sample count stands in the first 4 bytes, followed by one byte per sample.
inline std::vector<BYTE> ascanPayload(const std::vector<int8_t>& samples) {
    std::vector<BYTE> p(4 + samples.size());
    const int32_t n = int32_t(samples.size());
    std::memcpy(p.data(), &n, 4);
    std::memcpy(p.data() + 4, samples.data(), samples.size());
    return p;
}
