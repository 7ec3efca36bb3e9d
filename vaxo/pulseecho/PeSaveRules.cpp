/*
 * Turns the display state and the grid into what a save or CSV export needs. For an export, the
 * range is clamped first, SplitBlocks and SplitName give the files, and WriteCsvFile fills each
 * one with the values CellDepth finds. DataBox works on a rendered bitmap instead of the grid.
 */
#include "PeSaveRules.h"

#include "pulseecho/CscanImage.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CVunDIB.h"

#include <QSaveFile>

#include <algorithm>

namespace pesave {

void WriteBackGates(CUTContext& context, const PEDISPLAYINFO& info) {
    for (UTFn7& channel : context.Channels()) {
        const PEGATEINFO* entry = info.Gate(channel.GetID());
        CUTGate* gate = channel.GetGate(1);
        // A channel without a display gate or without gate 1 keeps its settings.
        if (!entry || !gate)
            continue;
        gate->SetGateStart(entry->m_Start);
        gate->SetGateWidth(entry->m_End - entry->m_Start);
        gate->SetThreshold(entry->m_Threshold & 0x7F);
    }
}

float CellDepth(UTFn4& grid, int column, int row) {
    float value = 0.0f;
    for (UTFn2* p = grid.FindPeaksAtPoint(column, row, PEAK_FILTERED); p; p = grid.NextPeaksAtPoint()) {
        if (!(p->m_Flags & (PEAK_HIT | PEAK_HIT2)) || (p->m_Flags & PEAK_FILTERED))
            continue;
        // Here 0.0 means nothing found yet, so the first hit is taken as it is; hits at 6.2 and
        // 5.9 give 5.9.
        if (value == 0.0f || p->m_Depth < value)
            value = p->m_Depth;
    }
    return value;
}

CRect ClampRange(const CRect& range, int columns, int rows) {
    CRect r = range;
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    // A range wholly outside the grid comes out reversed, not normalised: columns 300 to 400 of
    // 250 become 300 to 250, and loops that test with < then visit no cell.
    r.right = std::min<LONG>(r.right, columns);
    r.bottom = std::min<LONG>(r.bottom, rows);
    return r;
}

int SplitBlocks(int columns) {
    // Rounds up, so 250 columns make one block and 251 make two.
    return columns <= 0 ? 0 : (columns + kSplitColumns - 1) / kSplitColumns;
}

QString SplitName(const QString& path, int block) {
    if (block <= 0 || path.isEmpty())
        return path;
    if (block < 10)
        return path.left(path.size() - 1) + QChar(u'0' + block);
    const QString digits = QString::number(block);
    // Block 100 takes three characters, turning scan.csv into scan.100; a path shorter than the
    // digits is replaced entirely.
    const qsizetype keep = std::max<qsizetype>(path.size() - digits.size(), 0);
    return path.left(keep) + digits;
}

BOOL WriteCsvFile(const QString& path, UTFn4& grid, const CRect& range, const std::function<void()>& step) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file until commit, so every early return leaves an existing
    // file at the path as it was. Without the Text flag the CRLF ends are written unchanged.
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    QByteArray line;
    for (LONG row = range.top; row < range.bottom; ++row) {
        line.clear();
        for (LONG column = range.left; column < range.right; ++column) {
            // In the C locale, whatever the user's ("%1.1f").
            line.append(QByteArray::number(double(CellDepth(grid, int(column), int(row))), 'f', 1));
            if (column + 1 < range.right)
                line.append(',');
        }
        line.append("\r\n", 2);
        if (file.write(line) != line.size())
            return FALSE;
        if (step)
            step();
    }
    return file.commit() ? TRUE : FALSE;
}

CRect DataBox(const CVunDIB& image) {
    const int w = image.DibWidth(), h = image.DibPixelHeight();
    const BYTE* bits = image.GetBitsAddress();
    // The box starts inside out so that the first data pixel sets all four sides. Pixels at (3, 2)
    // and (7, 5) give (3, 2, 8, 6), since right and bottom are exclusive.
    int left = w, top = h, right = 0, bottom = 0;
    bool any = false;
    for (int y = 0; bits && y < h; ++y) {
        const BYTE* row = bits + size_t(y) * size_t(image.BytesPerLine());
        for (int x = 0; x < w; ++x) {
            if (row[x] == cscan::kNoSignal || row[x] == cscan::kEmpty)
                continue;
            any = true;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return any ? CRect(left, top, right + 1, bottom + 1) : CRect();
}

} // namespace pesave
