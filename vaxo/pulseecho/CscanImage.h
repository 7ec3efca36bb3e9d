#pragma once
// Window-free rules of the C-scan picture: the palette layout of the 8-bit image, the palette index of a
// value, the row renderer that merges the peaks of each grid cell into one value, the display gates, and
// the texts of the axis captions and colour-scale labels.
#include "pulseecho/PEDISPLAYINFO.h"

#include "outside/corvat/UTFn4.h"
#include "outside/corvat/UTFn9.h"
#include "outside/vunlib/VunBitmapInfo.h"

#include <QString>

#include <cstdint>
#include <vector>

class CUTContext;

namespace cscan {

// Palette entries of the C-scan image.
constexpr int kDepthOffset = 10;   // the depth colour table from here
constexpr int kMaxDepthEntries = 32;
constexpr int kAmpOffset = 42;     // the amplitude colour table from here
constexpr int kMaxAmpEntries = 64;
constexpr int kNoSignal = 106;     // type colour 0: cells whose only peaks report no signal
constexpr int kEmpty = 107;        // white: empty cell or a value without a colour; the highlight
constexpr int kGreen = 108;
constexpr int kGrey = 109;
constexpr int kBlack = 115;
constexpr int kRampFirst = 116;    // grey ramp of 128 levels, 116 to 243
constexpr int kUsedColours = 245;

// The value of a cell without peaks: every colour table reports it as having no colour.
constexpr float kNoValue = -9.0f;

// Writes the image palette into a 256-entry colour table: the depth table from 10 and the amplitude
// table from 42 (their palette offsets set to match; at most 32 and 64 entries copied), type colour 0
// at 106, then white, green, grey, black and the grey ramp. Entries 0-9 and the rest are left.
void buildColourTable(RGBQUAD* table, UTFn9& depth, UTFn9& amplitude, const UTFn9& type);

// The palette index of a value: 107 for a negative value, one above the last threshold, an empty table
// or an index beyond the palette; the table's offset for a value up to its first threshold; else offset
// + i + 1 for the first i with value[i] < v <= value[i + 1].
BYTE calcPaletteIndex(float value, const UTFn9& table);

// What one render pass draws into and with.
struct RowTarget {
    BYTE* bits = nullptr; // first pixel of row 0
    int width = 0;
    int height = 0;
    int stride = 0;       // bytes from one row to the next, at least width
};

// Renders image rows first to end - 1 (clamped to the height) from the grid rows of the same number:
// the records of each cell (column IndexX(plate X) in 0..width - 1; flags not 0; A-scan-only and
// filtered records left out) merge by the colour mode (1 smallest depth, 2 largest depth, 4 smallest
// amplitude, 5 largest amplitude) into one value, coloured through the table; a cell whose only peaks
// report no signal gets 106. With rowDone (one byte per image row) rendered rows are skipped and the
// others marked. columns is the column buffer, kept between calls. FALSE without bits, for a stride
// below the width, or when the buffer cannot be had.
bool renderRows(UTFn4& grid, int mode, const UTFn9& table, const RowTarget& target, int first, int end,
                uint8_t* rowDone, std::vector<float>& columns);

// The palette index of one cell, as renderRows gives it.
BYTE cellIndex(UTFn4& grid, int column, int row, int mode, const UTFn9& table);

// The display gates from the context: for every channel ID the flag byte (0x80 when reset, else 0),
// gate-1 start, end and threshold (low byte; bit 7 for a disabled channel), the rest 0.
void initGateInfo(const CUTContext& context, PEDISPLAYINFO& info, BOOL reset);

// Captions and units of the fast (X) and slow (Y) axes of a scan.
struct AxisTitles {
    QString xTitle, yTitle, xUnits, yUnits;
};
AxisTitles axisTitles(const CUTContext& context);

// A lone unit symbol spelled out: "°" as "Degrees", a double quote as "Inch"; other texts unchanged.
QString unitsText(const QString& text);

// The caption of a value scale (mode 1 or 2 "Depth(units)", 4 or 5 "Amplitude(%)") followed by the
// colour it is drawn in ("Colour: Depth" or "Colour: Amp"), trailing blanks trimmed. Without units
// depth is in "mm".
QString scaleLabels(int valueMode, int colourMode, const QString* units);

} // namespace cscan
