#pragma once
// What an inspection context asks of the pod: one configuration per enabled channel, the layout
// that decodes their records, the encoder directions and the scan configuration. A context that the
// pod cannot take (channel ids above 32, more than 16 gates, gates longer than the pod's buffers,
// no digitiser rate, gate positions beyond 32-bit sample counts) is refused here rather than sent.
#include "PodChannelConfig.h"
#include "PodLayout.h"

#include <cstdint>
#include <vector>

class CUTContext;

struct PodSetup {
    std::vector<PodChannelConfig> channels;
    PodLayout layout;
    uint32_t encoderInvert = 0xF; // bit k set: encoder k counts up
    std::vector<uint8_t> scanConfig;

    // Largest raw sample area of one display record the pod can build.
    static constexpr int64_t MaxSampleBytes = 900000;

    // `live`: the A-scan gate of every channel is sent first, for the live trace. Without it (a scan)
    // only the gates whose data the scan records are sent.
    static bool fromContext(CUTContext& context, bool live, PodSetup& out);

    // Checks the context's voltage, pulse widths and PRF against the pulser's power (from the
    // context's capabilities): 0 when exceeded, with the largest allowed voltage in *allowedVolts.
    static int checkPulserPower(CUTContext* context, float* allowedVolts, float* second);
};
