/*
 * Computes the texts, names and axis values needed between the lines of a scan; the functions
 * share no state. Countdown only lists texts and pauses, so showing and sleeping are left to the
 * caller. ReverseAxis and AlignRecord change the objects passed to them, and AlignRecord can write
 * to both the record and the axis.
 */
#include "LineEndRules.h"

#include "outside/corvat/CUTScanAxis.h"
#include "outside/corvat/CUTTofd.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace lineend {

std::vector<CountdownStep> Countdown(int t, const QString& format) {
    std::vector<CountdownStep> steps;
    t = std::min(t, kMaxCountdownMs);
    // 1200 ms gives "1" for 500 ms, "0" for 500 ms and "0" for 200 ms, so the sleeps add up to the
    // capped time.
    while (t > 0) {
        CountdownStep s;
        s.text = QString(format).replace(QStringLiteral("%d"), QString::number(t / 1000));
        if (t < 500) {
            s.sleepMs = t;
            t = 0;
        } else {
            t -= 500;
            s.sleepMs = 500;
        }
        steps.push_back(s);
    }
    steps.push_back({QStringLiteral(" "), 0});
    return steps;
}

QString RasterLinePath(const QString& path, const QString& title, float pos) {
    QString name = path;
    if (name.isEmpty())
        name = QString(title).remove(QLatin1Char('*'));
    if (name.isEmpty())
        name = QStringLiteral("Scan1");
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = name.left(slash + 1);
    QString file = name.mid(slash + 1);
    // The extension is split off first, because the cut at "(" below would otherwise drop it.
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > 0 ? file.mid(dot) : QString();
    if (dot > 0)
        file = file.left(dot);
    const qsizetype paren = file.indexOf(QLatin1Char('('));
    if (paren > 0)
        file = file.left(paren);
    const double n = std::trunc(double(pos) + 0.5);
    // The clamp comes before the cast because converting an out-of-range double to an integer is
    // undefined; an infinite or NaN position gives 0.
    const long long k = std::isfinite(n) ? (long long)std::clamp(n, -2147483648.0, 2147483647.0) : 0;
    return folder + file + QStringLiteral("(%1)").arg(k) + ext;
}

void ReverseAxis(CUTScanAxis& axis) {
    // All values are read before the setters overwrite them. 0 to 100 by 1 becomes 100 to 0 by -1,
    // and a second call restores it.
    const float start = axis.GetStart(), end = axis.GetEnd(), step = std::fabs(axis.GetStepSize());
    axis.SetStart(end);
    axis.SetEnd(start);
    axis.SetStepSize(end >= start ? -step : step);
}

QString ChannelTitle(const QString& title, int channel) {
    const qsizetype dot = title.indexOf(QLatin1Char('.'));
    QString name = dot > 0 ? title.left(dot) : title;
    const QString ext = dot > 0 ? title.mid(dot) : QString();
    name.remove(QLatin1Char('*'));
    return name + QStringLiteral("(Chan%1)").arg(channel) + ext;
}

void AlignRecord(CUTTofd& record, CUTScanAxis& axis) {
    const int M = record.m_NumAscans;
    if (M <= 0)
        return;
    if (std::fabs(record.m_ScanStep - axis.GetStepSize()) <= 0.0001f) {
        if (record.m_ScanEnd != axis.GetEnd() || record.m_ScanStart != axis.GetStart()) {
            record.m_ScanStart = axis.GetStart();
            record.m_ScanEnd = axis.GetEnd();
            // The A-scan count M stays fixed, so the step absorbs the change: 100 A-scans over 0
            // to 110 get a step of 1.1.
            record.m_ScanStep = (axis.GetEnd() - axis.GetStart()) / float(M);
            axis.SetStepSize(record.m_ScanStep);
        }
        return;
    }
    record.m_ScanStep = axis.GetStepSize();
    record.m_ScanStart = axis.GetStart();
    // Here the end gives way instead: start 0, step 2 and 100 A-scans end at 200.
    record.m_ScanEnd = axis.GetStart() + axis.GetStepSize() * float(M);
    axis.SetEnd(record.m_ScanEnd);
}

} // namespace lineend
