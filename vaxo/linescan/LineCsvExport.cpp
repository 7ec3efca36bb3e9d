/*
 * Turns one channel's waveform record into a text table and derives the name of the file that
 * holds it. The buffer stores one A-scan after another while the table has one line per sample
 * index, so writing it transposes the data. WriteChannel repeats the HasSamples check itself, so a
 * record without samples creates no file.
 */
#include "LineCsvExport.h"

#include "outside/corvat/CUTTofd.h"

#include <QSaveFile>

#include <vector>

namespace linecsv {

QString ChannelPath(const QString& basePath, int id) {
    const qsizetype slash = basePath.lastIndexOf(QLatin1Char('/'));
    const QString folder = basePath.left(slash + 1);
    QString name = basePath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    if (dot > 0)
        name = name.left(dot);
    // Dropping an old suffix keeps repeated exports from piling them up: "scan (Chan 1).csv" with
    // id 2 gives "scan(Chan 2).csv".
    const qsizetype suffix = name.indexOf(QStringLiteral("(Chan"));
    if (suffix >= 0)
        name = name.left(suffix);
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return folder + name + QStringLiteral("(Chan %1)").arg(id) + ext;
}

bool HasSamples(const CUTTofd* r) {
    return r && r->m_pData && r->m_NumSamples > 0 && r->m_NumAscans > 0;
}

bool WriteChannel(const QString& path, const CUTTofd& r) {
    if (!HasSamples(&r))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int n = r.m_NumSamples, m = r.m_NumAscans;
    // One line at a time, the numbers formatted by hand: at most "-128," per value.
    std::vector<char> line(size_t(m) * 5 + 2);
    for (int s = 0; s < n; ++s) {
        char* out = line.data();
        for (int a = 0; a < m; ++a) {
            // With n = 500, sample 3 of A-scan 2 is element 1003. As an int, -128 can be negated
            // to 128 below.
            int v = r.m_pData[size_t(a) * size_t(n) + size_t(s)];
            if (v < 0) {
                *out++ = '-';
                v = -v;
            }
            if (v >= 100)
                *out++ = char('0' + v / 100);
            if (v >= 10)
                *out++ = char('0' + (v / 10) % 10);
            *out++ = char('0' + v % 10);
            *out++ = a + 1 < m ? ',' : '\r';
        }
        *out++ = '\n';
        // Leaving without commit makes QSaveFile discard its temporary file.
        if (file.write(line.data(), out - line.data()) != out - line.data())
            return false;
    }
    return file.commit();
}

} // namespace linecsv
