#pragma once
// The rules of a line's end: the countdown before a line or a slow-axis step, the name a raster line
// takes from its slow-axis position, the fast axis turned round for the next line of a both-directions
// raster, the title of one channel's document, and a waveform record re-aligned with the scan axis
// after the set-up changed.
#include <QString>

#include <vector>

class CUTScanAxis;
class CUTTofd;

namespace lineend {

// The longest countdown.
constexpr int kMaxCountdownMs = 15000;

// One step of a countdown: the status text shown, then the milliseconds slept.
struct CountdownStep {
    QString text;
    int sleepMs = 0;
};
// The countdown of ms milliseconds (at most 15 s) with a format holding one %d (whole seconds left):
// a text every 500 ms, the last step the cleared pane (" ") without sleep. 0 or less only clears.
std::vector<CountdownStep> Countdown(int ms, const QString& format);

// The path of a raster line at slow-axis position pos: the document's path, else its title without
// "*", else "Scan1"; the file name is cut before a "(" (not at its start) and gets "(%d)" with
// trunc(pos + 0.5); folder and extension are kept. Plate(12).scn at 13.6 gives Plate(14).scn.
QString RasterLinePath(const QString& path, const QString& title, float pos);

// Turns the fast axis round: start and end swapped, the step's sign following the new direction.
void ReverseAxis(CUTScanAxis& axis);

// The title of one channel's document: name + "(Chan%d)" + extension, split at the first "." (not
// the first character), "*" removed from the name. Weld.scn gives Weld(Chan3).scn.
QString ChannelTitle(const QString& title, int channel);

// Re-aligns a waveform record of M A-scans with the scan axis: the same step with another start or
// end stretches the step (the axis takes it); another step moves the end (the axis takes it).
void AlignRecord(CUTTofd& record, CUTScanAxis& axis);

} // namespace lineend
