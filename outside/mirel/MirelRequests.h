#pragma once
// The card's request codes (device type 0xA8CA, buffered, function 0x800 + n), the request and reply
// block layout in shared memory, and the reply statuses.
#include <cstdint>

constexpr std::uint32_t mirelCode(std::uint32_t n, std::uint32_t access) {
    return 0xA8CAu * 65536u + access * 16384u + (0x800u + n) * 4u;
}

enum : std::uint32_t {
    IOCTL_VAXO_GET_CAPABILITIES = mirelCode(0, 0),
    IOCTL_VAXO_START_UT = mirelCode(16, 1),
    IOCTL_VAXO_STOP_UT = mirelCode(17, 1),
    IOCTL_VAXO_START_VC = mirelCode(18, 1),
    IOCTL_VAXO_STOP_VC = mirelCode(19, 1),
    IOCTL_VAXO_SET_FLASH = mirelCode(32, 1),
    IOCTL_VAXO_GET_FLASH = mirelCode(33, 1),
    IOCTL_VAXO_CHAN_CONFIG = mirelCode(48, 1),
    IOCTL_VAXO_DAC_MEMORY_SET = mirelCode(49, 1),
    IOCTL_VAXO_ENCODER_CONFIG = mirelCode(50, 1),
    IOCTL_VAXO_VIDEO_CONFIG = mirelCode(51, 1),
    IOCTL_VAXO_SCAN_CONFIG = mirelCode(52, 1),
    IOCTL_VAXO_SET_ENCODERS = mirelCode(64, 1),
    IOCTL_VAXO_GET_ENCODERS = mirelCode(65, 1),
    IOCTL_VAXO_SET_LED = mirelCode(66, 1),
    IOCTL_VAXO_GET_LED = mirelCode(67, 1),
};
static_assert(IOCTL_VAXO_GET_CAPABILITIES == 0xA8CA2000u && IOCTL_VAXO_GET_LED == 0xA8CA610Cu);

namespace MirelBlock {
constexpr std::uint32_t RequestBytes = 8192; // a request is read as this many bytes
constexpr std::uint32_t HeadBytes = 8;       // u32 code or status, u32 payload length
constexpr std::uint32_t UtBufferBytes = 170000;
constexpr std::uint32_t VideoExtraBytes = 1016; // a video frame message takes W x H + this
constexpr std::uint32_t RecordMarker = 0xDEADBEEFu;
constexpr std::uint32_t VideoMarker = 0xDECEA5EDu;
// SET_ENCODERS: u16 axis mask at +0, the values (i32, lowest bit first) from +4.
constexpr std::uint32_t SetEncodersValuesAt = 4;
} // namespace MirelBlock

enum : std::uint32_t {
    MIREL_STATUS_OK = 0,
    MIREL_STATUS_UNKNOWN = 1,
    MIREL_STATUS_REFUSED = 254, // a request the simulator's tables cannot take (nothing changed)
    MIREL_STATUS_INVALID_AXIS = 255,
    MIREL_STATUS_NEGATIVE_GATE = 1347,
};
