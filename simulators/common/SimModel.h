#pragma once
// The instrument model shared by the simulators: 32 channels of up to 16 gates, eight scanner axes that
// move by themselves, the synthetic A-scan and peak lists, and the data records built from them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SimGate {
    std::uint16_t index = 0;
    std::int32_t start = 0;
    std::int32_t length = 0;
    float level = 0; // percent of full scale
    std::uint32_t type = 0;
    std::int16_t stored16 = 0;
    std::int32_t stored32 = 0;
};

struct SimChannel {
    float rateMHz = 0;
    std::uint16_t index = 0;
    float gainDb = 0;
    std::uint8_t shape = 0;
    std::int16_t gateCount = 0;
    float f1 = 0, f2 = 0;
    std::uint16_t noise = 0;
    std::uint16_t width = 0; // bits per sample; 0 means 8
    std::array<SimGate, 16> gates{};

    int bytesPerSample() const { return width == 16 ? 2 : 1; }
};

class SimModel {
public:
    static constexpr int kChannels = 32;
    static constexpr int kGates = 16;
    static constexpr int kAxes = 8;
    static constexpr int kGateSampled = 0;
    static constexpr int kGatePeaks = 4;
    // Room of the peak-gate scratch buffer, and the largest data record a channel may produce, in bytes.
    static constexpr int kScratchBytes = 70000;
    static constexpr int kMaxRecordBytes = 70000;
    static constexpr int kPeakBlockBytes = 140;
    static constexpr int kMaxPeaks = 16;

    enum class Config { Ok, Short, BadIndex, TooManyGates, BadRate, TooLong };

    // Checks a channel configuration and, only when it is acceptable, replaces that channel's record.
    // readWidth: take the sample-width field (else 8-bit samples). index receives the channel index read.
    Config configureChannel(const unsigned char* payload, std::size_t length, bool readWidth, int* index);

    // Writes the gate's synthetic samples (one or two bytes each); returns the bytes written.
    int makeAscan(unsigned char* out, const SimChannel& ch, const SimGate& gate) const;
    // Bytes the sampled gates of a channel produce.
    static long long sampledBytes(const SimChannel& ch);

    struct RecordOptions {
        bool marker = false;        // card form: 0xDEADBEEF after the length
        bool compress = false;      // compress the sampled gates where that is shorter
        bool displayScale = false;  // peak threshold scaled to the sample width (else to 127)
    };
    // Appends the data record of channel c (0 to 31) to out.
    void appendRecord(std::vector<unsigned char>& out, int c, const RecordOptions& opt) const;
    // Size of that record in bytes, length field included, before any compression.
    std::size_t recordBytes(int c, bool marker) const;

    // Motion steps.
    void stepRaster();
    void stepFreehand();
    void stepManual(int axis) { pos[axis] += dir[axis] * step[axis]; }
    void toggleRaster() { rasterState = rasterState ? 0 : 1; }
    // One motion step of the card: raster, else freehand, else manual on axes 0 to 3.
    void stepEncoders();
    // The card's next video frame (nothing while the frame size is 0): moves the bump, sets axes 2, 3,
    // 6 and 7 from it and draws it into the frame.
    void makeImage();
    // Drops the frame (a new one is made at the next frame) after a video size change.
    void resetVideo(int width, int height);

    // The card's 520-byte capability block.
    std::vector<unsigned char> cardCapabilities() const;
    static constexpr int kCardCapabilityBytes = 520;

    // Mouse over the log: left button shapes the signal, right button places axes 0 and 1.
    void mouseMove(int x, int y, int width, int height, bool left, bool right);

    std::array<SimChannel, kChannels> channels{};
    std::array<std::int32_t, kAxes> pos{};
    std::array<std::int32_t, kAxes> step{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<std::int32_t, kAxes> dir{1, 1, 1, 1, 1, 1, 1, 1};
    int rasterState = 1;
    std::int32_t rasterMark = 0;
    bool freehand = false;
    int vtRasterState = 1;
    float p1 = 1.0f; // echo position factor
    float p2 = 1.0f; // amplitude factor
    int channelCount = 16; // of the capability block, set by the Settings menu

    // The card's video: frame size, the frame (W x H bytes, made at first use), the bump's position
    // and the light's target and current brightness.
    int videoWidth = 0, videoHeight = 0;
    std::vector<unsigned char> frame;
    std::int32_t bumpX = 0, bumpY = 0;
    std::int32_t vtMark = 0;
    std::int16_t ledTarget = 0, ledCurrent = 0;

private:
    void appendPeaks(unsigned char* block, const SimChannel& ch, int scale) const;
};

// Flash parameters at start: the current time as a Windows file time in the first 8 bytes.
std::array<unsigned char, 24> simInitialFlashParams();
