#pragma once
// The pod command protocol as the simulator serves it. A request (the whole received frame):
//   +0 u32 leading word of the socket layer, +4 u32 tag, +8 u16 command code, +10 u16 status,
//   +12 request payload.
// A reply body: u32 tag, u16 code | 0x8000, u16 status, reply payload (the socket layer adds its word).
// The status echoes the request's, except for the statuses below.

#include <cstdint>

enum OkapoCommand : std::uint16_t {
    OKAPO_CMDCODE_GET_CAPABILITIES = 0,
    OKAPO_CMDCODE_DIAGS = 1,
    OKAPO_CMDBUF_DUMMY = 2,
    OKAPO_CMDCODE_START_UT = 16,
    OKAPO_CMDCODE_STOP_UT = 17,
    OKAPO_CMDCODE_SET_FLASH_PARAMS = 32,
    OKAPO_CMDCODE_GET_FLASH_PARAMS = 33,
    OKAPO_CMDCODE_GET_MAC_ADDRESS = 34,
    OKAPO_CMDCODE_CHAN_CONFIG = 48,
    OKAPO_CMDCODE_DAC_MEMORY_SET = 49,
    OKAPO_CMDCODE_ENCODER_CONFIG = 50,
    OKAPO_CMDCODE_SCAN_CONFIG = 52,
    OKAPO_CMDCODE_SET_ENCODERS = 64,
    OKAPO_CMDCODE_GET_ENCODERS = 65,
    OKAPO_CMDCODE_SET_LED = 66,
    OKAPO_CMDCODE_MDU_DATA = 81,
    OKAPO_CMDCODE_SYNC_RECORD = 112,
    OKAPO_CMDCODE_SYNC_DISPLAY = 128,
    OKAPO_CMDCODE_ABORT = 257,
    OKAPO_CMDCODE_SOFT_RESET = 258,
};

enum OkapoStatus : std::uint16_t {
    OKAPO_STATUS_OK = 0,
    // The request payload is shorter than the command needs; nothing was changed.
    OKAPO_STATUS_SHORT_REQUEST = 253,
    // CHAN_CONFIG refused (index above 31, more than 16 gates, gates longer than a record may hold,
    // sample rate 0), or SYNC_DISPLAY of a channel above 31; nothing was changed.
    OKAPO_STATUS_BAD_CHANNEL = 254,
    OKAPO_STATUS_INVALID_AXIS = 255,
};

constexpr std::uint16_t kOkapoReplyBit = 0x8000;
// Largest reply a client may ask for (DIAGS, CMDBUF_DUMMY, SYNC_RECORD); larger requests get none.
constexpr std::uint32_t kOkapoMaxReply = 16u << 20;
// Room beyond dwSize of a SYNC_RECORD reply.
constexpr std::uint32_t kOkapoRecordRoom = 70000;
constexpr int kOkapoCapabilityBytes = 512;
constexpr int kOkapoChannelCountOffset = 486;
