#pragma once
// The rules of the channel test's peak list, apart from its window: which records of a data block
// belong to the tested channel's first firing in the block, and the texts of their rows.
#include "platform/WinTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class CQuiboBlock;
class CUTContext;

namespace TestChanRules {

// The PRF while testing: prf / channels (at least 1 channel), not below the minimum PRF.
short TestPrf(short prf, int channels, int minPrf);
// A peak amplitude (signed 8-bit scale) as a whole percentage of full screen height.
int AmplitudePercent(int amplitude);
// A reflector's depth seen in a plate of that thickness, the beam bouncing between its faces; the
// depth itself when the thickness is not above 0 or not below the depth.
double FoldDepth(double depth, double thickness);

// One row of the list: "Chan", "Time", "Range", "Depth", "Amp", "Co-ords".
struct PeakRow {
    QString cells[6];
};

// The rows of one block: the peak and no-signal records of channel (a channel number) in the block
// until a record of another channel follows them. Only a firing's peaks are listed: a record is taken
// when it is the first or its peak entry lies at most one 8-byte entry after the last one taken. In
// relative mode the first record taken is the reference: it is not listed and its time is subtracted
// from the others', and no co-ordinates are shown. *seen tells whether the channel had any record.
std::vector<PeakRow> ListPeaks(CQuiboBlock& block, CUTContext& context, int channel, bool relative,
                               bool* seen);

} // namespace TestChanRules
