#pragma once
// Turns the pod's data records into block records and live traces, checking every length in them
// against what the channel layout says the record must hold.
#include "PodLayout.h"
#include "PodRecordSet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PodDecoder {
constexpr uint32_t RecordHeaderBytes = 16; // channel, axis 0, axis 1, packed axes 2 and 3
constexpr uint32_t PeakBlockBytes = 140;   // 12 reserved bytes, then 16 (value, position) pairs
constexpr int PeakPairs = 16;
constexpr uint32_t CompressedBit = 1u << 20;

// Full counts of every encoder as last known; a record's 10-bit counts of encoders 2 and 3 are
// widened to the nearest value of these, and encoders from 4 up are taken from them.
using KnownCounts = std::array<int32_t, 8>;

// Appends the records of one SYNC_RECORD reply payload (count, then data records). False when the
// reply is malformed; the records decoded up to the fault are kept. `sequence` counts firings.
bool decodeRecords(const uint8_t* data, size_t size, const PodLayout& layout, const KnownCounts& known,
                   uint32_t& sequence, PodRecordSet& out);

// The same for a reply received whole: the payload is frame[at, end). The record set takes the frame
// as its byte store; an 8-bit first sampled gate's A-scan stays where the frame holds it (the bytes in
// front of it are overwritten), every other payload is appended. The records equal decodeRecords'
// records, payload for payload, and so does the layout of the peak payloads of a firing.
bool decodeRecordsInPlace(std::vector<uint8_t>&& frame, size_t at, const PodLayout& layout,
                          const KnownCounts& known, uint32_t& sequence, PodRecordSet& out);
// Bytes decodeRecordsInPlace may append for one record of the channel at most.
size_t appendedBytesBound(const PodChannel& channel);

// The trace of the channel's first sampled gate from one SYNC_DISPLAY reply payload, as signed
// 8-bit samples; false when the reply holds no record of that channel or does not fit its layout.
bool decodeDisplay(const uint8_t* data, size_t size, const PodLayout& layout, int channelIndex,
                   std::vector<uint8_t>& trace);

// The card writes one record per channel of its range, back to back: u32 length, u32 marker
// 0xDEADBEEF, then the body of a pod data record; only 8-bit samples.
constexpr uint32_t CardMarker = 0xDEADBEEFu;
// Bytes of the card's record of a channel of the layout (an unused channel: header and peak block).
size_t cardRecordBytes(const PodChannel& channel);
// Appends the records of one card display write of `count` records, for channel indices first,
// first + 1, ... False when a record is malformed or not the channel expected.
bool decodeCardRecords(const uint8_t* data, size_t size, int first, int count, const PodLayout& layout,
                       const KnownCounts& known, uint32_t& sequence, PodRecordSet& out);
// The trace of the channel's first sampled gate from the same write.
bool decodeCardTrace(const uint8_t* data, size_t size, int first, int count, const PodLayout& layout,
                     int channelIndex, std::vector<uint8_t>& trace);
// The counts of encoders 0 to 3 from one GET_ENCODERS reply payload (the number of encoders the pod
// has, a reserved word, then one count each) into the first four entries of counts; false, leaving
// counts as they were, when the reply is malformed.
bool decodeEncoders(const uint8_t* data, size_t size, KnownCounts& counts);

// Widens a 10-bit count to the value nearest to the known full count.
int32_t widen10(uint32_t low10, int32_t known);
} // namespace PodDecoder
