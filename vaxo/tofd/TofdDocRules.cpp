/*
 * Searches a context's channels for one with a usable TOFD record and formats values for the
 * report, without keeping state or changing the context.
 */
#include "TofdDocRules.h"

#include "outside/corvat/CUTContext.h"

#include <cmath>

namespace tofddoc {

bool holdsScan(const CUTTofd* record) {
    return record && record->m_pData && record->m_NumAscans > 0 && record->m_NumSamples > 0;
}

// Goes by position and looks up the number there, so the answer need not be the lowest fitting
// number, unlike firstScannedChannel.
int chooseChannel(const CUTContext& context) {
    const int count = context.GetNumChannels();
    for (int i = 0; i < count; ++i) {
        const int id = context.GetChannelID(i);
        const UTFn7* channel = context.GetChannel(id);
        const CUTTofd* record = channel ? channel->GetTofdInfo() : nullptr;
        // A lone channel passes without a sample buffer; among several, one without a buffer is
        // passed over.
        if (record && (record->m_pData || count == 1) && channel->GetGate(1))
            return id;
    }
    return 0;
}

int firstScannedChannel(const CUTContext& context) {
    for (int id = 1; id <= context.GetNumChannels(); ++id) {
        const UTFn7* channel = context.GetChannel(id);
        const CUTTofd* record = channel ? channel->GetTofdInfo() : nullptr;
        if (record && record->m_pData && channel->GetGate(1))
            return id;
    }
    return 0;
}

QString gainText(float db) {
    return QString::asprintf("%1.1f dB", double(db));
}

QString angleText(float degrees) {
    // The sign is dropped: -62.5 reads the same as 62.5.
    return QString::asprintf("%1.1f", double(std::fabs(degrees))) + QChar(0x00B0);
}

QString separationText(float mm) {
    return QString::asprintf("%1.0f mm", double(mm));
}

QString thicknessText(float mm) {
    return QString::asprintf("%1.1f mm", double(mm));
}

} // namespace tofddoc
