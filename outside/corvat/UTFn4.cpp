/*
 * Stores peak records in rows chosen by plate Y, and saves and loads the whole grid as one block.
 * Add turns a position into a row through the frame's start and step, grows the row list when
 * needed and lets the row sort the record by plate X. The cell walk keeps its own cursor here,
 * apart from the cursors inside the rows, and a walk row of -1 means that no walk is running. The
 * frame must be set before records are added, because stored records are not moved to other rows
 * when it changes.
 */
#include "UTFn4.h"
#include "UTPieceReader.h"
#include <QIODevice>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {
const char kPeakTag[4] = {'P', 'E', 'A', 'K'};
constexpr uint32_t kPeakVersion = 1;
constexpr int kFrameBytes = 4 + 4 + 6 * 4 + 4; // tag, version, frame, row count

} // namespace

void UTFn4::Resize(uint32_t rows) {
    m_Rows.resize(rows);
    m_NumRows = rows;
    // Recounted from the rows themselves, as cutting rows off may drop the last filled one. The
    // result is the last filled row plus one, so empty rows before it count: records in rows 0 and
    // 4 only give 5.
    uint32_t used = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        if (m_Rows[r].GetNumPeaks())
            used = r + 1;
    }
    m_RowsInStore = used;
    m_WalkRow = -1;
}

// The row is the nearest one: with Y start 0 and step 2, plate Y 5.1 gives floor(2.55 + 0.5) = 3,
// and a smaller grid grows to 4 rows. The returned pointer holds only until its row, or the row
// list, is next changed.
UTFn2* UTFn4::Add(const UTFn2& peak) {
    const int row = IndexY(peak.m_PlateY);
    if (row < 0 || uint32_t(row) >= kMaxRows)
        return nullptr;
    if (uint32_t(row) >= m_NumRows) {
        m_Rows.resize(size_t(row) + 1);
        m_NumRows = uint32_t(row) + 1;
    }
    if (uint32_t(row) >= m_RowsInStore)
        m_RowsInStore = uint32_t(row) + 1;
    return m_Rows[size_t(row)].Insert(peak);
}

UTFn3* UTFn4::Get(int row) {
    return (row >= 0 && uint32_t(row) < m_NumRows) ? &m_Rows[size_t(row)] : nullptr;
}

BOOL UTFn4::IsEmpty() const {
    for (const UTFn3& r : m_Rows) {
        if (const_cast<UTFn3&>(r).GetNumPeaks())
            return FALSE;
    }
    return TRUE;
}

void UTFn4::DeleteContents() {
    m_Rows.clear();
    m_NumRows = 0;
    m_RowsInStore = 0;
    m_WalkRow = -1;
}

void UTFn4::SetInitSize(int rows) { Resize(rows < 0 ? 0 : std::min<uint32_t>(uint32_t(rows), kMaxRows)); }

// The new start is stored before the end is turned into a row, since IndexY measures from it. Rows
// are only added here, never removed.
void UTFn4::Expand(float yStart, float yEnd) {
    m_YStart = yStart;
    m_YEnd = yEnd;
    const int last = IndexY(yEnd);
    if (last >= 0 && uint32_t(last) + 1 > m_NumRows)
        Resize(std::min<uint32_t>(uint32_t(last) + 1, kMaxRows));
}

UTFn2* UTFn4::FindPeaksAtPoint(int column, int row, int mask) {
    m_WalkRow = row;
    m_WalkColumn = column;
    m_WalkMask = mask;
    m_WalkPos = 0;
    return NextPeaksAtPoint();
}

UTFn2* UTFn4::NextPeaksAtPoint() {
    UTFn3* r = Get(m_WalkRow);
    if (!r)
        return nullptr;
    while (m_WalkPos < r->GetNumPeaks()) {
        UTFn2* p = r->Get(m_WalkPos++);
        if (!(p->m_Flags & m_WalkMask) && IndexX(p->m_PlateX) == m_WalkColumn)
            return p;
    }
    return nullptr;
}

