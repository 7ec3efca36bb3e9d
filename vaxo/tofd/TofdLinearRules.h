#pragma once
// Linearisation of a TOFD scan: every A-scan resampled from time to a linear depth scale from the
// lateral wave down to a cut-off sample, one output sample per depth step at the cut-off. Pure code on
// the record, so a test reaches it without a window.
#include <functional>

class CUTTofd;

namespace tofdlinear {

// The first sample of the lateral wave: the sample of probe delay + separation / velocity after the
// first sample (0 when the first sample lies after it or the velocity is 0); negative when the geometry
// puts it before the first sample.
int lateralSample(const CUTTofd& t);

// Resamples the record's buffer to depth between the lateral wave and cutoff; the record's sample count
// and depth range (0 to the last output row's depth, mm) follow. FALSE, the record unchanged, when the
// frequency is 0, the lateral wave or the cut-off lies outside the A-scan, the cut-off is not below the
// lateral wave, the depth table does not rise at the cut-off, or memory is short. step is called once
// per A-scan.
bool linearise(CUTTofd& t, int cutoff, const std::function<void()>& step = {});

} // namespace tofdlinear
