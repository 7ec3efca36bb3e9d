#pragma once
// A data block of the pod hardware object: the records of one or more fetches handed out one by one.
#include "CQuiboBlock.h"
#include "PodRecordSet.h"

class PodBlock : public CQuiboBlock {
public:
    explicit PodBlock(PodBlockData block) : m_block(std::move(block)) {}

    int GetNextRecord(short* channelId, int* second, BYTE** payload, LONG* counts) override;
    int GetPayloadSize() const override { return m_payloadSize; }
    size_t size() const { return m_block.records.size(); }

private:
    PodBlockData m_block;
    size_t m_next = 0;
    int m_payloadSize = 0;
};