// The first match is kept in place and later ones are deleted. After a deletion the next record
// slides into index i, so i advances only past records that stay; the kept index lies before every
// deletion and remains valid.
UTFn2* UTFn4::ErasePoint(int column, int row, int channelID) {
    UTFn3* r = Get(row);
    if (!r)
        return nullptr;
    int kept = -1;
    for (int i = 0; i < r->GetNumPeaks();) {
        UTFn2* p = r->Get(i);
        if (p->m_ChannelID == channelID && IndexX(p->m_PlateX) == column) {
            if (kept < 0) {
                kept = i++;
                continue;
            }
            r->Delete(i);
            continue;
        }
        ++i;
    }
    m_WalkRow = -1;
    return kept < 0 ? nullptr : r->Get(kept);
}

void UTFn4::DeleteFiltered() {
    for (UTFn3& r : m_Rows) {
        auto& v = r.Peaks();
        std::erase_if(v, [](const UTFn2& p) { return (p.m_Flags & PEAK_FILTERED) != 0; });
    }
    m_WalkRow = -1;
}

BOOL UTFn4::Save(QIODevice& file) const {
    // The block is gathered into large pieces, so a grid of many small rows takes few writes.
    constexpr qsizetype kPiece = qsizetype(4) << 20;
    QByteArray out;
    out.reserve(kPiece + kFrameBytes);
    auto flush = [&] {
        const bool ok = out.isEmpty() || file.write(out) == out.size();
        out.clear();
        return ok;
    };
    char b[4];
    auto put = [&](uint32_t v) {
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    out.append(kPeakTag, 4);
    put(kPeakVersion);
    for (float f : {m_XStart, m_XEnd, m_XStep, m_YStart, m_YEnd, m_YStep}) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put(bits);
    }
    put(m_NumRows);
    for (uint32_t r = 0; r < m_NumRows; ++r) {
        const auto& peaks = const_cast<UTFn3&>(m_Rows[r]).Peaks();
        put(uint32_t(peaks.size()));
        const qint64 bytes = qint64(peaks.size()) * qint64(sizeof(UTFn2));
        // Flushing before the append keeps the buffer near kPiece. A row above 4 MiB, that is more
        // than 131072 records, is written straight from its vector, and only after the buffer, so
        // that its count precedes its records.
        if (out.size() + bytes > kPiece && !flush())
            return FALSE;
        if (bytes > kPiece) {
            if (!flush() || file.write(reinterpret_cast<const char*>(peaks.data()), bytes) != bytes)
                return FALSE;
        } else if (bytes) {
            out.append(reinterpret_cast<const char*>(peaks.data()), qsizetype(bytes));
        }
    }
    return flush() ? TRUE : FALSE;
}

BOOL UTFn4::Load(QIODevice& file) {
    corvat::UTPieceReader in(file);
    char head[kFrameBytes];
    if (in.left() < kFrameBytes || !in.read(head, kFrameBytes) || std::memcmp(head, kPeakTag, 4) != 0)
        return FALSE;
    const char* p = head + 4;
    if (qFromLittleEndian<uint32_t>(p) != kPeakVersion)
        return FALSE;
    float frame[6];
    for (int i = 0; i < 6; ++i) {
        uint32_t bits = qFromLittleEndian<uint32_t>(p + 4 + 4 * i);
        std::memcpy(&frame[i], &bits, 4);
    }
    const uint32_t rows = qFromLittleEndian<uint32_t>(p + 28);
    // Every row needs at least its 4-byte count, so a row number the remaining data cannot hold is
    // refused before the rows are allocated. The record count of each row is checked likewise
    // before its resize.
    if (rows > kMaxRows || qint64(rows) * 4 > in.left())
        return FALSE;
    std::vector<UTFn3> loaded(rows);
    for (uint32_t r = 0; r < rows; ++r) {
        char b[4];
        if (!in.read(b, 4))
            return FALSE;
        const uint32_t count = qFromLittleEndian<uint32_t>(b);
        const qint64 bytes = qint64(count) * qint64(sizeof(UTFn2));
        if (bytes > in.left())
            return FALSE;
        auto& peaks = loaded[r].Peaks();
        peaks.resize(count);
        if (bytes && !in.read(peaks.data(), bytes))
            return FALSE;
    }
    in.finish();
    // Members change only from here on, after every read has succeeded; this is what leaves the
    // grid untouched on failure. Resize then derives both row counts and ends any cell walk.
    m_XStart = frame[0];
    m_XEnd = frame[1];
    m_XStep = frame[2];
    m_YStart = frame[3];
    m_YEnd = frame[4];
    m_YStep = frame[5];
    m_Rows = std::move(loaded);
    Resize(rows);
    return TRUE;
}
