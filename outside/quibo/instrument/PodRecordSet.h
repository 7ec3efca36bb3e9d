#pragma once
// The records of one data block, decoded from the pod's data records: what the hardware object's
// block hands out record by record. Payloads live in one byte store; peak payloads of one firing lie
// 8 bytes apart and firings are kept further apart.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct PodRecord {
    enum Type : int { End = 0, Ascan = 3, Peak = 4, LostSignal = 5 };
    int type = End;
    short channelId = 0;
    int gateId = 0;
    uint32_t payload = 0; // offset into the byte store
    uint32_t size = 0;    // payload bytes
    int32_t counts[2] = {0, 0};
    int countCount = 0;
    uint32_t sequence = 0; // firing cycle the record belongs to
};

struct PodRecordSet {
    std::vector<uint8_t> bytes;
    std::vector<PodRecord> records;
    void clear() {
        bytes.clear();
        records.clear();
    }
    size_t size() const { return records.size(); }
};

// One block of records handed to the application; payload offsets index `bytes`, shared with blocks
// split off the same fetch.
struct PodBlockData {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::vector<PodRecord> records;
};

// Takes up to `limit` records from the front of a queue of blocks: the whole first block, or its
// first records when it holds more (the rest stays, sharing the bytes). queuedBytes counts the bytes
// of the blocks in the queue. False when the queue is empty.
bool takeRecords(std::deque<PodBlockData>& queue, size_t& queuedBytes, int limit, PodBlockData& out);
