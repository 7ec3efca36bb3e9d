/*
 * Works out the batch dialogs' results on plain strings, rows and a peak grid. The functions share
 * no state: each works on what the caller passes in and changes the caller's lists or result in
 * place.
 */
#include "BatchRules.h"

#include "outside/corvat/UTFn3.h"
#include "outside/corvat/UTFn4.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace batch {

// Example: with common "/d/a/" and the row "x.scn", adding "/d/b/y.scn" finds "/d/" as the deepest
// shared folder, rewrites the row to "a/x.scn" and answers "b/y.scn".
QString RelativeName(QString& common, QStringList& names, const QString& rawPath) {
    const QString path = QDir::cleanPath(rawPath);
    if (names.isEmpty()) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        common = slash >= 0 ? path.left(slash + 1) : QString();
        return path.mid(common.size());
    }
    // common ends in a slash, so "/d/a/" does not claim "/d/ab/y.scn".
    if (!common.isEmpty() && path.startsWith(common))
        return path.mid(common.size());
    // One row is enough to compare with, since every row lies under common.
    const QString first = common + names.front();
    qsizetype shared = 0;
    for (qsizetype slash = first.indexOf(QLatin1Char('/')); slash >= 0;
         slash = first.indexOf(QLatin1Char('/'), slash + 1)) {
        if (path.left(slash + 1) != first.left(slash + 1))
            break;
        shared = slash + 1;
    }
    const QString fresh = first.left(shared);
    // The rows are rebuilt with the old folder, so common may change only after this loop.
    for (QString& name : names)
        name = (common + name).mid(fresh.size());
    common = fresh;
    return path.mid(common.size());
}

bool ComputeMinMaxAvg(UTFn4& grid, MinMaxAvg& out) {
    const float step = grid.m_XStep;
    if (!std::isfinite(step) || step == 0.0f || int(grid.m_NumRows) <= 0)
        return false;
    const double span = (double(grid.m_XEnd) - grid.m_XStart) / step;
    // Checked before the conversion, because turning a double outside int's range into an int is
    // undefined.
    if (!std::isfinite(span) || span < 1.0 || span > double(std::numeric_limits<int>::max()))
        return false;
    // A partial last cell is dropped: 0 to 10.25 in steps of 0.5 spans 20.5 and gives 20 cells.
    const int cells = int(span);
    float least = 0, most = 0, sum = 0;
    long long count = 0;
    for (int r = 0; r < int(grid.m_NumRows); ++r) {
        UTFn3* row = grid.Get(r);
        if (!row || row->GetNumPeaks() == 0)
            continue;
        for (int j = 0; j < cells; ++j) {
            const float x0 = grid.m_XStart + float(j) * step;
            bool found = false;
            float reading = 0;
            // The next-call takes no range, so it continues the search begun here; another search
            // on this row must not start inside the loop.
            for (UTFn2* p = row->FindPeaksInRange(x0, x0 + step, 0x80); p; p = row->NextPeaksInRange()) {
                if ((p->m_Flags & 0x03) == 0 || p->m_Depth == 0.0f)
                    continue;
                // Depths 5, 3 and 4 in one cell give the reading 3; the cell then counts once in
                // the mean.
                if (!found || p->m_Depth < reading)
                    reading = p->m_Depth;
                found = true;
            }
            if (!found)
                continue;
            if (count == 0 || reading < least)
                least = reading;
            if (count == 0 || reading > most)
                most = reading;
            sum += reading;
            ++count;
        }
    }
    if (count == 0)
        return false;
    out = {least, most, sum / float(count)};
    return true;
}

// Example: with nothing selected, pages "4", "9" and "" become 4, 5 and 6. With a selection,
// unselected rows are passed over and use up no number.
void RenumberPages(std::vector<PrintRow>& rows) {
    if (rows.empty())
        return;
    bool any = false;
    for (const PrintRow& r : rows)
        any = any || r.selected;
    int page = 0;
    bool started = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (any ? !rows[i].selected : false)
            continue;
        // A short row is padded so that its page cell exists before it is read or written.
        while (rows[i].cells.size() < 2)
            rows[i].cells << QString();
        if (!started) {
            page = std::max(1, rows[i].cells[1].toInt());
            started = true;
            continue;
        }
        rows[i].cells[1] = QString::number(++page);
    }
}

// Walks from the edge the rows move towards, so a selected block stays together: in A B C with B
// and C selected, moving up gives B A C, then B C A. A block already at the edge stays put, as a
// selected row never swaps with another selected one.
bool MoveRows(std::vector<PrintRow>& rows, int direction) {
    bool moved = false;
    const int n = int(rows.size());
    if (direction > 0) {
        for (int i = n - 2; i >= 0; --i) {
            if (rows[size_t(i)].selected && !rows[size_t(i + 1)].selected) {
                std::swap(rows[size_t(i)], rows[size_t(i + 1)]);
                moved = true;
            }
        }
    } else {
        for (int i = 1; i < n; ++i) {
            if (rows[size_t(i)].selected && !rows[size_t(i - 1)].selected) {
                std::swap(rows[size_t(i)], rows[size_t(i - 1)]);
                moved = true;
            }
        }
    }
    return moved;
}

} // namespace batch
