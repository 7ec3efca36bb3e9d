#pragma once
// Command codes of the pod protocol and the fixed sizes of its replies, as the client uses them.
#include <cstddef>
#include <cstdint>

#include "PodCaps.h"

namespace PodCmd {
constexpr uint16_t GetCapabilities = 0;
constexpr uint16_t Diags = 1;
constexpr uint16_t StartUt = 16;
constexpr uint16_t StopUt = 17;
constexpr uint16_t GetMacAddress = 34;
constexpr uint16_t ChanConfig = 48;
constexpr uint16_t EncoderConfig = 50;
constexpr uint16_t ScanConfig = 52;
constexpr uint16_t SetEncoders = 64;
constexpr uint16_t GetEncoders = 65;
constexpr uint16_t SetLed = 66;
constexpr uint16_t MduData = 81;
constexpr uint16_t SyncRecord = 112;
constexpr uint16_t SyncDisplay = 128;
constexpr uint16_t Abort = 257;
constexpr uint16_t SoftReset = 258;

constexpr uint32_t CapabilityBytes = PodCaps::BlockBytes;
constexpr uint32_t StartCompressFlag = 0x2; // START_UT flags: compress display samples
constexpr int PodAxes = 4;                  // GET_ENCODERS reports axes 0 to 3
constexpr uint16_t StatusInvalidAxis = 255;
} // namespace PodCmd
